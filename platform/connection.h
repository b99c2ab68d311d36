// The caller link (in place of the serial port driver): a transport that
// moves the bytes, and the filters that give them their meaning.
//
// Output is buffered and offered to the transport in large writes: when the
// buffer fills, and before every key wait, pause and exit (Flush). Nothing
// here ever waits for the caller: what the transport does not take now stays
// buffered, and the door decides how long to wait for room (WaitForRoom) and
// when to give the caller up (DropCarrier). Input goes through the filters
// (caller_filters.h): telnet on a network socket, the character set, Enter.
// The telnet filter's answers to the peer's option requests go out as soon
// as they are decoded, after whatever the door had buffered.
// After end of file, a hang-up or a write error the carrier is lost and
// output is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/caller_filters.h"
#include "platform/transport.h"

namespace kw {

enum class LineProtocol { kRaw, kTelnet };

class Connection {
 public:
  static constexpr size_t kBufferSize = 4096;

  Connection(std::unique_ptr<Transport> transport, LineProtocol protocol);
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
  // With telnet rules: buffers the offers that put the caller's client into
  // character mode (TelnetFilter::Offers), to go out with the next flush,
  // ahead of the first screen. Nothing on a raw line, nor a second time.
  void OfferTelnetOptions();
  // Reads what the transport has now without blocking and decodes it; true
  // when a decoded byte waits. Answers to telnet requests are offered to the
  // transport at once, with what is buffered before them.
  bool InputPending();
  // Next decoded byte, or -1 when none waits (never blocks).
  int ReadByte();
  // Descriptor to wait on for input; -1 when there is none.
  int InputFd() const { return transport_->InputFd(); }
  // Descriptor to wait on for room to write; -1 when there is none.
  int OutputFd() const { return transport_->OutputFd(); }
  // Puts a terminal connection back into the mode it had.
  void Restore() { transport_->Restore(); }
  Transport& transport() { return *transport_; }
  // Number of writes offered to the transport so far.
  uint64_t WriteCount() const { return write_count_; }
  LineProtocol protocol() const { return protocol_; }
  // Output sent and input decoded from here on use `set`.
  void SetCharacterSet(CharacterSet set) { character_set_.Set(set); }
  CharacterSet character_set() const { return character_set_.set(); }

 private:
  // One write of `bytes`; returns how many were taken.
  size_t Offer(std::string_view bytes);
  void Decode(std::string_view raw);
  // Appends protocol bytes that go out as they are (no conversion, no
  // doubling).
  void SendCommands(std::string_view commands);

  std::unique_ptr<Transport> transport_;
  LineProtocol protocol_;
  TelnetFilter telnet_;
  CharacterSetFilter character_set_;
  EnterFilter enter_;
  std::string output_;
  std::deque<uint8_t> input_;
  bool carrier_ = true;
  uint64_t write_count_ = 0;
  uint64_t bytes_taken_ = 0;
};

// The rules for a caller handed over on `fd`: telnet on a network socket (a
// board may run the door with the caller's socket as standard input and
// output), bytes unchanged on pipes, terminals and local sockets.
LineProtocol ProtocolOf(int fd);

}  // namespace kw
