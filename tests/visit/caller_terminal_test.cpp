// Whole visits to the stats screen for callers on today's terminals: a UTF-8
// caller read back through a VT100-family terminal sees every cell where the
// local screen has it; a code page 437 caller gets the bytes it always got.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/visit/visit_world.h"

namespace kw {
namespace {

constexpr const char* kProbe = "\r\xE2\xA3\xBF\x1b[6n\r\x1b[K";

bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const size_t length = first < 0x80 ? 1 : first >= 0xC2 && first <= 0xDF ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3 : first >= 0xF0 && first <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > bytes.size()) return false;
    for (size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
    at += length;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& writes, size_t from = 0, size_t to = SIZE_MAX) {
  std::string all;
  for (size_t i = from; i < writes.size() && i < to; ++i) all += writes[i];
  return all;
}

// Version screen MORE, head back to town, nothing on the way out, yes to the
// stats screen, its MORE, yes to the reports, MORE between them, goodbye
// MORE.
VisitResult VisitToTheStatsScreen(VisitOptions options) {
  VisitWorld world(std::vector<PlayerSpec>{PlayerSpec{}});
  world.WriteConfig(5);
  world.WriteHandOff(1, 0);
  options.keys = std::string("\rH") + kPastThePorch + "Y\rY\r\r";
  options.random = ThenNothingOnTheWayOut({});
  return RunVisit(world, options);
}

// Rows 1 to 24, the caller's window (the status line owns row 25).
std::string CallerRows(const LocalScreen& screen) {
  std::string rows;
  for (int row = 1; row < LocalScreen::kRows; ++row) rows += screen.RowText(row) + "\n";
  return rows;
}
std::string CallerRows(const std::string& picture) {
  return picture.substr(0, (LocalScreen::kRows - 1) * (LocalScreen::kColumns + 1));
}

// The last write after which the local screen shows `text`.
size_t LastWriteShowing(const VisitResult& visit, const std::string& text) {
  size_t last = 0;
  for (size_t i = 0; i < visit.local_pictures.size(); ++i)
    if (Contains(visit.local_pictures[i], text)) last = i;
  return last;
}

TEST(CallerTerminals, Utf8CallerSeesTheStatsScreenWhereTheLocalScreenHasIt) {
  VisitOptions options;
  options.probe_answer_column = 2;
  const VisitResult visit = VisitToTheStatsScreen(options);
  ASSERT_EQ(visit.exit_code, 0);
  ASSERT_EQ(visit.caller_writes.size(), visit.local_pictures.size());
  const std::string all = Joined(visit.caller_writes);
  EXPECT_EQ(all.rfind(kProbe, 0), 0u);
  EXPECT_TRUE(IsValidUtf8(all));
  EXPECT_TRUE(Contains(all, "\xE2\x96\xA0"));  // the ■ of the screens, as UTF-8

  // What the caller has received when the stats screen waits at its MORE
  // prompt, read back as the caller's terminal shows it, is the local screen.
  const size_t stats_write = LastWriteShowing(visit, "Gareth's Stats");
  ASSERT_GT(stats_write, 0u);
  EXPECT_EQ(CallerRows(Vt100View(Joined(visit.caller_writes, 0, stats_write + 1), /*utf8=*/true)),
            CallerRows(visit.local_pictures[stats_write]));
}

TEST(CallerTerminals, Cp437CallerGetsTodaysBytesAfterTheProbe) {
  VisitOptions answered;
  answered.probe_answer_column = 4;
  const VisitResult probed = VisitToTheStatsScreen(answered);
  VisitOptions chosen;
  chosen.switches = {"/E437"};
  const VisitResult plain = VisitToTheStatsScreen(chosen);
  ASSERT_EQ(probed.exit_code, 0);
  ASSERT_EQ(plain.exit_code, 0);

  ASSERT_FALSE(probed.caller_writes.empty());
  EXPECT_EQ(probed.caller_writes.front(), kProbe);
  const std::string bytes = Joined(plain.caller_writes);
  EXPECT_EQ(Joined(probed.caller_writes, 1), bytes);
  EXPECT_TRUE(Contains(bytes, "\xFE"));  // code page 437 bytes as they are
  EXPECT_FALSE(Contains(bytes, "\xE2\x96\xA0"));
  // Each clear is followed by the cursor's home.
  EXPECT_GT(Occurrences(bytes, "\x1b[2J"), 2);
  EXPECT_EQ(Occurrences(bytes, "\x1b[2J"), Occurrences(bytes, "\x1b[2J\x1b[H"));
  // So a VT100-family terminal shows the same stats screen too.
  const size_t stats_write = LastWriteShowing(plain, "Gareth's Stats");
  ASSERT_GT(stats_write, 0u);
  EXPECT_EQ(CallerRows(Vt100View(Joined(plain.caller_writes, 0, stats_write + 1), false)),
            CallerRows(plain.local_pictures[stats_write]));
}

}  // namespace
}  // namespace kw
