#include "platform/caller_transports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

namespace {

constexpr int kHighestPort = 65535;

// Waits for a non-blocking connect to end; 0 when connected, else the errno
// it failed with.
int ConnectResult(int fd) {
  for (;;) {
    pollfd writable{fd, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, ConnectBackTransport::kConnectWaitMs);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) {
      if (errno == EINTR && !TerminationRequested()) continue;
      return errno;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

}  // namespace

std::unique_ptr<ConnectBackTransport> ConnectBackTransport::ToLoopbackPort(int port) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  auto failure = [&address](const std::string& reason) {
    return CallerLinkError("cannot connect to the board's port " + address + ": " + reason);
  };
  if (port < 1 || port > kHighestPort) throw failure("no TCP port (1 to 65535)");
  Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) throw failure(std::strerror(errno));
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int error = 0;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
    error = errno == EINPROGRESS || errno == EINTR ? ConnectResult(socket.get()) : errno;
  if (error != 0) throw failure(std::strerror(error));
  // Keys and their echoes go one at a time: none waits for a full segment.
  const int on = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return std::unique_ptr<ConnectBackTransport>(new ConnectBackTransport(std::move(socket)));
}

}  // namespace kw
