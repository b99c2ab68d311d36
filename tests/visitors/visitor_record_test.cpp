#include "visitors/visitor_record.h"

#include <gtest/gtest.h>

#include <random>

namespace kw {
namespace {

std::string RandomBytes(std::mt19937& engine, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(engine() & 0xFF);
  return bytes;
}

TEST(VisitorRecord, FieldsSitAtTheirOffsets) {
  VisitorRecord record;
  record.RealName = "Ann Smith";
  record.LordName = "`2Ann";
  record.PlayerNumber = 7;
  record.VisitsToday = 3;
  record.HitPointsGained = -2;
  record.MaxHitPointsGained = 0x0102;
  record.StrengthGained = 0x0304;
  record.DefenseGained = 0x0506;
  record.CharmGained = 0x0708;
  record.GemsFound = 0x090A;
  record.GoldCoins = 0x0B0C0D0E;
  record.WisdomPoints = -1;
  record.KidsAdopted = 0x11;
  record.SkillPoints = 0x12;
  record.SkillUsePoints = 0x13;
  record.ForestFightsGained = 0x1415;
  record.HadDrink = 1;
  record.HadDessert = 1;
  std::string bytes = EncodeVisitorRecord(record);
  ASSERT_EQ(bytes.size(), 109u);
  auto at = [&](size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
  EXPECT_EQ(at(0), 9);
  EXPECT_EQ(bytes.substr(1, 9), "Ann Smith");
  EXPECT_EQ(at(51), 5);
  EXPECT_EQ(bytes.substr(52, 5), "`2Ann");
  struct Expected {
    size_t offset;
    uint8_t byte;
  };
  for (Expected e : {Expected{72, 7}, {73, 3}, {74, 0xFE}, {75, 0xFF}, {76, 0x02}, {77, 0x01},
                     {78, 0x04}, {80, 0x06}, {82, 0x08}, {84, 0x0A}, {85, 0x09}, {86, 0x0E},
                     {89, 0x0B}, {90, 0xFF}, {93, 0xFF}, {94, 0x11}, {95, 0x12}, {96, 0x13},
                     {97, 0x15}, {98, 0x14}, {99, 1}, {100, 0}, {107, 0}, {108, 1}}) {
    SCOPED_TRACE(e.offset);
    EXPECT_EQ(at(e.offset), e.byte);
  }
  VisitorRecord back = DecodeVisitorRecord(bytes);
  EXPECT_EQ(back.RealName, "Ann Smith");
  EXPECT_EQ(back.LordName, "`2Ann");
  EXPECT_EQ(back.GoldCoins, 0x0B0C0D0E);
  EXPECT_EQ(back.WisdomPoints, -1);
  EXPECT_EQ(back.ForestFightsGained, 0x1415);
  EXPECT_EQ(back.HadDessert, 1);
}

// Every byte of a record read from a file comes back unchanged, the undefined
// bytes after each text's length included, and a changed field changes only
// its own bytes.
TEST(VisitorRecord, CarriesEveryByteThrough) {
  std::mt19937 engine(42);
  for (int round = 0; round < 500; ++round) {
    std::string bytes = RandomBytes(engine, kVisitorRecordSize);
    bytes[0] = static_cast<char>(engine() % 51);
    bytes[51] = static_cast<char>(engine() % 21);
    VisitorRecord record = DecodeVisitorRecord(bytes);
    ASSERT_EQ(EncodeVisitorRecord(record), bytes);
    record.VisitsToday = static_cast<uint8_t>(record.VisitsToday + 1);
    std::string changed = EncodeVisitorRecord(record);
    for (size_t i = 0; i < kVisitorRecordSize; ++i) {
      if (i == 73) continue;
      ASSERT_EQ(changed[i], bytes[i]) << "offset " << i;
    }
  }
}

TEST(VisitorRecord, LengthBeyondCapacityReadsAsCapacity) {
  std::string bytes(kVisitorRecordSize, 'x');
  bytes[0] = static_cast<char>(200);
  bytes[51] = static_cast<char>(99);
  VisitorRecord record = DecodeVisitorRecord(bytes);
  EXPECT_EQ(record.RealName.size(), 50u);
  EXPECT_EQ(record.LordName.size(), 20u);
}

TEST(VisitorRecord, PartialRecordAtTheEndIsNoRecord) {
  std::string bytes(kVisitorRecordSize * 2 + 40, '\0');
  EXPECT_EQ(DecodeVisitorRecords(bytes).size(), 2u);
  EXPECT_TRUE(DecodeVisitorRecords("").empty());
}

TEST(DatabaseDate, StoresYearMonthDayLittleEndian) {
  EXPECT_EQ(EncodeDatabaseDate({2007, 8, 31}), std::string("\xD7\x07\x08\x00\x1F\x00", 6));
  EXPECT_EQ(DecodeDatabaseDate(std::string("\xD7\x07\x08\x00\x1F\x00", 6)),
            (DatabaseDate{2007, 8, 31}));
}

}  // namespace
}  // namespace kw
