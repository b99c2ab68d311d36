// The caller's connection (in place of the serial port driver).
//
// Output is buffered and offered to the transport in large writes: when the
// buffer fills, and before every key wait, pause and exit (Flush). Nothing
// here ever waits for the caller: what the transport does not take now stays
// buffered, and the door decides how long to wait for room (WaitForRoom) and
// when to give the caller up (DropCarrier). Input is decoded here: Enter as
// CR LF, CR NUL or a bare LF is one CR, also across reads; on a telnet socket
// IAC commands are removed, IAC IAC is 0xFF and an outgoing 0xFF is doubled.
// After end of file, a hang-up or a write error the carrier is lost and
// output is dropped. A caller whose terminal speaks UTF-8 gets every code
// page 437 byte as its Unicode character (ASCII, and so every control byte
// and escape sequence, unchanged), and what it types comes back as code page
// 437 bytes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/descriptor.h"

namespace kw {

enum class LineProtocol { kRaw, kTelnet };

// The bytes a caller's terminal shows: code page 437, as BBS terminals do, or
// UTF-8.
enum class CharacterSet { kCp437, kUtf8 };

class Connection {
 public:
  static constexpr size_t kBufferSize = 4096;

  explicit Connection(LineProtocol protocol = LineProtocol::kRaw) : protocol_(protocol) {}
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Appends to the output buffer (dropped without carrier). Before the
  // buffer would overflow, what it holds is offered to the transport; a
  // block larger than the buffer is offered in a write of its own.
  void Send(std::string_view bytes);
  // How many of `bytes`, from the first, Send would add to the buffer as they
  // come (converted for the character set and the line protocol), with no
  // write first and none of their own: at least 1. A text sent in such runs
  // goes out in the same writes as when sent one byte at a time.
  size_t BytesThatFit(std::string_view bytes) const;
  // Offers what is buffered to the transport without waiting; true when
  // nothing is left (all taken, or dropped without carrier).
  bool Flush();
  // Bytes buffered that the transport has not taken yet.
  size_t Buffered() const { return output_.size(); }
  // Bytes the transport has taken so far.
  uint64_t BytesTaken() const { return bytes_taken_; }
  bool Carrier() const { return carrier_; }
  // Carrier lost: what is buffered and everything sent later is dropped. The
  // door gives up a caller who stopped reading this way.
  void DropCarrier();
  // Reads what the transport has now without blocking and decodes it; true
  // when a decoded byte waits.
  bool InputPending();
  // Next decoded byte, or -1 when none waits (never blocks).
  int ReadByte();
  // Descriptor to wait on for input; -1 when there is none.
  virtual int InputFd() const = 0;
  // Descriptor to wait on for room to write; -1 when there is none.
  virtual int OutputFd() const = 0;
  // Puts a terminal connection back into the mode it had.
  virtual void Restore() {}
  // Number of writes offered to the transport so far.
  uint64_t WriteCount() const { return write_count_; }
  LineProtocol protocol() const { return protocol_; }
  // Output sent and input decoded from here on use `set`.
  void SetCharacterSet(CharacterSet set) { character_set_ = set; }
  CharacterSet character_set() const { return character_set_; }

 protected:
  // Writes what the transport takes now, without waiting: the number of
  // bytes taken (0 when it has no room), or -1 when the carrier is gone.
  virtual long Transmit(std::string_view bytes) = 0;
  // Reads available raw bytes without blocking: >0 bytes read, 0 end of
  // file (carrier lost), -1 nothing available now.
  virtual long Receive(char* buffer, size_t size) = 0;

 private:
  // One write of `bytes`; returns how many were taken.
  size_t Offer(std::string_view bytes);
  void Decode(std::string_view raw);

  LineProtocol protocol_;
  CharacterSet character_set_ = CharacterSet::kCp437;
  Utf8ToCp437 typed_utf8_;
  std::string output_;
  std::deque<uint8_t> input_;
  bool carrier_ = true;
  uint64_t write_count_ = 0;
  uint64_t bytes_taken_ = 0;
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
// The descriptors stay the board's: they are neither closed nor changed.
// Writes never block: a socket is written with MSG_DONTWAIT; a pipe or a
// terminal through a second, non-blocking open of the same object, so the
// file description the board shares keeps its flags.
class FdConnection final : public Connection {
 public:
  FdConnection(int input_fd, int output_fd, LineProtocol protocol);
  ~FdConnection() override;
  int InputFd() const override { return input_fd_; }
  int OutputFd() const override { return output_fd_; }
  void Restore() override;

 protected:
  long Transmit(std::string_view bytes) override;
  long Receive(char* buffer, size_t size) override;

 private:
  enum class WriteMode { kSocket, kOwnOpen, kFlagsAroundWrite, kPlain };
  int input_fd_;
  int output_fd_;
  WriteMode write_mode_ = WriteMode::kPlain;
  // The non-blocking open of the output's pipe or terminal (kOwnOpen).
  Descriptor own_output_;
  bool restored_ = true;
  std::optional<termios> saved_mode_;
};

}  // namespace kw
