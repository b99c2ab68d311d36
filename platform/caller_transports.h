// The ways a caller arrives, one transport each: standard input and output
// (pipes, as Linux boards hand a caller to a door), a terminal (switched to
// raw mode and restored), a socket (the /H descriptor, or a board's socket on
// standard input and output), a connection the door makes back to a port the
// board serves the caller on.
//
// The board's descriptors stay the board's: they are neither closed nor
// changed.
// Writes never block: a socket is written with MSG_DONTWAIT; a pipe or a
// terminal through a second, non-blocking open of the same object, so the
// file description the board shares keeps its flags.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/transport.h"

namespace kw {

// Reading and non-blocking writing on descriptors the board owns; how a
// write avoids blocking follows from what the output descriptor is.
class DescriptorTransport : public Transport {
 public:
  long Write(std::string_view bytes) override;
  long Read(char* buffer, size_t size) override;
  int InputFd() const override { return input_fd_; }
  int OutputFd() const override { return output_fd_; }

 protected:
  DescriptorTransport(int input_fd, int output_fd);

 private:
  enum class WriteMode { kSocket, kOwnOpen, kFlagsAroundWrite, kPlain };
  int input_fd_;
  int output_fd_;
  WriteMode write_mode_ = WriteMode::kPlain;
  // The non-blocking open of the output's pipe or terminal (kOwnOpen).
  Descriptor own_output_;
};

// A caller on pipes (or files): bytes in, bytes out.
class StandardIoTransport final : public DescriptorTransport {
 public:
  StandardIoTransport(int input_fd = 0, int output_fd = 1) : DescriptorTransport(input_fd, output_fd) {}
};

// A caller on a terminal: raw mode (no echo, no line editing, no CR/NL
// mapping, no signal keys) from the start, its old mode back at Restore and
// at the end.
class TerminalTransport final : public DescriptorTransport {
 public:
  TerminalTransport(int input_fd, int output_fd);
  ~TerminalTransport() override;
  void Restore() override;

 private:
  int terminal_fd_;
  bool restored_ = true;
  std::optional<termios> saved_mode_;
};

// A caller on a socket, read and written on the one descriptor.
class SocketTransport final : public DescriptorTransport {
 public:
  explicit SocketTransport(int fd) : DescriptorTransport(fd, fd) {}
  // A board's socket on standard input and output.
  SocketTransport(int input_fd, int output_fd) : DescriptorTransport(input_fd, output_fd) {}
};

// A caller a board serves on a TCP port of the loopback address, for the door
// to connect back to; the socket is the door's own and closed with it.
class ConnectBackTransport final : public DescriptorTransport {
 public:
  // How long a port that neither accepts nor refuses may take: the board's
  // server is on this machine, so one that has not answered by then never
  // will.
  static constexpr int kConnectWaitMs = 5000;
  // Connected to 127.0.0.1:`port`; a CallerLinkError naming the address and
  // the system's reason when the port is none (1 to 65535) or refuses.
  static std::unique_ptr<ConnectBackTransport> ToLoopbackPort(int port);

 private:
  explicit ConnectBackTransport(Descriptor socket)
      : DescriptorTransport(socket.get(), socket.get()), socket_(std::move(socket)) {}
  Descriptor socket_;
};

}  // namespace kw
