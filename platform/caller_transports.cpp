#include "platform/caller_transports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/signals.h"

namespace kw {

DescriptorTransport::DescriptorTransport(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {
  struct stat info{};
  if (::fstat(output_fd_, &info) != 0) return;  // writes will fail: carrier lost
  if (S_ISSOCK(info.st_mode)) {
    write_mode_ = WriteMode::kSocket;
  } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    // A second open of a pipe or of a terminal's device has a file
    // description of its own, so it can be non-blocking without the board's
    // one changing. Not for other devices, nor a pseudo-terminal's
    // controller side, whose open would make a new terminal.
    unsigned int terminal_number = 0;
    const bool controller = ::ioctl(output_fd_, TIOCGPTN, &terminal_number) == 0;
    const bool reopenable = S_ISFIFO(info.st_mode) || (::isatty(output_fd_) && !controller);
    if (reopenable) {
      const std::string path = "/proc/self/fd/" + std::to_string(output_fd_);
      own_output_ = Descriptor(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    if (own_output_)
      write_mode_ = WriteMode::kOwnOpen;
    else if (!(::fcntl(output_fd_, F_GETFL) & O_NONBLOCK))
      write_mode_ = WriteMode::kFlagsAroundWrite;
  }
  // Anything else (a regular file) never waits for a reader.
}

long DescriptorTransport::Write(std::string_view bytes) {
  for (;;) {
    ssize_t count = -1;
    switch (write_mode_) {
      case WriteMode::kSocket:
        count = ::send(output_fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
      case WriteMode::kOwnOpen:
        count = ::write(own_output_.get(), bytes.data(), bytes.size());
        break;
      case WriteMode::kFlagsAroundWrite: {
        // No second open to be had: non-blocking for this one write only,
        // the board's flags put back at once.
        const int flags = ::fcntl(output_fd_, F_GETFL);
        ::fcntl(output_fd_, F_SETFL, flags | O_NONBLOCK);
        count = ::write(output_fd_, bytes.data(), bytes.size());
        const int saved_errno = errno;
        ::fcntl(output_fd_, F_SETFL, flags);
        errno = saved_errno;
        break;
      }
      case WriteMode::kPlain:
        count = ::write(output_fd_, bytes.data(), bytes.size());
        break;
    }
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;  // no room now
    return -1;  // EPIPE, EIO, a hang-up: carrier lost
  }
}

long DescriptorTransport::Read(char* buffer, size_t size) {
  // poll first instead of O_NONBLOCK: the descriptor's file description may
  // be shared with the board, which must not find it changed.
  pollfd readable{input_fd_, POLLIN, 0};
  int ready = ::poll(&readable, 1, 0);
  if (ready <= 0) return -1;
  if (readable.revents & POLLNVAL) return 0;
  for (;;) {
    ssize_t count = ::read(input_fd_, buffer, size);
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
    return 0;  // EIO (a terminal hung up), ECONNRESET, ...: carrier lost
  }
}

TerminalTransport::TerminalTransport(int input_fd, int output_fd)
    : DescriptorTransport(input_fd, output_fd), terminal_fd_(input_fd) {
  termios mode{};
  if (::isatty(terminal_fd_) && ::tcgetattr(terminal_fd_, &mode) == 0) {
    saved_mode_ = mode;
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(terminal_fd_, TCSADRAIN, &mode) == 0) restored_ = false;
  }
}

TerminalTransport::~TerminalTransport() { TerminalTransport::Restore(); }

void TerminalTransport::Restore() {
  if (restored_ || !saved_mode_) return;
  RestoreTerminalMode(terminal_fd_, *saved_mode_);
  restored_ = true;
}

}  // namespace kw
