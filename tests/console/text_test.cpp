#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "tests/harness/harness.h"

namespace kw {
namespace {

TEST(TextHelpers, Numbers) {
  struct Case {
    const char* text;
    int32_t lenient;
    int32_t strict;
  };
  const Case cases[] = {
      {"12ab", 12, -1},       {" 7", 7, 7},           {"ab", 0, -1},
      {"-5", -5, -5},         {"", 0, -1},            {"+42", 42, 42},
      {"$1F", 31, 31},        {"$1G", 1, -1},         {"-", 0, -1},
      {"12 ", 12, -1},        {"2147483647", INT32_MAX, INT32_MAX},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"99999999999", 999999999, -1},  // the digit that would overflow ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(TextNum(c.text), c.lenient);
    EXPECT_EQ(StrictNum(c.text), c.strict);
  }
  EXPECT_EQ(NumText(-305), "-305");
  EXPECT_EQ(NumText(0), "0");
}

TEST(TextHelpers, CommaText) {
  struct Case {
    int32_t number;
    const char* expected;
  };
  const Case cases[] = {{0, "0"},          {999, "999"},         {1000, "1,000"},
                        {100, "100"},      {1234567, "1,234,567"}, {-1234, "-1,234"},
                        {-123, "-123"},    {-123456, "-123,456"},
                        {INT32_MIN, "-2,147,483,648"}, {2000000000, "2,000,000,000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(CommaText(c.number), c.expected);
  }
}

TEST(TextHelpers, Padding) {
  EXPECT_EQ(PadAfter("abcdef", 4, '.'), "abcd");
  EXPECT_EQ(PadAfter("ab", 5, '.'), "ab...");
  EXPECT_EQ(PadAfter("ab", 0, '.'), "");
  EXPECT_EQ(PadBefore("7", 3, '0'), "007");
  EXPECT_EQ(PadBefore("12345", 3, ' '), "123");
  EXPECT_EQ(PadBefore("abc", 3, ' '), "abc");
  EXPECT_EQ(RepeatChar('-', 4), "----");
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(UpperAscii("abz{AZ`\x82"), "ABZ{AZ`\x82");
}

TEST(TextHelpers, ClockAndDate) {
  struct Case {
    int hour, minute, second;
    const char* expected;
  };
  const Case cases[] = {{9, 5, 7, " 9:05:07 am"},   {12, 30, 0, "12:30:00 pm"},
                        {15, 0, 10, " 3:00:10 pm"}, {0, 15, 0, " 0:15:00 am"},
                        {12, 0, 0, "12:00:00 pm"},  {23, 59, 59, "11:59:59 pm"},
                        {11, 59, 59, "11:59:59 am"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    CalendarTime now;
    now.hour = c.hour;
    now.minute = c.minute;
    now.second = c.second;
    EXPECT_EQ(ClockText(now), c.expected);
  }
  CalendarTime day;
  day.year = 2026;
  day.month = 12;
  day.day = 21;
  day.weekday = 1;
  EXPECT_EQ(DateText(day), "Monday December 21, 2026");
}

TEST(TextHelpers, WithBackslash) {
  EXPECT_EQ(WithBackslash(""), "");
  EXPECT_EQ(WithBackslash("C:"), "C:");
  EXPECT_EQ(WithBackslash("C:\\LORD\\"), "C:\\LORD\\");
  EXPECT_EQ(WithBackslash("/bbs/lord/"), "/bbs/lord/");
  EXPECT_EQ(WithBackslash("/bbs/lord"), "/bbs/lord/");
}

class CopyDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("kw_copy_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string Path(const std::string& name) { return (directory_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  size_t EntryCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory_),
                                             std::filesystem::directory_iterator()));
  }
  std::filesystem::path directory_;
};

TEST_F(CopyDataFileTest, CopiesEveryByte) {
  // Larger than one buffer, with every byte value.
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7 % 256);
  Write("KELWPLAY.DAT", data);
  EXPECT_TRUE(CopyDataFile(Path("KELWPLAY.DAT"), Path("KELWBACK.DAT")));
  EXPECT_EQ(Read("KELWBACK.DAT"), data);
  EXPECT_EQ(EntryCount(), 2u);  // no temporary file left behind
}

TEST_F(CopyDataFileTest, EmptySourceGivesAnEmptyCopy) {
  Write("a.dat", "");
  EXPECT_TRUE(CopyDataFile(Path("a.dat"), Path("b.dat")));
  EXPECT_TRUE(std::filesystem::exists(Path("b.dat")));
  EXPECT_EQ(Read("b.dat"), "");
}

TEST_F(CopyDataFileTest, ExistingDestinationIsUntouched) {
  Write("KELWPLAY.DAT", "new");
  Write("kelwback.dat", "old backup");  // found ignoring case
  EXPECT_FALSE(CopyDataFile(Path("KELWPLAY.DAT"), Path("KELWBACK.DAT")));
  EXPECT_EQ(Read("kelwback.dat"), "old backup");
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(CopyDataFileTest, MissingSourceGivesFalse) {
  EXPECT_FALSE(CopyDataFile(Path("none.dat"), Path("copy.dat")));
  EXPECT_FALSE(std::filesystem::exists(Path("copy.dat")));
  EXPECT_FALSE(CopyDataFile(directory_.string(), Path("copy.dat")));
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(CopyDataFileTest, SourceThereButUnreadableEndsTheRun) {
  ASSERT_TRUE(MakeUnopenableEntry(Path("KELWPLAY.DAT")));
  EXPECT_THROW(CopyDataFile(Path("KELWPLAY.DAT"), Path("KELWBACK.DAT")), FatalIoError);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(CopyDataFileTest, SourceFoundIgnoringCase) {
  Write("kelwplay.dat", "records");
  EXPECT_TRUE(CopyDataFile(Path("KELWPLAY.DAT"), Path("KELWBACK.DAT")));
  EXPECT_EQ(Read("KELWBACK.DAT"), "records");
}

TEST_F(CopyDataFileTest, DestinationDirectoryMissingGivesFalse) {
  Write("a.dat", "x");
  EXPECT_FALSE(CopyDataFile(Path("a.dat"), Path("no/such/b.dat")));
  EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
}  // namespace kw
