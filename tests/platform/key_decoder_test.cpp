#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

// A key holds a character or a scan code, with the other field 0.
LocalKey Char(uint8_t c) { return LocalKey{c, 0}; }
LocalKey Ext(uint8_t scan) { return LocalKey{0, scan}; }

// All keys the bytes give, asking with the elapsed time given.
std::vector<LocalKey> Decode(const std::string& bytes, int64_t elapsed_ms) {
  // A new decoder for each call keeps held bytes of one case out of the next. Bytes still
  // undecided at the end are not in the result.
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<LocalKey> keys;
  while (auto key = decoder.Next(elapsed_ms)) keys.push_back(*key);
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<LocalKey> keys;
};

// A UTF-8 terminal's character is one key: its code page 437 byte ("?" when
// the code page lacks it), carrying the bytes it came as; a character cut
// between two reads waits for its rest.
TEST(KeyDecoder, Utf8CharactersKeepTheBytesTheyCameAs) {
  const auto typed = [](const LocalKey& key) {
    return std::string(key.typed.data(), key.typed_length);
  };
  KeyDecoder decoder(TypedText::kUtf8);
  decoder.Feed("a\xc3");
  ASSERT_EQ(decoder.Next(0), Char('a'));
  EXPECT_EQ(decoder.Next(1000), std::nullopt);
  decoder.Feed("\xb6\xe2\x82\xac\x1b[A");
  const std::optional<LocalKey> o_umlaut = decoder.Next(0);
  ASSERT_TRUE(o_umlaut);
  EXPECT_EQ(o_umlaut->character, 0x94);
  EXPECT_EQ(typed(*o_umlaut), "\xc3\xb6");
  const std::optional<LocalKey> euro = decoder.Next(0);
  ASSERT_TRUE(euro);
  EXPECT_EQ(euro->character, '?');
  EXPECT_EQ(typed(*euro), "\xe2\x82\xac");
  EXPECT_EQ(decoder.Next(0), Ext(72));
  // A terminal of single bytes: the byte is the character, nothing kept.
  EXPECT_EQ(Decode("\x94", 0), std::vector<LocalKey>{Char(0x94)});
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  // 4294967298 is 2^32 + 2: cut to 32 bits it would be 2 and come out as Insert, Ext(82). The
  // literal before the digit 5 is split because \x1b5 would be read as a single hex escape.
  const KeyCase cases[] = {
      {"plain text", "aZ\r", {Char('a'), Char('Z'), Char(13)}},
      {"DEL is Backspace", "\x7f", {Char(8)}},
      {"xterm F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"vt F1..F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"F6..F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"Linux console F1..F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"cursor keys CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"cursor keys SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"modified cursor key", "\x1b[1;5A", {Ext(72)}},
      {"editing keys", "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
       {Ext(71), Ext(79), Ext(82), Ext(83), Ext(73), Ext(81), Ext(71), Ext(79)}},
      {"Shift-Tab", "\x1b[Z", {Ext(15)}},
      {"Alt+letters", "\x1bx\x1bQ\x1bm", {Ext(45), Ext(16), Ext(50)}},
      {"unknown sequence dropped", "\x1b[99~k", {Char('k')}},
      {"ESC ESC: the first stands alone", "\x1b\x1b[A", {Char(27), Ext(72)}},
      {"ESC digit", "\x1b" "5", {Char(27), Char('5')}},
      {"overlong sequence dropped", "\x1b[" + std::string(40, '1') + "~z", {Char('z')}},
      {"number past int dropped", "\x1b[999999999999~\x1b[4294967298~z", {Char('z')}},
  };
  // With no time elapsed, the bytes alone must settle every key here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes, 0), c.keys);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsFiftyMilliseconds) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  // A lone ESC may still begin a sequence, so it is held through 49 ms and given out at exactly
  // 50.
  EXPECT_EQ(decoder.Next(0), std::nullopt);
  EXPECT_EQ(decoder.Next(49), std::nullopt);
  EXPECT_TRUE(decoder.HoldingEscape());
  EXPECT_EQ(decoder.Next(50), Char(27));
  EXPECT_FALSE(decoder.HoldingEscape());

  // A sequence whose rest arrives within the wait is still one key.
  decoder.Feed("\x1b[");
  EXPECT_EQ(decoder.Next(49), std::nullopt);
  decoder.Feed("1");
  EXPECT_EQ(decoder.Next(10), std::nullopt);
  decoder.Feed("8~");
  // The three pieces join to ESC [18~, which is F7.
  EXPECT_EQ(decoder.Next(0), Ext(65));

  // An unfinished sequence after the wait: ESC alone, then its bytes.
  EXPECT_EQ(Decode("\x1b[", 50), (std::vector<LocalKey>{Char(27), Char('[')}));
  // ESC O after the wait is Alt+O.
  EXPECT_EQ(Decode("\x1bO", 50), (std::vector<LocalKey>{Ext(24)}));
  // One millisecond earlier ESC O is still held, as it could become F1 with a P.
  EXPECT_EQ(Decode("\x1bO", 49), (std::vector<LocalKey>{}));
}

}  // namespace
}  // namespace kw
