// The caller's input as the connection decodes it: Enter in its three
// forms, telnet commands on a socket, UTF-8 typed keys, each split across
// reads anywhere. The first byte chooses the rules and how the rest arrives:
// bit 0 telnet, bit 1 UTF-8, bits 2 to 7 the size of each read (0: one read).
#include <deque>
#include <string>

#include "fuzz_support.h"
#include "platform/connection.h"

namespace {

// A connection whose caller sends the given reads, then hangs up; whatever
// is sent to the caller is kept.
class FuzzConnection final : public kw::Connection {
 public:
  FuzzConnection(kw::LineProtocol protocol, std::deque<std::string> reads)
      : Connection(protocol), reads_(std::move(reads)) {}
  int InputFd() const override { return -1; }
  int OutputFd() const override { return -1; }
  bool ReadsLeft() const { return !reads_.empty() || !hung_up_; }
  std::string sent;

 protected:
  long Transmit(std::string_view bytes) override {
    sent.append(bytes);
    return static_cast<long>(bytes.size());
  }
  long Receive(char* buffer, size_t size) override {
    if (reads_.empty()) {
      hung_up_ = true;
      return 0;
    }
    std::string& next = reads_.front();
    const size_t count = std::min(size, next.size());
    next.copy(buffer, count);
    next.erase(0, count);
    if (next.empty()) reads_.pop_front();
    return static_cast<long>(count);
  }

 private:
  std::deque<std::string> reads_;
  bool hung_up_ = false;
};

std::string Decoded(kw::LineProtocol protocol, kw::CharacterSet set, std::string_view raw,
                    size_t read_size) {
  // No read is empty: an empty read is the end of the input.
  std::deque<std::string> reads;
  for (size_t at = 0; at < raw.size(); at += read_size)
    reads.emplace_back(raw.substr(at, read_size));
  FuzzConnection connection(protocol, std::move(reads));
  connection.SetCharacterSet(set);
  std::string decoded;
  while (connection.ReadsLeft() || connection.InputPending()) {
    const int byte = connection.ReadByte();
    if (byte >= 0) decoded.push_back(static_cast<char>(byte));
  }
  FUZZ_CHECK(!connection.Carrier());
  FUZZ_CHECK(connection.ReadByte() == -1);
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto protocol = (data[0] & 1) ? kw::LineProtocol::kTelnet : kw::LineProtocol::kRaw;
  const auto set = (data[0] & 2) ? kw::CharacterSet::kUtf8 : kw::CharacterSet::kCp437;
  const size_t read_size = data[0] >> 2;
  const std::string_view raw = kw::fuzz::AsText(data + 1, size - 1);

  const std::string whole = Decoded(protocol, set, raw, raw.size() + 1);
  // Enter is one CR, and never more bytes come out than went in.
  FUZZ_CHECK(whole.find('\n') == std::string::npos);
  FUZZ_CHECK(whole.size() <= raw.size());
  if (set == kw::CharacterSet::kCp437 && protocol == kw::LineProtocol::kRaw) {
    // Plain bytes: only the LF or NUL right after a CR goes.
    size_t dropped = 0;
    for (size_t i = 1; i < raw.size(); ++i)
      if (raw[i - 1] == '\r' && (raw[i] == '\n' || raw[i] == '\0')) ++dropped;
    FUZZ_CHECK(whole.size() == raw.size() - dropped);
  }
  // However the bytes are split into reads, they decode the same.
  if (read_size > 0) FUZZ_CHECK(Decoded(protocol, set, raw, read_size) == whole);
  FUZZ_CHECK(Decoded(protocol, set, raw, 1) == whole);

  // What goes out to a telnet caller reads back as it was sent.
  if (protocol == kw::LineProtocol::kTelnet) {
    FuzzConnection out(protocol, {});
    out.Send(raw);
    out.Flush();
    std::string undoubled;
    for (size_t i = 0; i < out.sent.size(); ++i) {
      undoubled.push_back(out.sent[i]);
      if (out.sent[i] == '\xFF') {
        FUZZ_CHECK(i + 1 < out.sent.size() && out.sent[i + 1] == '\xFF');
        ++i;
      }
    }
    FUZZ_CHECK(undoubled == raw);
  }
  return 0;
}
