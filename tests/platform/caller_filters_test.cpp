#include "platform/caller_filters.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/connection.h"

namespace kw {
namespace {

// Each filter fed `input` whole and byte by byte: the same output both ways
// (a stage keeps what it must across reads).
template <typename Filter>
void ExpectIncoming(Filter filter, std::string_view input, std::string_view expected) {
  Filter bytewise = filter;
  EXPECT_EQ(filter.Incoming(input), expected);
  std::string pieces;
  for (char c : input) pieces += bytewise.Incoming(std::string_view(&c, 1));
  EXPECT_EQ(pieces, expected) << "fed a byte at a time";
}

TEST(CallerFilters, TelnetRemovesCommandsAndDoublesIacOut) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"data passes", "abc\r", "abc\r"},
      {"IAC IAC is 0xFF", "a\xFF\xFF" "b", "a\xFF" "b"},
      {"option negotiation", "\xFF\xFB\x01" "a\xFF\xFD\x03", "a"},
      {"two-byte command", "a\xFF\xF1" "b", "ab"},
      {"subnegotiation", std::string("a\xFF\xFA\x1F\x00\x50\xFF\xF0" "b", 9), "ab"},
      {"IAC IAC inside a subnegotiation", "\xFF\xFA\x18\xFF\xFF\xFF\xF0" "c", "c"},
      {"CR NUL left to the Enter rules", std::string("\r\0", 2), std::string("\r\0", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectIncoming(TelnetFilter{}, c.in, c.out);
  }
  EXPECT_EQ(TelnetFilter::Outgoing("a\xFF" "b\xFF\xFF"), "a\xFF\xFF" "b\xFF\xFF\xFF\xFF");
  EXPECT_FALSE(TelnetFilter::ChangesOutgoing("plain \xFE"));
}

// Telnet commands by name, for the negotiation's cases.
std::string Command(uint8_t verb, uint8_t option) {
  return {static_cast<char>(TelnetFilter::kIac), static_cast<char>(verb),
          static_cast<char>(option)};
}
constexpr uint8_t kWill = TelnetFilter::kWill, kWont = TelnetFilter::kWont, kDo = TelnetFilter::kDo,
                  kDont = TelnetFilter::kDont;
constexpr uint8_t kBinary = TelnetFilter::kBinary, kEcho = TelnetFilter::kEcho,
                  kSga = TelnetFilter::kSuppressGoAhead;
constexpr uint8_t kTerminalType = 24, kWindowSize = 31;

// A client's answers to our offers when it agrees to each of them.
const std::string kAgreed = Command(kDo, kEcho) + Command(kDo, kSga) + Command(kDo, kBinary) +
                            Command(kWill, kBinary) + Command(kWill, kSga);

TEST(TelnetNegotiation, OffersCharacterModeOnceAndAnswersNoAnswer) {
  TelnetFilter filter;
  EXPECT_EQ(filter.Offers(), Command(kWill, kEcho) + Command(kWill, kSga) +
                                 Command(kWill, kBinary) + Command(kDo, kBinary) +
                                 Command(kDo, kSga));
  EXPECT_EQ(filter.Offers(), "");
  // The answers arrive with the caller's first key between them.
  EXPECT_EQ(filter.Incoming(kAgreed.substr(0, 6) + "k" + kAgreed.substr(6)), "k");
  EXPECT_EQ(filter.TakeReplies(), "");
  for (uint8_t option : {kEcho, kSga, kBinary}) EXPECT_TRUE(filter.LocalEnabled(option));
  for (uint8_t option : {kSga, kBinary}) EXPECT_TRUE(filter.RemoteEnabled(option));
  EXPECT_FALSE(filter.RemoteEnabled(kEcho));
}

// Each case: the client's bytes after our offers (or with none made), and
// every answer they call for, fed whole and a byte at a time.
TEST(TelnetNegotiation, AnswersOnlyRequestsThatChangeAnOption) {
  const struct {
    const char* name;
    bool offered;
    std::string in, replies;
  } cases[] = {
      {"the client refuses every offer", true,
       Command(kDont, kEcho) + Command(kDont, kSga) + Command(kDont, kBinary) +
           Command(kWont, kBinary) + Command(kWont, kSga),
       ""},
      // A board that negotiated already: the client's state is as we want
      // it, and a client that answers anyway changes nothing.
      {"a client that answers every offer twice", true, kAgreed + kAgreed, ""},
      {"requests we support, no offers made", false,
       Command(kDo, kEcho) + Command(kWill, kSga) + Command(kDo, kBinary),
       Command(kWill, kEcho) + Command(kDo, kSga) + Command(kWill, kBinary)},
      {"the same request twice is answered once", false, Command(kDo, kEcho) + Command(kDo, kEcho),
       Command(kWill, kEcho)},
      {"what we do not support is refused", true,
       Command(kWill, kWindowSize) + Command(kWill, kTerminalType) + Command(kDo, kTerminalType) +
           Command(kWill, kEcho),
       Command(kDont, kWindowSize) + Command(kDont, kTerminalType) + Command(kWont, kTerminalType) +
           Command(kDont, kEcho)},
      {"turning off an option that is on is acknowledged once", true,
       kAgreed + Command(kDont, kEcho) + Command(kDont, kEcho) + Command(kWont, kBinary),
       Command(kWont, kEcho) + Command(kDont, kBinary)},
      {"turning off an option that is off needs nothing", false,
       Command(kWont, kWindowSize) + Command(kDont, kEcho), ""},
      {"commands among data and subnegotiations", false,
       "a" + Command(kDo, kSga) + "\xFF\xFA\x18\x01\xFF\xF0" "b\xFF\xFF", Command(kWill, kSga)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetFilter whole;
    if (c.offered) whole.Offers();
    TelnetFilter bytewise = whole;
    whole.Incoming(c.in);
    EXPECT_EQ(whole.TakeReplies(), c.replies);
    std::string replies;
    for (char byte : c.in) {
      bytewise.Incoming(std::string_view(&byte, 1));
      replies += bytewise.TakeReplies();
    }
    EXPECT_EQ(replies, c.replies) << "fed a byte at a time";
  }
}

// Refused again and again, or switched on and off: four answers for each
// option, then silence, however long the peer goes on.
TEST(TelnetNegotiation, APeerThatKeepsAskingIsAnsweredABoundedNumberOfTimes) {
  TelnetFilter filter;
  std::string flood;
  for (int i = 0; i < 1000; ++i)
    flood += Command(kWill, kWindowSize) + Command(kWill, kBinary) + Command(kWont, kBinary);
  EXPECT_EQ(filter.Incoming(flood + "k"), "k");
  const std::string round =
      Command(kDont, kWindowSize) + Command(kDo, kBinary) + Command(kDont, kBinary);
  EXPECT_EQ(filter.TakeReplies(),
            round + round + Command(kDont, kWindowSize) + Command(kDont, kWindowSize));
}

// Two ends of ours, each offering everything at once, talk until neither
// has anything to say: they must go quiet within a few exchanges.
TEST(TelnetNegotiation, TwoEndsThatOfferAtOnceNeverLoop) {
  TelnetFilter a, b;
  std::string to_b = a.Offers(), to_a = b.Offers();
  int exchanges = 0;
  for (; (!to_a.empty() || !to_b.empty()) && exchanges < 10; ++exchanges) {
    EXPECT_EQ(b.Incoming(to_b), "");
    EXPECT_EQ(a.Incoming(to_a), "");
    to_b = a.TakeReplies();
    to_a = b.TakeReplies();
  }
  EXPECT_LE(exchanges, 2);
  // Binary and go-ahead agreed both ways; each refuses the other's echo.
  for (const TelnetFilter* end : {&a, &b}) {
    EXPECT_TRUE(end->LocalEnabled(kBinary) && end->RemoteEnabled(kBinary));
    EXPECT_TRUE(end->LocalEnabled(kSga) && end->RemoteEnabled(kSga));
    EXPECT_FALSE(end->LocalEnabled(kEcho) || end->RemoteEnabled(kEcho));
  }
}

TEST(CallerFilters, EnterInItsThreeFormsIsOneCr) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"CR LF", "a\r\nb", "a\rb"},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"bare LF", "a\nb", "a\rb"},
      {"CR CR", "\r\r", "\r\r"},
      {"two Enters", "\r\n\r\n", "\r\r"},
      {"LF after text after CR", "\rx\n", "\rx\r"},
      {"NUL not after CR stays", std::string("\0a", 2), std::string("\0a", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectIncoming(EnterFilter{}, c.in, c.out);
  }
}

TEST(CallerFilters, CharacterSetConvertsOnlyForUtf8) {
  CharacterSetFilter cp437;
  ExpectIncoming(cp437, "\x82\xFE\xC3\xA9", "\x82\xFE\xC3\xA9");
  EXPECT_FALSE(cp437.ChangesOutgoing("\xDA\xC4"));
  EXPECT_EQ(cp437.OutgoingLength(0xDA), 1u);

  CharacterSetFilter utf8;
  utf8.Set(CharacterSet::kUtf8);
  // ■ whole, é, a character code page 437 lacks, an escape sequence.
  ExpectIncoming(utf8, "\xE2\x96\xA0\xC3\xA9\xE2\x82\xAC\x1b[A", "\xFE\x82?\x1b[A");
  EXPECT_TRUE(utf8.ChangesOutgoing("ok\x80"));
  EXPECT_FALSE(utf8.ChangesOutgoing("ok\x1b[0m"));
  EXPECT_EQ(utf8.Outgoing("\xDA\x80"), "\xE2\x94\x8C\xC3\x87");
  EXPECT_EQ(utf8.OutgoingLength('a'), 1u);
  EXPECT_EQ(utf8.OutgoingLength(0x80), 2u);
  EXPECT_EQ(utf8.OutgoingLength(0xDA), 3u);
}

// A transport that only moves bytes: scripted reads, recorded writes.
class FakeTransport final : public Transport {
 public:
  explicit FakeTransport(std::deque<std::string> reads) : reads_(std::move(reads)) {}
  long Write(std::string_view bytes) override {
    written.append(bytes);
    return static_cast<long>(bytes.size());
  }
  long Read(char* buffer, size_t size) override {
    if (reads_.empty()) return -1;
    std::string next = std::move(reads_.front());
    reads_.pop_front();
    if (next.empty()) return 0;  // end of file
    const size_t count = next.copy(buffer, size);
    return static_cast<long>(count);
  }
  int InputFd() const override { return -1; }
  int OutputFd() const override { return -1; }
  std::string written;

 private:
  std::deque<std::string> reads_;
};

TEST(CallerLink, RunsTheFiltersOverItsTransportBothWays) {
  // A UTF-8 telnet caller: a telnet command splitting ■, Enter as CR NUL
  // split across reads, IAC IAC, then a hang-up.
  Connection link(std::make_unique<FakeTransport>(std::deque<std::string>{
                      "\xE2\xFF\xFB\x01", "\x96\xA0\r", std::string("\0y\xFF\xFF", 4), ""}),
                  LineProtocol::kTelnet);
  link.SetCharacterSet(CharacterSet::kUtf8);

  std::string typed;
  while (link.Carrier())
    for (int byte; (byte = link.ReadByte()) >= 0;) typed.push_back(static_cast<char>(byte));
  // 0xFF typed arrives as the UTF-8 decoder's unknown character.
  EXPECT_EQ(typed, "\xFE\ry?");

  Connection out(std::make_unique<FakeTransport>(std::deque<std::string>{}), LineProtocol::kTelnet);
  auto& sent = static_cast<FakeTransport&>(out.transport()).written;
  out.SetCharacterSet(CharacterSet::kUtf8);
  out.Send("\xFE\xFF");  // NBSP converted is no IAC any more
  out.SetCharacterSet(CharacterSet::kCp437);
  out.Send("\xFF");  // a code page 437 0xFF is doubled
  out.Flush();
  EXPECT_EQ(sent, "\xE2\x96\xA0\xC2\xA0\xFF\xFF");
}

}  // namespace
}  // namespace kw
