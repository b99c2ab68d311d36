/*
 * Feeds raw caller bytes to a CallerKeyDecoder and compares the results as one readable string.
 * Decode reports the silence before each read with Idle and passes the bytes to Take one by one;
 * Shown turns each result into text. The silence matters because a sequence may arrive in pieces,
 * and only time tells a lone ESC from the start of a key.
 */
#include "platform/caller_key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"

namespace kw {
namespace {

// What the decoder gives, written out: characters as themselves, cursor keys
// as <up> <down> <right> <left>, position reports as <row,column>.
std::string Shown(const CallerInput& input) {
  switch (input.kind) {
    case CallerInput::Kind::kCharacter: return std::string(1, static_cast<char>(input.character));
    case CallerInput::Kind::kCursorKey:
      switch (input.scan_code) {
        case scan::kUp: return "<up>";
        case scan::kDown: return "<down>";
        case scan::kRight: return "<right>";
        case scan::kLeft: return "<left>";
      }
      // A scan code other than the four arrows shows up as text, so a comparison fails instead of
      // missing it.
      return "<?>";
    case CallerInput::Kind::kPositionReport:
      return "<" + std::to_string(input.row) + "," + std::to_string(input.column) + ">";
  }
  return "";
}

// The bytes fed one read at a time, `gap_ms` of silence before each read.
std::string Decode(const std::vector<std::string>& reads, int64_t gap_ms) {
  CallerKeyDecoder decoder;
  std::string out;
  for (const std::string& read : reads) {
    decoder.Idle(gap_ms);
    // Take gives nothing while a sequence is unfinished or when it stands for no known key. The
    // cast keeps bytes such as 0xFE from turning negative.
    for (char c : read)
      if (auto input = decoder.Take(static_cast<uint8_t>(c))) out += Shown(*input);
  }
  return out;
}

std::vector<std::string> ByteByByte(const std::string& bytes) {
  std::vector<std::string> reads;
  for (char c : bytes) reads.emplace_back(1, c);
  return reads;
}

TEST(CallerKeyDecoder, WholeSequencesWithKeysBeforeAndAfter) {
  const struct {
    const char* name;
    std::string sequence;
    // The final letter decides what the numbers mean: 1;2 is a modifier before C, but row 1,
    // column 2 before R. A report without exactly two plain numbers still comes through, as 0,0,
    // and a huge column stops at 9999.
    std::string gives;  // between the "q" before and the "y" after
  } cases[] = {
      {"up", "\x1b[A", "<up>"},
      {"down", "\x1b[B", "<down>"},
      {"right", "\x1b[C", "<right>"},
      {"left", "\x1b[D", "<left>"},
      {"SS3 up", "\x1bOA", "<up>"},
      {"SS3 left", "\x1bOD", "<left>"},
      {"Ctrl-Up", "\x1b[1;5A", "<up>"},
      {"Shift-Right", "\x1b[1;2C", "<right>"},
      {"Home CSI", "\x1b[H", ""},
      {"Home SS3", "\x1bOH", ""},
      {"Home ESC[1~", "\x1b[1~", ""},
      {"F2", "\x1bOQ", ""},
      {"F3 SS3 is no position report", "\x1bOR", ""},
      {"F5", "\x1b[15~", ""},
      {"Ctrl-F5", "\x1b[15;5~", ""},
      {"Linux console F1", "\x1b[[A", ""},
      {"device attributes", "\x1b[?1;2c", ""},
      {"secondary device attributes", "\x1b[>0;276;0c", ""},
      {"private cursor letter is no key", "\x1b[?1A", ""},
      {"Alt-x", "\x1bx", ""},
      {"charset designation", "\x1b(B", ""},
      {"position report", "\x1b[24;80R", "<24,80>"},
      {"position report column 2", "\x1b[1;2R", "<1,2>"},
      {"report with three numbers", "\x1b[1;2;3R", "<0,0>"},
      {"report with one number", "\x1b[2R", "<0,0>"},
      {"report with a huge column", "\x1b[1;99999999999999999999R", "<1,9999>"},
      {"private report", "\x1b[?1;2R", "<0,0>"},
      {"ESC ESC: the first stands alone", "\x1b\x1b[A", "<up>"},
      {"ESC before Enter", "\x1b\r", "\r"},
      {"control byte cuts a sequence short", "\x1b[1\r", "\r"},
      {"ESC restarts a sequence", "\x1b[1;\x1b[B", "<down>"},
      {"NUL is a byte like any other", std::string("\0", 1), std::string("\0", 1)},
      {"code page 437 byte", "\xFE", "\xFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A byte leaking from the sequence would show between q and y, and one taken too many would
    // cost the y.
    const std::string bytes = "q" + c.sequence + "y";
    const std::string expected = "q" + c.gives + "y";
    EXPECT_EQ(Decode({bytes}, 0), expected);
    // Split across reads, each byte alone and nearly a second apart.
    EXPECT_EQ(Decode(ByteByByte(bytes), CallerKeyDecoder::kLoneEscapeMs - 1), expected);
  }
}

TEST(CallerKeyDecoder, AnEscapeNothingFollowsIsDroppedAndTheNextKeyCounts) {
  // Silence of exactly the limit ends a sequence; one millisecond less keeps it open.
  const int64_t limit = CallerKeyDecoder::kLoneEscapeMs;
  EXPECT_EQ(Decode({"\x1b", "x"}, limit), "x");
  EXPECT_EQ(Decode({"\x1b", "x"}, limit - 1), "");  // ESC x within a second: Alt-x
  // The part already read is dropped, so the late 5A counts as two ordinary keys.
  EXPECT_EQ(Decode({"\x1b[1;", "5A"}, limit), "5A");
  EXPECT_EQ(Decode({"\x1b[1;", "5A"}, limit - 1), "<up>");
  EXPECT_EQ(Decode({"\x1bO", "Q"}, limit), "Q");

  CallerKeyDecoder decoder;
  EXPECT_FALSE(decoder.InSequence());
  decoder.Take(0x1B);
  EXPECT_TRUE(decoder.InSequence());
  decoder.Idle(limit);
  EXPECT_FALSE(decoder.InSequence());
}

}  // namespace
}  // namespace kw
