#include "platform/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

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

// A write that cannot proceed for this long means the caller is gone.
constexpr int kWriteStallMs = 30000;

}  // namespace

void Connection::Send(std::string_view bytes) {
  if (!carrier_) return;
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
  if (bytes.size() >= kBufferSize) {
    // Too big to buffer: goes out in one write of its own.
    if (!carrier_) return;
    ++write_count_;
    if (!Transmit(bytes)) DropCarrier();
    return;
  }
  output_.append(bytes);
}

void Connection::Flush() {
  if (output_.empty()) return;
  if (carrier_) {
    ++write_count_;
    if (!Transmit(output_)) DropCarrier();
  }
  output_.clear();
}

bool Connection::InputPending() {
  char buffer[1024];
  for (int reads = 0; input_.empty() && carrier_ && reads < kMaxReadsPerPoll; ++reads) {
    long count = Receive(buffer, sizeof buffer);
    if (count < 0) break;
    if (count == 0) {
      DropCarrier();
      output_.clear();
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

struct FdConnection::TerminalMode {
  termios saved;
};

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
    saved_mode_ = new TerminalMode{mode};
    // Raw: no echo, no line editing, no CR/NL mapping, no signal keys.
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(input_fd_, TCSADRAIN, &mode) == 0) restored_ = false;
  }
}

FdConnection::~FdConnection() {
  Restore();
  delete saved_mode_;
}

void FdConnection::Restore() {
  if (restored_ || !saved_mode_) return;
  RestoreTerminalMode(input_fd_, saved_mode_->saved);
  restored_ = true;
}

bool FdConnection::Transmit(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(output_fd_, bytes.data() + done, bytes.size() - done);
    // A write that a signal cut short: when the board asks the node to stop,
    // a caller who stopped reading is given up, or the node would hang here
    // and never save.
    bool cut_short = (count >= 0 && done + static_cast<size_t>(count) < bytes.size()) ||
                     (count < 0 && errno == EINTR);
    if (cut_short && TerminationRequested()) return false;
    if (count > 0) {
      done += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor handed over by the board: wait until it
      // drains, but not forever, and not past a request to stop.
      pollfd writable[2] = {{output_fd_, POLLOUT, 0}, {TerminationSignalFd(), POLLIN, 0}};
      int ready = ::poll(writable, TerminationSignalFd() >= 0 ? 2 : 1, kWriteStallMs);
      if (TerminationRequested()) return false;
      if (ready > 0 && (writable[0].revents & POLLOUT) &&
          !(writable[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
        continue;
      if (ready < 0 && errno == EINTR) continue;
    }
    return false;  // EPIPE, EIO, a hang-up or a stalled caller: carrier lost
  }
  return true;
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
