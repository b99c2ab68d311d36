// The caller's input as the caller link's filters decode it: Enter in its
// three forms, telnet commands on a socket, UTF-8 typed keys, each split
// across reads anywhere; the filters alone and the link on a fake transport
// agree. The first byte chooses the rules and how the rest arrives:
// bit 0 telnet, bit 1 UTF-8, bits 2 to 7 the size of each read (0: one read).
#include <deque>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/caller_filters.h"
#include "platform/connection.h"

namespace {

// A transport whose caller sends the given reads, then hangs up; whatever
// is written to the caller is kept.
class FuzzTransport final : public kw::Transport {
 public:
  explicit FuzzTransport(std::deque<std::string> reads) : reads_(std::move(reads)) {}
  int InputFd() const override { return -1; }
  int OutputFd() const override { return -1; }
  bool ReadsLeft() const { return !reads_.empty() || !hung_up_; }
  std::string sent;

  long Write(std::string_view bytes) override {
    sent.append(bytes);
    return static_cast<long>(bytes.size());
  }
  long Read(char* buffer, size_t size) override {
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

// The filters alone, in the link's order, fed in reads of `read_size`.
std::string Filtered(kw::LineProtocol protocol, kw::CharacterSet set, std::string_view raw,
                     size_t read_size) {
  kw::TelnetFilter telnet;
  kw::CharacterSetFilter character_set;
  character_set.Set(set);
  kw::EnterFilter enter;
  std::string decoded;
  for (size_t at = 0; at < raw.size(); at += read_size) {
    std::string data(raw.substr(at, read_size));
    if (protocol == kw::LineProtocol::kTelnet) data = telnet.Incoming(data);
    decoded += enter.Incoming(character_set.Incoming(data));
  }
  return decoded;
}

std::string Decoded(kw::LineProtocol protocol, kw::CharacterSet set, std::string_view raw,
                    size_t read_size) {
  // No read is empty: an empty read is the end of the input.
  std::deque<std::string> reads;
  for (size_t at = 0; at < raw.size(); at += read_size)
    reads.emplace_back(raw.substr(at, read_size));
  auto owned = std::make_unique<FuzzTransport>(std::move(reads));
  FuzzTransport& transport = *owned;
  kw::Connection connection(std::move(owned), protocol);
  connection.SetCharacterSet(set);
  std::string decoded;
  while (transport.ReadsLeft() || connection.InputPending()) {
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
  FUZZ_CHECK(Filtered(protocol, set, raw, raw.size() + 1) == whole);
  FUZZ_CHECK(Filtered(protocol, set, raw, 1) == whole);

  // What goes out to a telnet caller reads back as it was sent.
  if (protocol == kw::LineProtocol::kTelnet) {
    auto owned = std::make_unique<FuzzTransport>(std::deque<std::string>{});
    FuzzTransport& transport = *owned;
    kw::Connection out(std::move(owned), protocol);
    out.Send(raw);
    out.Flush();
    const std::string& sent = transport.sent;
    FUZZ_CHECK(sent == kw::TelnetFilter::Outgoing(raw));
    std::string undoubled;
    for (size_t i = 0; i < sent.size(); ++i) {
      undoubled.push_back(sent[i]);
      if (sent[i] == '\xFF') {
        FUZZ_CHECK(i + 1 < sent.size() && sent[i + 1] == '\xFF');
        ++i;
      }
    }
    FUZZ_CHECK(undoubled == raw);
  }
  return 0;
}
