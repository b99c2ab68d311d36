// The caller's input as the caller link's filters decode it: Enter in its
// three forms, telnet commands on a socket, UTF-8 typed keys, each split
// across reads anywhere; the filters alone and the link on a fake transport
// agree. With telnet rules, the option negotiation too: the same answers
// however the input is split, each a well-formed command, a bounded number
// per option, sent by the link as the filter gives them, and an exchange
// with a second end of ours that goes quiet. The first byte chooses the
// rules and how the rest arrives: bit 0 telnet, bit 1 UTF-8, bits 2 to 7 the
// size of each read (0: one read).
#include <array>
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

// The filters alone, in the link's order, fed in reads of `read_size`; the
// telnet filter's answers go to `replies`.
std::string Filtered(kw::LineProtocol protocol, kw::CharacterSet set, std::string_view raw,
                     size_t read_size, std::string* replies = nullptr) {
  kw::TelnetFilter telnet;
  kw::CharacterSetFilter character_set;
  character_set.Set(set);
  kw::EnterFilter enter;
  std::string decoded;
  for (size_t at = 0; at < raw.size(); at += read_size) {
    std::string data(raw.substr(at, read_size));
    if (protocol == kw::LineProtocol::kTelnet) data = telnet.Incoming(data);
    if (replies) *replies += telnet.TakeReplies();
    decoded += enter.Incoming(character_set.Incoming(data));
  }
  return decoded;
}

// The link's decoding; what it sent back goes to `sent`.
std::string Decoded(kw::LineProtocol protocol, kw::CharacterSet set, std::string_view raw,
                    size_t read_size, std::string* sent = nullptr) {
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
  if (sent) *sent = transport.sent;
  return decoded;
}

// Answers are whole commands (IAC, WILL to DONT, an option), at most
// kMostAnswersPerOption for each option.
void CheckAnswers(std::string_view replies) {
  FUZZ_CHECK(replies.size() % 3 == 0);
  std::array<int, 256> per_option{};
  for (size_t at = 0; at + 3 <= replies.size(); at += 3) {
    FUZZ_CHECK(static_cast<uint8_t>(replies[at]) == kw::TelnetFilter::kIac);
    const uint8_t verb = static_cast<uint8_t>(replies[at + 1]);
    FUZZ_CHECK(verb >= kw::TelnetFilter::kWill && verb <= kw::TelnetFilter::kDont);
    FUZZ_CHECK(++per_option[static_cast<uint8_t>(replies[at + 2])] <=
               kw::TelnetFilter::kMostAnswersPerOption);
  }
}

// The peer's bytes reach an end of ours that made its offers (or none);
// what it answers goes to a second end of ours, and the two talk on: they
// must go quiet, and every answer either sends is a well-formed one.
void CheckExchangeEnds(std::string_view raw, bool offered) {
  kw::TelnetFilter ours, other;
  std::string to_other = offered ? ours.Offers() : std::string();
  ours.Incoming(raw);
  to_other += ours.TakeReplies();
  std::string to_ours;
  std::string all_ours, all_other;  // what each end sent
  // Each round answers only what changed an option, and an option changes
  // at most twice per end (asked, answered) after the peer's bytes.
  constexpr int kRounds = 8;
  int round = 0;
  for (; round < kRounds && (!to_other.empty() || !to_ours.empty()); ++round) {
    all_ours += to_other;
    all_other += to_ours;
    // The second end reads nothing but commands; ours may still be inside
    // a command or subnegotiation the peer's bytes left open.
    FUZZ_CHECK(other.Incoming(to_other).empty());
    ours.Incoming(to_ours);
    to_ours = other.TakeReplies();
    to_other = ours.TakeReplies();
  }
  FUZZ_CHECK(to_other.empty() && to_ours.empty());
  if (!offered) CheckAnswers(all_ours);
  CheckAnswers(all_other);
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

  if (protocol == kw::LineProtocol::kTelnet) {
    // The answers, whole or split, from the filter alone and from the link.
    std::string whole_replies, split_replies, sent;
    Filtered(protocol, set, raw, raw.size() + 1, &whole_replies);
    Filtered(protocol, set, raw, 1, &split_replies);
    Decoded(protocol, set, raw, read_size > 0 ? read_size : raw.size() + 1, &sent);
    FUZZ_CHECK(split_replies == whole_replies);
    // The link sends them as they come, less those it read in the same
    // poll as the hang-up (nobody left to answer).
    FUZZ_CHECK(whole_replies.compare(0, sent.size(), sent) == 0);
    CheckAnswers(whole_replies);
    CheckExchangeEnds(raw, /*offered=*/true);
    CheckExchangeEnds(raw, /*offered=*/false);
  }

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
