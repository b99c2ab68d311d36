// The caller's connection (in place of the serial port driver).
//
// Output is buffered and written to the transport in large writes: when the
// buffer fills, and before every key wait, pause and exit (Flush). Input is
// decoded here: Enter as CR LF, CR NUL or a bare LF is one CR, also across
// reads; on a telnet socket IAC commands are removed, IAC IAC is 0xFF and an
// outgoing 0xFF is doubled. After end of file, a hang-up or a write error the
// carrier is lost and output is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kw {

enum class LineProtocol { kRaw, kTelnet };

class Connection {
 public:
  static constexpr size_t kBufferSize = 4096;

  explicit Connection(LineProtocol protocol = LineProtocol::kRaw) : protocol_(protocol) {}
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Appends to the output buffer (dropped without carrier).
  void Send(std::string_view bytes);
  // Writes what is buffered.
  void Flush();
  bool Carrier() const { return carrier_; }
  // Reads what the transport has now without blocking and decodes it; true
  // when a decoded byte waits.
  bool InputPending();
  // Next decoded byte, or -1 when none waits (never blocks).
  int ReadByte();
  // Descriptor to wait on for input; -1 when there is none.
  virtual int InputFd() const = 0;
  // Puts a terminal connection back into the mode it had.
  virtual void Restore() {}
  // Number of writes handed to the transport so far.
  uint64_t WriteCount() const { return write_count_; }
  LineProtocol protocol() const { return protocol_; }

 protected:
  // Writes all of the bytes or fails; false means the carrier is gone.
  virtual bool Transmit(std::string_view bytes) = 0;
  // Reads available raw bytes without blocking: >0 bytes read, 0 end of
  // file (carrier lost), -1 nothing available now.
  virtual long Receive(char* buffer, size_t size) = 0;
  void DropCarrier() { carrier_ = false; }

 private:
  void Decode(std::string_view raw);

  LineProtocol protocol_;
  std::string output_;
  std::deque<uint8_t> input_;
  bool carrier_ = true;
  uint64_t write_count_ = 0;
  // Decoder state across reads.
  bool after_cr_ = false;
  enum class TelnetState { kData, kIac, kOption, kSubnegotiation, kSubIac } telnet_ = TelnetState::kData;
};

// The rules for a caller handed over on `fd`: telnet on a network socket (a
// board may run the door with the caller's socket as standard input and
// output), bytes unchanged on pipes, terminals and local sockets.
LineProtocol ProtocolOf(int fd);

// A caller on file descriptors: standard input and output (pipes or a
// terminal, switched to raw mode when it is one), or a socket (telnet rules).
class FdConnection final : public Connection {
 public:
  FdConnection(int input_fd, int output_fd, LineProtocol protocol);
  ~FdConnection() override;
  int InputFd() const override { return input_fd_; }
  void Restore() override;

 protected:
  bool Transmit(std::string_view bytes) override;
  long Receive(char* buffer, size_t size) override;

 private:
  int input_fd_;
  int output_fd_;
  bool restored_ = true;
  struct TerminalMode;
  TerminalMode* saved_mode_ = nullptr;
};

}  // namespace kw
