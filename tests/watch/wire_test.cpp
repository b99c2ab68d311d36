#include "watch/wire.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kw::watch {
namespace {

std::string U32Bytes(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

std::string Frame(Kind kind, std::string_view payload) {
  return std::string(1, static_cast<char>(kind)) +
         U32Bytes(static_cast<uint32_t>(payload.size())) + std::string(payload);
}

// Every message read back from the bytes, fed whole.
std::vector<Message> ReadAll(std::string_view bytes, bool* failed = nullptr) {
  MessageReader reader;
  reader.Feed(bytes);
  std::vector<Message> out;
  while (auto message = reader.Next()) out.push_back(std::move(*message));
  if (failed) *failed = reader.Failed();
  return out;
}

LocalScreen::Grid RandomGrid(std::mt19937& random) {
  LocalScreen::Grid grid{};
  for (auto& row : grid)
    for (Cell& cell : row)
      cell = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  return grid;
}

std::vector<Message> OneOfEachKind() {
  NodeSummary summary;
  summary.node = 7;
  summary.pid = 123456;
  summary.caller_name = "Ada \x8E";
  summary.game_name = "Sir Ada";
  summary.minutes_left = -3;
  summary.place = "the kitchen";
  summary.since_unix = int64_t{1} << 40;
  summary.keys_taken = true;

  ScreenFrame screen;
  std::mt19937 random(5);
  screen.cells = RandomGrid(random);
  screen.cursor = Cursor{80, 25, false};

  ChangesFrame changes;
  changes.runs = {CellRun{1, 1, {Cell{'a', 0x1F}}},
                  CellRun{25, 71, std::vector<Cell>(10, Cell{0xDB, 0x4E})}};
  changes.cursor = Cursor{3, 4, true};
  changes.bells = 70000;

  LocalKey f5{0, 63, {}, 0};
  LocalKey typed{'e', 0, {'\xC3', '\xA9', 0, 0}, 2};
  return {summary,         NodeSummary{},     screen,          ScreenFrame{},
          changes,         ChangesFrame{},    Notice{"Node 3 is watched by uid 1000."},
          Notice{},        Attach{true},      Attach{false},   KeyPress{f5},
          KeyPress{typed}, KeyPress{LocalKey{'x', 0, {}, 0}}, Detach{}};
}

TEST(Wire, EveryKindReadsBackWholeAndByteByByte) {
  const std::vector<Message> messages = OneOfEachKind();
  std::string stream;
  for (const Message& message : messages) stream += Encode(message);

  bool failed = true;
  EXPECT_EQ(ReadAll(stream, &failed), messages);
  EXPECT_FALSE(failed);

  MessageReader reader;
  std::vector<Message> read;
  for (char byte : stream) {
    reader.Feed(std::string_view(&byte, 1));
    while (auto message = reader.Next()) read.push_back(std::move(*message));
  }
  EXPECT_EQ(read, messages);
  EXPECT_FALSE(reader.Failed());
}

TEST(Wire, LongTextsAreCutToTheLimit) {
  const auto read = ReadAll(Encode(Notice{std::string(kLongestText + 500, 'x')}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(std::get<Notice>(read[0]).text, std::string(kLongestText, 'x'));
}

TEST(Wire, GarbageFailsTheReaderForGood) {
  const std::string hello = Encode(NodeSummary{});
  const std::string key = Encode(KeyPress{LocalKey{'a', 0, {}, 0}});
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"unknown kind", std::string(1, '\x09') + U32Bytes(0)},
      {"unknown kind before its length is in", std::string(1, '\xFF')},
      {"kind zero", std::string(5, '\0')},
      {"longer than the longest payload", std::string(1, static_cast<char>(Kind::kNotice)) +
                                              U32Bytes(kLongestPayload + 1)},
      {"length near 4 GiB", std::string(1, static_cast<char>(Kind::kScreen)) +
                                U32Bytes(0xFFFFFFFFu)},
      {"short payload", Frame(Kind::kHello, hello.substr(5, hello.size() - 6))},
      {"payload with a byte left over", Frame(Kind::kKey, key.substr(5) + "x")},
      {"text length past the payload", Frame(Kind::kNotice, std::string("\x10\x00", 2) + "abc")},
      {"text longer than the limit", Frame(Kind::kNotice, std::string("\x01\x10", 2) +
                                                              std::string(0x1001, 'a'))},
      {"screen one cell short", Frame(Kind::kScreen, std::string(25 * 80 * 2 + 1, '\x01'))},
      {"cursor off the screen", Frame(Kind::kScreen, std::string(25 * 80 * 2, 'a') +
                                                         std::string("\x51\x01\x01", 3))},
      {"cursor row zero", Frame(Kind::kScreen, std::string(25 * 80 * 2, 'a') +
                                                   std::string("\x01\x00\x01", 3))},
      {"flag neither 0 nor 1", Frame(Kind::kAttach, "\x02")},
      {"detach with a payload", Frame(Kind::kDetach, "x")},
      {"key typed longer than a UTF-8 sequence", Frame(Kind::kKey, "a\x00\x05" "abcde")},
      {"run count past the payload",
       Frame(Kind::kChanges, std::string("\xFF\xFF", 2) + std::string("\x01\x01\x01", 3))},
      {"run past column 80",
       Frame(Kind::kChanges, std::string("\x01\x00\x01\x50\x02", 5) + "aabb" +
                                 std::string("\x01\x01\x01", 3) + U32Bytes(0))},
      {"run of no cells",
       Frame(Kind::kChanges, std::string("\x01\x00\x01\x01\x00", 5) +
                                 std::string("\x01\x01\x01", 3) + U32Bytes(0))},
      {"run on row 26",
       Frame(Kind::kChanges, std::string("\x01\x00\x1A\x01\x01", 5) + "ab" +
                                 std::string("\x01\x01\x01", 3) + U32Bytes(0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good message before the garbage still comes out; nothing after it.
    bool failed = false;
    const auto read = ReadAll(Encode(Detach{}) + c.bytes + Encode(Detach{}), &failed);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_TRUE(failed);

    MessageReader reader;
    reader.Feed(c.bytes);
    reader.Next();
    reader.Feed(Encode(Detach{}));
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Failed());
  }
}

TEST(Wire, AHalfFrameWaitsForTheRest) {
  const std::string notice = Encode(Notice{"hello"});
  MessageReader reader;
  reader.Feed(notice.substr(0, 7));
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_FALSE(reader.Failed());
  reader.Feed(notice.substr(7));
  EXPECT_EQ(reader.Next(), Message(Notice{"hello"}));
}

Cell C(char character, uint8_t attribute = 0x07) {
  return Cell{static_cast<uint8_t>(character), attribute};
}

TEST(Diff, RunsOfChangedCells) {
  struct Change {
    int row;
    int column;
    Cell cell;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<CellRun> runs;
  };
  const Cell blank{};
  const Case cases[] = {
      {"no change", {}, {}},
      {"one cell", {{3, 10, C('x')}}, {{3, 10, {C('x')}}}},
      {"attribute only", {{1, 1, C(' ', 0x1F)}}, {{1, 1, {C(' ', 0x1F)}}}},
      {"three unchanged between join",
       {{2, 1, C('a')}, {2, 5, C('b')}},
       {{2, 1, {C('a'), blank, blank, blank, C('b')}}}},
      {"four unchanged between split",
       {{2, 1, C('a')}, {2, 6, C('b')}},
       {{2, 1, {C('a')}}, {2, 6, {C('b')}}}},
      {"adjacent cells one run", {{4, 7, C('a')}, {4, 8, C('b')}}, {{4, 7, {C('a'), C('b')}}}},
      {"rows never join", {{1, 80, C('a')}, {2, 1, C('b')}}, {{1, 80, {C('a')}}, {2, 1, {C('b')}}}},
      {"last cell of the screen", {{25, 80, C('z')}}, {{25, 80, {C('z')}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen::Grid before{};
    LocalScreen::Grid after{};
    for (const Change& change : c.changes) after[change.row - 1][change.column - 1] = change.cell;
    EXPECT_EQ(DiffScreens(before, after), c.runs);
  }
  // A whole new screen: one run per row, 80 cells each.
  LocalScreen::Grid before{};
  LocalScreen::Grid after{};
  for (auto& row : after) row.fill(C('#'));
  const auto runs = DiffScreens(before, after);
  ASSERT_EQ(runs.size(), 25u);
  for (const CellRun& run : runs) EXPECT_EQ(run.cells.size(), 80u);
}

TEST(Diff, ApplyingTheDiffGivesTheNewScreen) {
  std::mt19937 random(24);
  for (int round = 0; round < 300; ++round) {
    const LocalScreen::Grid before = RandomGrid(random);
    LocalScreen::Grid after = before;
    // From a few scattered cells to most of the screen.
    const int changes = static_cast<int>(random() % 2500);
    for (int i = 0; i < changes; ++i) {
      Cell& cell = after[random() % 25][random() % 80];
      if (random() % 2) cell.character = static_cast<uint8_t>(random());
      else cell.attribute = static_cast<uint8_t>(random());
    }
    const auto runs = DiffScreens(before, after);
    LocalScreen::Grid applied = before;
    ApplyRuns(runs, applied);
    ASSERT_EQ(applied, after) << "round " << round;

    // The runs go over the wire and still apply.
    ChangesFrame frame{runs, Cursor{}, 0};
    const auto read = ReadAll(Encode(frame));
    ASSERT_EQ(read.size(), 1u);
    applied = before;
    ApplyRuns(std::get<ChangesFrame>(read[0]).runs, applied);
    ASSERT_EQ(applied, after) << "round " << round;
  }
}

TEST(Diff, ApplyLeavesOutWhatFallsOffTheScreen) {
  LocalScreen::Grid grid{};
  ApplyRuns({CellRun{1, 79, {C('a'), C('b'), C('c')}}, CellRun{0, 1, {C('x')}},
             CellRun{26, 1, {C('x')}}, CellRun{3, 0, {C('x')}}},
            grid);
  LocalScreen::Grid expected{};
  expected[0][78] = C('a');
  expected[0][79] = C('b');
  EXPECT_EQ(grid, expected);
}

}  // namespace
}  // namespace kw::watch
