#include "platform/connection.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace kw {

namespace {

// Reads per InputPending call: enough to get past a read that decodes to
// nothing (the LF of a CR LF, a telnet command), bounded so a flood cannot
// hold the caller.
constexpr int kMaxReadsPerPoll = 16;

}  // namespace

Connection::Connection(std::unique_ptr<Transport> transport, LineProtocol protocol)
    : transport_(std::move(transport)), protocol_(protocol) {}

void Connection::Send(std::string_view bytes) {
  if (!carrier_) return;
  // Each stage copies only when it changes something.
  std::string utf8;
  if (character_set_.ChangesOutgoing(bytes)) {
    utf8 = character_set_.Outgoing(bytes);
    bytes = utf8;
  }
  std::string doubled;
  if (protocol_ == LineProtocol::kTelnet && TelnetFilter::ChangesOutgoing(bytes)) {
    doubled = TelnetFilter::Outgoing(bytes);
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
  if (character_set_.set() == CharacterSet::kCp437 && protocol_ == LineProtocol::kRaw)
    return std::max<size_t>(std::min(bytes.size(), room), 1);
  size_t used = 0;
  size_t count = 0;
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // A byte the character set widens is no IAC any more.
    size_t length = character_set_.OutgoingLength(byte);
    if (length == 1 && protocol_ == LineProtocol::kTelnet) length = TelnetFilter::OutgoingLength(byte);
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
  long taken = transport_->Write(bytes);
  if (taken < 0) {
    DropCarrier();
    return 0;
  }
  bytes_taken_ += static_cast<uint64_t>(taken);
  return static_cast<size_t>(taken);
}

void Connection::OfferTelnetOptions() {
  if (protocol_ == LineProtocol::kTelnet) SendCommands(telnet_.Offers());
}

void Connection::SendCommands(std::string_view commands) {
  if (carrier_) output_.append(commands);
}

bool Connection::InputPending() {
  char buffer[1024];
  const size_t buffered_before = output_.size();
  for (int reads = 0; input_.empty() && carrier_ && reads < kMaxReadsPerPoll; ++reads) {
    long count = transport_->Read(buffer, sizeof buffer);
    if (count < 0) break;
    if (count == 0) {
      DropCarrier();
      break;
    }
    Decode(std::string_view(buffer, static_cast<size_t>(count)));
  }
  // A client waits for the answers to its requests, and the door's next
  // flush may be a while off (the character-set probe waits without one).
  if (output_.size() > buffered_before) Flush();
  return !input_.empty();
}

int Connection::ReadByte() {
  if (input_.empty() && !InputPending()) return -1;
  int byte = input_.front();
  input_.pop_front();
  return byte;
}

void Connection::Decode(std::string_view raw) {
  const bool telnet = protocol_ == LineProtocol::kTelnet;
  std::string data = telnet ? telnet_.Incoming(raw) : std::string(raw);
  if (telnet) SendCommands(telnet_.TakeReplies());
  data = enter_.Incoming(character_set_.Incoming(data));
  input_.insert(input_.end(), data.begin(), data.end());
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

}  // namespace kw
