#include "host/host_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "module/hand_off.h"
#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"

namespace kw {
namespace {

// Every field the module names, with its place in the record, written down
// here on its own so that a slip in the layout table shows.
struct FieldSpan {
  const char* name;
  size_t offset;
  size_t width;  // bytes, a text's length byte included
  std::function<void(HostPlayerRecord&, std::mt19937_64&)> change;
};

template <typename Int>
std::function<void(HostPlayerRecord&, std::mt19937_64&)> ChangeInt(Int HostPlayerRecord::*member) {
  return [member](HostPlayerRecord& r, std::mt19937_64& rng) {
    Int old = r.*member;
    while (r.*member == old) r.*member = static_cast<Int>(rng());
  };
}

std::function<void(HostPlayerRecord&, std::mt19937_64&)> ChangeText(std::string HostPlayerRecord::*member,
                                                                    size_t capacity) {
  return [member, capacity](HostPlayerRecord& r, std::mt19937_64& rng) {
    std::string old = r.*member;
    do {
      std::string text(rng() % (capacity + 1), ' ');
      for (char& c : text) c = static_cast<char>('a' + rng() % 26);
      r.*member = text;
    } while (r.*member == old);
  };
}

using R = HostPlayerRecord;
const std::vector<FieldSpan>& Fields() {
  static const std::vector<FieldSpan> fields = {
      {"Name", 0, 21, ChangeText(&R::Name, 20)},
      {"RealName", 21, 51, ChangeText(&R::RealName, 50)},
      {"HitPoints", 72, 2, ChangeInt(&R::HitPoints)},
      {"MaxHitPoints", 78, 2, ChangeInt(&R::MaxHitPoints)},
      {"WeaponNumber", 80, 2, ChangeInt(&R::WeaponNumber)},
      {"WeaponName", 82, 21, ChangeText(&R::WeaponName, 20)},
      {"ForestFights", 105, 2, ChangeInt(&R::ForestFights)},
      {"PlayerFights", 107, 2, ChangeInt(&R::PlayerFights)},
      {"Gold", 109, 4, ChangeInt(&R::Gold)},
      {"Bank", 113, 4, ChangeInt(&R::Bank)},
      {"Defense", 117, 2, ChangeInt(&R::Defense)},
      {"Strength", 119, 2, ChangeInt(&R::Strength)},
      {"Charm", 121, 2, ChangeInt(&R::Charm)},
      {"Level", 127, 2, ChangeInt(&R::Level)},
      {"ArmourName", 131, 21, ChangeText(&R::ArmourName, 20)},
      {"ArmourNumber", 152, 2, ChangeInt(&R::ArmourNumber)},
      {"LifeState", 154, 1, ChangeInt(&R::LifeState)},
      {"Gems", 156, 2, ChangeInt(&R::Gems)},
      {"Experience", 158, 4, ChangeInt(&R::Experience)},
      {"Sex", 162, 1, ChangeInt(&R::Sex)},
      {"Lays", 166, 2, ChangeInt(&R::Lays)},
      {"Class", 179, 1, ChangeInt(&R::Class)},
      {"Horse", 180, 2, ChangeInt(&R::Horse)},
      {"Kids", 210, 2, ChangeInt(&R::Kids)},
      {"GamesWon", 212, 2, ChangeInt(&R::GamesWon)},
      {"DeathKnightSkill", 214, 1, ChangeInt(&R::DeathKnightSkill)},
      {"MysticalSkill", 215, 1, ChangeInt(&R::MysticalSkill)},
      {"ThievingSkill", 216, 1, ChangeInt(&R::ThievingSkill)},
      {"DeathKnightUses", 217, 1, ChangeInt(&R::DeathKnightUses)},
      {"MysticalUses", 218, 1, ChangeInt(&R::MysticalUses)},
      {"ThievingUses", 219, 1, ChangeInt(&R::ThievingUses)},
      {"MarriedTo", 221, 2, ChangeInt(&R::MarriedTo)},
      {"PlayerKills", 227, 2, ChangeInt(&R::PlayerKills)},
  };
  return fields;
}
constexpr size_t kOnNowOffset = 170;

TEST(HostRecordLayout, FieldsDecodeFromTheirOffsetsLittleEndian) {
  HostRecordBytes bytes{};
  auto put16 = [&](size_t at, uint16_t v) { bytes[at] = v & 0xFF, bytes[at + 1] = v >> 8; };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bytes[0] = 3, bytes[1] = '`', bytes[2] = '%', bytes[3] = 'B';
  bytes[21] = 2, bytes[22] = 'J', bytes[23] = 'D';
  put16(72, 0xFFFB);  // -5
  put16(127, 7);
  put32(109, 0x80000000u);
  put32(158, 1234567);
  bytes[131] = 4, std::copy_n("Mail", 4, bytes.begin() + 132);
  bytes[162] = 5;
  bytes[214] = 200;  // a skill byte of 200 is -56
  put16(221, 0xFFFF);
  put16(227, 42);
  HostPlayerRecord r = DecodeHostRecord(bytes);
  EXPECT_EQ(r.Name, "`%B");
  EXPECT_EQ(r.RealName, "JD");
  EXPECT_EQ(r.HitPoints, -5);
  EXPECT_EQ(r.Level, 7);
  EXPECT_EQ(r.Gold, INT32_MIN);
  EXPECT_EQ(r.Experience, 1234567);
  EXPECT_EQ(r.ArmourName, "Mail");
  EXPECT_EQ(r.Sex, kFemale);
  EXPECT_EQ(r.DeathKnightSkill, -56);
  EXPECT_EQ(r.MarriedTo, -1);
  EXPECT_EQ(r.PlayerKills, 42);
}

TEST(HostRecordLayout, EachFieldWritesOnlyItsOwnBytes) {
  HostFixture files;
  for (const FieldSpan& field : Fields()) {
    SCOPED_TRACE(field.name);
    HostPlayerRecord record = DecodeHostRecord(files.RandomBytes());
    field.change(record, files.rng());
    HostRecordBytes written = EncodeHostRecord(record);
    for (size_t i = 0; i < kHostRecordSize; ++i) {
      if (i < field.offset || i >= field.offset + field.width) {
        ASSERT_EQ(written[i], record.raw[i]) << "byte " << i;
      }
    }
    EXPECT_NE(written, record.raw);
  }
}

TEST(HostRecordLayout, TextLengthBeyondCapacityReadsOnlyTheFieldAndIsKept) {
  HostRecordBytes bytes{};
  bytes[0] = 250;  // longer than the 20 characters the name holds
  for (size_t i = 1; i <= 20; ++i) bytes[i] = 'x';
  HostPlayerRecord record = DecodeHostRecord(bytes);
  EXPECT_EQ(record.Name, std::string(20, 'x'));
  EXPECT_EQ(EncodeHostRecord(record), bytes);  // untouched: the odd byte stays
}

// Hand-off files and the records behind them, in a fresh host directory.
struct HostTest : ::testing::Test {
  HostFixture files;
  VirtualClock clock;
  HostState host;
  DoorInfo info;

  void SetUp() override { host.LordDir = files.dir(); }

  // `count` random players; player i is called "Player<i>".
  void WritePlayers(int count) {
    std::vector<HostPlayerRecord> players;
    for (int i = 0; i < count; ++i)
      players.push_back(files.NewPlayer("Player" + std::to_string(i), "Real " + std::to_string(i)));
    files.WritePlayers(players);
  }
  std::optional<std::string> Read(int node = 1) { return ReadHandOffInto(host, info, node, clock); }
};

TEST_F(HostTest, RoundTripChangesOnlyTheChangedFieldsAndOnNow) {
  std::mt19937_64& rng = files.rng();
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<HostRecordBytes> before = {files.RandomBytes(), files.RandomBytes(), files.RandomBytes()};
    files.WritePlayerBytes(before);
    HostState state;
    state.LordDir = files.dir();
    files.WriteHandOff(1, HandOffSpec{.record = "1"});
    ASSERT_EQ(ReadHandOffInto(state, info, 1, clock), std::nullopt);
    ASSERT_EQ(state.record.raw, before[1]);

    std::set<size_t> may_differ = {kOnNowOffset};
    for (const FieldSpan& field : Fields()) {
      if (rng() % 3 != 0) continue;
      field.change(state.record, rng);
      for (size_t i = 0; i < field.width; ++i) may_differ.insert(field.offset + i);
    }
    HostPlayerRecord expected = state.record;
    SaveHostRecord(state, clock);

    EXPECT_EQ(files.ReadPlayerBytes(0), before[0]);
    EXPECT_EQ(files.ReadPlayerBytes(2), before[2]);
    HostRecordBytes after = files.ReadPlayerBytes(1);
    for (size_t i = 0; i < kHostRecordSize; ++i) {
      if (!may_differ.count(i)) {
        ASSERT_EQ(after[i], before[1][i]) << "byte " << i;
      }
    }
    EXPECT_EQ(after[kOnNowOffset], 1);
    // Every field reads back as it was set: writing them over the bytes read
    // back changes nothing.
    expected.OnNow = 1;
    expected.raw = after;
    EXPECT_EQ(EncodeHostRecord(expected), after);
  }
  EXPECT_FALSE(files.Exists("PLAYER.DAX"));
}

TEST_F(HostTest, HandOffFillsDoorFieldsAndState) {
  WritePlayers(8);
  HandOffSpec hand_off;
  hand_off.record = "7";
  hand_off.host_text = "XYZ";
  hand_off.rip = true;
  hand_off.fairy = true;
  hand_off.minutes = "45";
  hand_off.user_name = std::string(60, 'u');
  hand_off.first_name = "Jane";
  hand_off.last_name = "Caller";
  hand_off.port = "2";
  hand_off.caller_baud = "38400";
  hand_off.port_baud = "115200";
  hand_off.short_text = "0123456789";
  hand_off.clean_mode = false;
  files.WriteHandOff(1, hand_off);
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(host.PlayerRecordNumber, 7);
  EXPECT_EQ(host.record.Name, "Player7");  // record 7 sits at byte 7 x 236 = 1652
  EXPECT_TRUE(host.HostRecordLoaded);
  EXPECT_TRUE(host.Rip);
  EXPECT_TRUE(host.Fairy);
  EXPECT_FALSE(host.CleanMode);
  EXPECT_EQ(info.StartMinutes, 45);
  EXPECT_EQ(info.GrantedMinutes, 45);
  EXPECT_EQ(info.CallerName, std::string(30, 'u'));
  EXPECT_EQ(info.Alias, std::string(20, 'u'));
  EXPECT_EQ(info.FirstName, "Jane");
  EXPECT_EQ(info.LastName, "Caller");
  EXPECT_EQ(info.ComPort, 2);
  EXPECT_FALSE(info.LocalMode);
  EXPECT_EQ(info.CallerBaud, 38400);
  EXPECT_EQ(info.PortBaud, 115200);
  EXPECT_EQ(HandOffText(host, 40),
            "7\r\nXY\r\nRIP YES\r\nFAIRY YES\r\n40\r\n" + std::string(50, 'u') +
                "\r\nJane\r\nCaller\r\n2\r\n38400\r\n115200\r\n01234567\r\nhost data 13\r\n"
                "CLEAN MODE OFF\r\n");
}

TEST_F(HostTest, HandOffLineCases) {
  WritePlayers(1);
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int16_t port;
    bool local;
    bool fairy;
    bool clean;
  } cases[] = {
      {"port 0 is local", {"0", "AB", "RIP NO", "FAIRY NO", "30", "u", "f", "l", "0"}, 0, true, false, true},
      {"empty port is -1, not local", {"0", "AB", "RIP NO", "fairy yes", "30", "u", "f", "l", ""}, -1, false, true, true},
      {"non-numeric port", {"0", "", "", "", "30", "", "", "", "COM1"}, -1, false, false, true},
      {"five lines only", {"0", "AB", "RIP NO", "FAIRY YES", "30"}, -1, false, true, true},
      {"clean mode off in any case",
       {"0", "", "", "", "30", "", "", "", "3", "", "", "", "", "clean mode off"}, 3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.WriteLines("INFO.1", c.lines);
    HostState state;
    state.LordDir = files.dir();
    DoorInfo door;
    ASSERT_EQ(ReadHandOffInto(state, door, 1, clock), std::nullopt);
    EXPECT_EQ(door.ComPort, c.port);
    EXPECT_EQ(door.LocalMode, c.local);
    EXPECT_EQ(state.Fairy, c.fairy);
    EXPECT_EQ(state.CleanMode, c.clean);
    std::vector<std::string> rewritten = SplitLines(HandOffText(state, 30));
    EXPECT_EQ(rewritten.size(), 14u);
  }
}

TEST_F(HostTest, HandOffNameIsFoundIgnoringCaseAndRelativeHostDirectories) {
  WritePlayers(1);
  files.WriteHandOff(3, HandOffSpec{});
  ::rename(files.Path("INFO.3").c_str(), files.Path("info.3").c_str());
  ::rename(files.Path("PLAYER.DAT").c_str(), files.Path("player.dat").c_str());
  ASSERT_EQ(Read(3), std::nullopt);
  EXPECT_EQ(host.HandOffFile, files.Path("info.3"));
  EXPECT_EQ(LordDirFrom("/bbs/lord", "/x/"), "/bbs/lord/");
  EXPECT_EQ(LordDirFrom("/bbs/lord\\", "/x/"), "/bbs/lord\\");
  EXPECT_EQ(LordDirFrom(" ", "/x/"), "/x/");
  EXPECT_EQ(LordDirFrom("lord", "/bbs/"), "/bbs/lord/");
}

TEST_F(HostTest, MinutesHandedBack) {
  WritePlayers(1);
  struct Case {
    int16_t granted;
    uint16_t start;
    int left;
    int handed_back;
  } cases[] = {
      {30, 30, 25, 25},    // five minutes spent
      {200, 180, 170, 190},  // capped at start: the cap's minutes are not lost
      {20, 20, 20, 20},
      {10, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.granted) + "/" + std::to_string(c.start) + "/" + std::to_string(c.left));
    files.WriteHandOff(1, HandOffSpec{});
    ASSERT_EQ(Read(), std::nullopt);
    info.GrantedMinutes = c.granted;
    info.StartMinutes = c.start;
    RewriteHandOff(host, info, c.left);
    EXPECT_EQ(info.StartMinutes, c.handed_back);
    std::vector<std::string> lines = SplitLines(files.ReadFile("INFO.1"));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[4], std::to_string(c.handed_back));
    EXPECT_EQ(lines[12], "host data 13");
  }
  // More minutes spent than granted (a /Z override): the door's count stops
  // at 0 instead of wrapping round to 65,426; the host reads what is left.
  info.GrantedMinutes = 30;
  info.StartMinutes = 240;
  RewriteHandOff(host, info, 100);
  EXPECT_EQ(info.StartMinutes, 0);
  EXPECT_EQ(SplitLines(files.ReadFile("INFO.1"))[4], "-110");
  // Gone meanwhile: made again.
  ::unlink(files.Path("INFO.1").c_str());
  RewriteHandOff(host, info, 5);
  EXPECT_TRUE(files.Exists("INFO.1"));
}

TEST_F(HostTest, FailuresNameTheFileAndWriteNothing) {
  files.WritePlayerBytes({files.RandomBytes(), files.RandomBytes()});
  const std::string players = files.ReadFile("PLAYER.DAT");
  const std::string info_name = files.Path("INFO.1");
  struct Case {
    const char* name;
    std::string line1;
    const char* message_start;
  } cases[] = {
      {"not a number", "abc", "Error3 reading "},
      {"negative", "-1", "Error3 reading "},
      {"empty", "", "Error3 reading "},
      {"would wrap to record 7 in 32 bits", "4294967303", "Error4 reading "},
      {"18 digits, the most read", "000000000000000002", "Error4 reading "},
      {"19 digits, negative in 64 bits", "9223372036854775809", "Error3 reading "},
      {"20 digits, would wrap to record 1 in 64 bits", "18446744073709551617", "Error3 reading "},
      {"would be 255 in 8 bits", "511", "Error4 reading "},
      {"beyond the end", "2", "Error4 reading "},
      {"binary", std::string("\x01\xFE\x00" "7", 4), "Error3 reading "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.WriteHandOff(1, HandOffSpec{.record = c.line1});
    const std::string hand_off = files.ReadFile("INFO.1");
    HostState state;
    state.LordDir = files.dir();
    std::optional<std::string> failure = ReadHandOffInto(state, info, 1, clock);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->rfind(std::string(c.message_start) + info_name + ": line 1", 0), 0u) << *failure;
    EXPECT_FALSE(state.HostRecordLoaded);
    SaveHostRecord(state, clock);
    RewriteHandOff(state, info, 10);
    EXPECT_EQ(files.ReadFile("PLAYER.DAT"), players);
    EXPECT_EQ(files.ReadFile("INFO.1"), hand_off);
  }
}

// Line 5 is read as the number it holds, however it is padded, and capped
// at the most the field takes; only a line that is no number gives none.
TEST_F(HostTest, MinutesLineReadsAsTheNumberItHolds) {
  const struct {
    std::string line;
    int granted;
  } cases[] = {
      {"30", 30},         {" 30 ", 30},     {"\t30\t", 30},      {"+30", 30},
      {"0030", 30},       {"32767", 32767}, {"32768", 32767},    {"99999999999", 32767},
      {std::string(300, '9'), 32767}, {"-5", -5},       {"-99999999999", -32768},
      {"", -1},           {"thirty", -1},   {"3 0", -1},         {"30m", -1},
      {"-", -1},
  };
  WritePlayers(1);
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.line + "\"");
    files.WriteHandOff(1, HandOffSpec{.minutes = c.line});
    info = DoorInfo{};
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(info.GrantedMinutes, c.granted);
    EXPECT_EQ(info.StartMinutes, std::max(c.granted, 0));
  }
}

TEST_F(HostTest, MissingOrUnreadableHandOffFile) {
  WritePlayers(1);
  EXPECT_EQ(Read(), "Error1 opening " + files.Path("INFO.1") + " File, screaching to program halt!");
  ::mkdir(files.Path("INFO.2").c_str(), 0755);
  EXPECT_EQ(Read(2), "Error2 opening " + files.Path("INFO.2") + " File, screaching to program halt!");
  EXPECT_FALSE(host.HandOffRead);
}

TEST_F(HostTest, PlayerFileShorterThanOneRecord) {
  files.WriteFile("PLAYER.DAT", std::string(100, 'p'));
  files.WriteHandOff(1, HandOffSpec{});
  std::optional<std::string> failure = Read();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find(files.Path("PLAYER.DAT") + " holds 0 records"), std::string::npos) << *failure;
  EXPECT_EQ(files.ReadFile("PLAYER.DAT"), std::string(100, 'p'));
}

TEST_F(HostTest, GarbageAndOverlongLinesAreCutNotFatal) {
  WritePlayers(1);
  std::string garbage;
  for (int i = 0; i < 2000; ++i) {
    char c = static_cast<char>(i * 37 % 256);
    garbage += (c == '\r' || c == '\n') ? 'x' : c;
  }
  files.WriteLines("INFO.1", {"0", garbage, std::string(1000, 'R'), "FAIRY YES", "\x7F\x80", std::string(300, 'n')});
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(info.StartMinutes, 0);  // minutes that are no number read as -1: none
  EXPECT_EQ(info.CallerName, std::string(30, 'n'));
  for (const std::string& line : SplitLines(HandOffText(host, 0), 100000)) EXPECT_LE(line.size(), 255u);
}

TEST_F(HostTest, SaveNeverGrowsAPlayerFileThatShrank) {
  WritePlayers(3);
  files.WriteHandOff(1, HandOffSpec{.record = "2"});
  ASSERT_EQ(Read(), std::nullopt);
  files.WriteFile("PLAYER.DAT", files.ReadFile("PLAYER.DAT").substr(0, kHostRecordSize));
  EXPECT_THROW(SaveHostRecord(host, clock), FatalIoError);
  EXPECT_EQ(FileSize(files.Path("PLAYER.DAT")), int64_t{kHostRecordSize});
  EXPECT_FALSE(files.Exists("PLAYER.DAX"));  // released on the way out
}

TEST_F(HostTest, MarkOnlineAndSaveLoadsFirstWhenNothingWasLoaded) {
  std::vector<HostPlayerRecord> players = {files.NewPlayer("A", "a"), files.NewPlayer("B", "b")};
  files.WritePlayers(players);
  host.PlayerFile = files.Path("PLAYER.DAT");
  host.PlayerRecordNumber = 1;
  MarkOnlineAndSave(host, clock);
  EXPECT_EQ(host.record.Name, "B");
  EXPECT_EQ(files.ReadPlayer(1).OnNow, 1);
  HostRecordBytes expected = EncodeHostRecord(players[1]);
  expected[kOnNowOffset] = 1;
  EXPECT_EQ(files.ReadPlayerBytes(1), expected);
}

TEST_F(HostTest, SpouseCases) {
  struct Case {
    const char* name;
    int16_t married_to;
    int8_t sex;
    const char* file;  // nullptr: no marriage file
    std::string first_line;
    std::string spouse;
  } cases[] = {
      {"married to record 3", 3, 0, nullptr, "", "`%Bob`0"},
      {"Violet", -1, 0, "MARRAGE.DAT", "2", "Violet"},
      {"Violet, lower-case file name", -1, 0, "marrage.dat", "2 1 x", "Violet"},
      {"Violet married to another", -1, 0, "MARRAGE.DAT", "5", " "},
      {"no number", -1, 0, "MARRAGE.DAT", "nobody", " "},
      {"empty file", -1, 0, "MARRAGE.DAT", "", " "},
      {"number glued to text", -1, 0, "MARRAGE.DAT", "2abc", " "},
      {"female, no bard file", -1, 5, nullptr, "", " "},
      {"the bard", -1, 5, "MARBARD.DAT", "2", kBardName},
      {"male does not marry the bard", -1, 0, "MARBARD.DAT", "2", " "},
      {"other sex value", -1, 3, "MARRAGE.DAT", "2", " "},
      {"spouse beyond the end", 50, 0, nullptr, "", " "},
      {"spouse the first record past the end", 4, 0, nullptr, "", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostFixture dir;
    std::vector<HostPlayerRecord> players;
    for (int i = 0; i < 4; ++i) players.push_back(dir.NewPlayer(i == 3 ? "`%Bob`0" : "P", "r"));
    dir.WritePlayers(players);
    dir.WriteHandOff(1, HandOffSpec{.record = "2"});
    if (c.file) dir.WriteFile(c.file, c.first_line.empty() ? "" : c.first_line + "\r\n");
    HostState state;
    state.LordDir = dir.dir();
    ASSERT_EQ(ReadHandOffInto(state, info, 1, clock), std::nullopt);
    state.record.MarriedTo = c.married_to;
    state.record.Sex = c.sex;
    FindSpouse(state, clock);
    EXPECT_EQ(state.SpouseName, c.spouse);
  }
}

TEST_F(HostTest, MarriageFileThereButUnreadableEndsTheRun) {
  for (const char* file : {"MARRAGE.DAT", "marbard.dat"}) {
    SCOPED_TRACE(file);
    HostFixture dir;
    dir.WritePlayers({dir.NewPlayer("P", "r"), dir.NewPlayer("P", "r"), dir.NewPlayer("P", "r")});
    dir.WriteHandOff(1, HandOffSpec{.record = "2"});
    ASSERT_TRUE(MakeUnopenableEntry(dir.dir() + file));
    HostState state;
    state.LordDir = dir.dir();
    ASSERT_EQ(ReadHandOffInto(state, info, 1, clock), std::nullopt);
    state.record.MarriedTo = -1;
    state.record.Sex = file[0] == 'M' ? 0 : 5;
    try {
      FindSpouse(state, clock);
      ADD_FAILURE() << "no error";
    } catch (const FatalIoError& error) {
      EXPECT_EQ(error.operation(), "open");
      EXPECT_EQ(error.path(), dir.dir() + file);
    }
    EXPECT_FALSE(FileThere(dir.dir() + "MARRAGE.DAX"));
    EXPECT_FALSE(FileThere(dir.dir() + "MARBARD.DAX"));
  }
}

}  // namespace
}  // namespace kw
