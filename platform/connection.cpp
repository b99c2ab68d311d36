#include "platform/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/signals.h"

namespace kw {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kNul = 0;

// Telnet command bytes.
constexpr uint8_t kIac = 255;
constexpr uint8_t kSubnegotiationBegin = 250;
constexpr uint8_t kSubnegotiationEnd = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;

// Reads per InputPending call: enough to get past a read that decodes to
// nothing (the LF of a CR LF, a telnet command), bounded so a flood cannot
// hold the caller.
constexpr int kMaxReadsPerPoll = 16;

}  // namespace

void Connection::Send(std::string_view bytes) {
  if (!carrier_) return;
  std::string utf8;
  if (character_set_ == CharacterSet::kUtf8 &&
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) {
    utf8 = Cp437AsUtf8(bytes);
    bytes = utf8;
  }
  std::string doubled;
  if (protocol_ == LineProtocol::kTelnet && bytes.find('\xFF') != std::string_view::npos) {
    doubled.reserve(bytes.size() + 8);
    for (char c : bytes) {
      doubled.push_back(c);
      if (static_cast<uint8_t>(c) == kIac) doubled.push_back(c);
    }
    bytes = doubled;
  }
  if (output_.size() + bytes.size() > kBufferSize) Flush();
  if (output_.empty() && bytes.size() >= kBufferSize) {
    // Too big to buffer: offered in a write of its own; what the transport
    // does not take waits in the buffer.
    size_t taken = Offer(bytes);
    if (carrier_) output_.append(bytes.substr(taken));
    return;
  }
  output_.append(bytes);
}

size_t Connection::BytesThatFit(std::string_view bytes) const {
  // An empty buffer takes less than a whole buffer's worth: Send offers that
  // much in a write of its own.
  const size_t room = output_.empty() ? kBufferSize - 1
                                      : kBufferSize - std::min(output_.size(), kBufferSize);
  // Every byte goes as it is.
  if (character_set_ == CharacterSet::kCp437 && protocol_ == LineProtocol::kRaw)
    return std::max<size_t>(std::min(bytes.size(), room), 1);
  size_t used = 0;
  size_t count = 0;
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    size_t length = 1;
    if (character_set_ == CharacterSet::kUtf8 && byte >= 0x80)
      length = kCp437ToUnicode[byte] < 0x800 ? 2 : 3;
    else if (protocol_ == LineProtocol::kTelnet && byte == kIac)
      length = 2;
    used += length;
    if (used > room) break;
    ++count;
  }
  return std::max<size_t>(count, 1);
}

bool Connection::Flush() {
  if (!output_.empty()) output_.erase(0, Offer(output_));
  return output_.empty();
}

void Connection::DropCarrier() {
  carrier_ = false;
  output_.clear();
}

size_t Connection::Offer(std::string_view bytes) {
  if (!carrier_) return 0;
  ++write_count_;
  long taken = Transmit(bytes);
  if (taken < 0) {
    DropCarrier();
    return 0;
  }
  bytes_taken_ += static_cast<uint64_t>(taken);
  return static_cast<size_t>(taken);
}

bool Connection::InputPending() {
  char buffer[1024];
  for (int reads = 0; input_.empty() && carrier_ && reads < kMaxReadsPerPoll; ++reads) {
    long count = Receive(buffer, sizeof buffer);
    if (count < 0) break;
    if (count == 0) {
      DropCarrier();
      break;
    }
    Decode(std::string_view(buffer, static_cast<size_t>(count)));
  }
  return !input_.empty();
}

int Connection::ReadByte() {
  if (input_.empty() && !InputPending()) return -1;
  int byte = input_.front();
  input_.pop_front();
  return byte;
}

void Connection::Decode(std::string_view raw) {
  std::string data;  // the bytes less the telnet commands
  data.reserve(raw.size());
  for (char c : raw) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (protocol_ == LineProtocol::kTelnet) {
      switch (telnet_) {
        case TelnetState::kData:
          if (byte == kIac) {
            telnet_ = TelnetState::kIac;
            continue;
          }
          break;
        case TelnetState::kIac:
          if (byte == kIac) {
            telnet_ = TelnetState::kData;
            break;  // IAC IAC is a data byte 0xFF
          }
          if (byte == kSubnegotiationBegin)
            telnet_ = TelnetState::kSubnegotiation;
          else if (byte >= kWill && byte <= kDont)
            telnet_ = TelnetState::kOption;
          else
            telnet_ = TelnetState::kData;  // a two-byte command
          continue;
        case TelnetState::kOption:
          telnet_ = TelnetState::kData;
          continue;
        case TelnetState::kSubnegotiation:
          if (byte == kIac) telnet_ = TelnetState::kSubIac;
          continue;
        case TelnetState::kSubIac:
          telnet_ = byte == kSubnegotiationEnd ? TelnetState::kData : TelnetState::kSubnegotiation;
          continue;
      }
    }
    data.push_back(c);
  }
  if (character_set_ == CharacterSet::kUtf8) data = typed_utf8_.Feed(data);
  for (char c : data) {
    uint8_t byte = static_cast<uint8_t>(c);
    // Enter: CR LF, CR NUL and a bare LF each give one CR.
    if (after_cr_ && (byte == kLineFeed || byte == kNul)) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = byte == kCarriageReturn;
    input_.push_back(byte == kLineFeed ? kCarriageReturn : byte);
  }
}

// ------------------------------------------------------------ descriptors

LineProtocol ProtocolOf(int fd) {
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return LineProtocol::kRaw;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return LineProtocol::kRaw;
  const bool network = address.ss_family == AF_INET || address.ss_family == AF_INET6;
  return network ? LineProtocol::kTelnet : LineProtocol::kRaw;
}

FdConnection::FdConnection(int input_fd, int output_fd, LineProtocol protocol)
    : Connection(protocol), input_fd_(input_fd), output_fd_(output_fd) {
  termios mode{};
  if (::isatty(input_fd_) && ::tcgetattr(input_fd_, &mode) == 0) {
    saved_mode_ = mode;
    // Raw: no echo, no line editing, no CR/NL mapping, no signal keys.
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(input_fd_, TCSADRAIN, &mode) == 0) restored_ = false;
  }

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

FdConnection::~FdConnection() { Restore(); }

void FdConnection::Restore() {
  if (restored_ || !saved_mode_) return;
  RestoreTerminalMode(input_fd_, *saved_mode_);
  restored_ = true;
}

long FdConnection::Transmit(std::string_view bytes) {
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

long FdConnection::Receive(char* buffer, size_t size) {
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

}  // namespace kw
