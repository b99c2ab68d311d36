#include <ostream>
#include "visitors/database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utime.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <set>

#include "platform/files.h"
#include "tests/visitors/visitor_fixture.h"
#include "platform/lock.h"
#include "tests/harness/shared_time.h"

namespace kw {
namespace {

const VisitorIdentity kAnn{"Ann Smith", "Ann", 3};
const VisitorIdentity kBob{"Bob Jones", "`4Bob", 5};

bool NoLockLeft(const VisitorWorld& world) {
  return !FileThere(world.directory.path() + "*.DAX");
}

TEST(EnterVisitor, FirstVisitEverCreatesTheDateDatabaseAndBackup) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 8, 31, 10, 0, 0);
  VisitorState state = world.Enter(kAnn);

  EXPECT_EQ(world.Bytes(world.files.day_stamp), std::string("\xD7\x07\x08\x00\x1F\x00", 6));
  EXPECT_EQ(state.record_number, 0);
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(world.Bytes(world.files.database).size(), kVisitorRecordSize);
  EXPECT_EQ(records[0].RealName, "Ann Smith");
  EXPECT_EQ(records[0].LordName, "Ann");
  EXPECT_EQ(records[0].PlayerNumber, 3);
  EXPECT_EQ(records[0].VisitsToday, 1);
  EXPECT_EQ(records[0].GoldCoins, 0);
  EXPECT_EQ(world.Bytes(world.files.backup), world.Bytes(world.files.database));
  EXPECT_EQ(world.device.pauses(), std::vector<int>{3000});
  EXPECT_TRUE(NoLockLeft(world));
}

// Ann's node holds the database's lock while it waits out the date file's
// lock of a crashed node (made anew two seconds in); Bob's node, waiting for
// the database meanwhile, must not take it over from the living holder.
TEST(EnterVisitor, HolderWaitingForTheDateFileKeepsTheDatabaseLock) {
  VisitorWorld world;
  const std::string date_lock = LockNameFor(world.files.day_stamp);
  PlaceForeignLock(date_lock);
  VisitorState ann, bob;
  SharedTime::Run({
      [&](Clock& clock) { (void)EnterVisitor(clock, world.files, kAnn, ann); },
      [&](Clock& clock) {
        clock.SleepMs(10);
        (void)EnterVisitor(clock, world.files, kBob, bob);
      },
      [&](Clock& clock) {
        clock.SleepMs(2000);
        PlaceForeignLock(date_lock);
      },
  });
  EXPECT_EQ(ann.record_number, 0);
  EXPECT_EQ(bob.record_number, 1);
  EXPECT_EQ(world.Records().size(), 2u);
  EXPECT_EQ(world.Bytes(world.files.backup), world.Bytes(world.files.database));
  EXPECT_TRUE(NoLockLeft(world));
}

// Ann's node waits out a crashed node's backup lock; meanwhile its own
// database lock is taken from it (as from a node stopped for longer than the
// stale limit). Its copy of the database is then stale: the backup must keep
// what it held.
TEST(EnterVisitor, NodeThatLostTheDatabaseLockLeavesTheBackupAlone) {
  VisitorWorld world;
  world.Enter(kBob);
  const std::string backup_before = world.Bytes(world.files.backup);
  PlaceForeignLock(LockNameFor(world.files.backup));
  VisitorState ann;
  SharedTime::Run({
      [&](Clock& clock) { EXPECT_THROW(EnterVisitor(clock, world.files, kAnn, ann), FatalIoError); },
      [&](Clock& clock) {
        clock.SleepMs(1000);
        PlaceForeignLock(LockNameFor(world.files.database));
      },
  });
  EXPECT_EQ(world.Bytes(world.files.backup), backup_before);
}

TEST(EnterVisitor, SecondPlayerIsAppendedAndTheFirstUntouched) {
  VisitorWorld world;
  world.Enter(kAnn);
  std::string first = world.Bytes(world.files.database);
  VisitorState state = world.Enter(kBob);

  EXPECT_EQ(state.record_number, 1);
  std::string both = world.Bytes(world.files.database);
  ASSERT_EQ(both.size(), 2 * kVisitorRecordSize);
  EXPECT_EQ(both.substr(0, kVisitorRecordSize), first);
  EXPECT_EQ(world.Records()[1].LordName, "`4Bob");
  EXPECT_EQ(world.Bytes(world.files.backup), both);
}

TEST(EnterVisitor, ReturningPlayerIsCountedInPlaceByExactUserName) {
  VisitorWorld world;
  world.Enter(kAnn);
  world.Enter(kBob);
  VisitorState again = world.Enter(kAnn);
  EXPECT_EQ(again.record_number, 0);
  EXPECT_EQ(again.record.VisitsToday, 2);
  // The key is compared with case: another spelling is another player.
  VisitorState other = world.Enter({"ANN SMITH", "Ann", 3});
  EXPECT_EQ(other.record_number, 2);
  EXPECT_EQ(world.Records().size(), 3u);
  EXPECT_EQ(world.Records()[0].VisitsToday, 2);
}

TEST(EnterVisitor, KeepsTotalsAndCarriedBytesOfTheFoundRecord) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 9, 1, 8, 0, 0);
  world.WriteDate({2007, 9, 1});
  VisitorRecord stored = RecordOf("Ann Smith", "Ann", 3, 2);
  stored.GoldCoins = 1234;
  stored.SearchedBed = 1;
  stored.raw[40] = 0x5A;  // beyond the user name's length
  world.WriteRecords({stored});
  world.Enter(kAnn);
  VisitorRecord now = world.Records()[0];
  EXPECT_EQ(now.VisitsToday, 3);
  EXPECT_EQ(now.GoldCoins, 1234);
  EXPECT_EQ(now.SearchedBed, 1);
  EXPECT_EQ(now.raw[40], 0x5A);
}

struct DayCase {
  const char* name;
  DatabaseDate stored;
  DatabaseDate today;
  bool new_day;
};
// Test logs name the case rather than dump its bytes.
void PrintTo(const DayCase& c, std::ostream* out) { *out << c.name; }

class DayCheckTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayCheckTest, StartsANewDayWhenTodayIsLaterOrTheStoredDateIsCorrupt) {
  const DayCase& c = GetParam();
  VisitorWorld world;
  world.clock.SetCalendar(c.today.year, c.today.month, c.today.day, 0, 5, 0);
  world.WriteDate(c.stored);
  world.WriteRecords({RecordOf("Carl Lee", "Carl", 1, 4), RecordOf("Dee Roe", "Dee", 2, 1)});

  VisitorState state = world.Enter(kAnn);
  std::vector<VisitorRecord> records = world.Records();
  if (c.new_day) {
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].RealName, "Ann Smith");
    EXPECT_EQ(state.record_number, 0);
    EXPECT_EQ(DecodeDatabaseDate(world.Bytes(world.files.day_stamp)), c.today);
  } else {
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].VisitsToday, 4);
    EXPECT_EQ(state.record_number, 2);
    EXPECT_EQ(DecodeDatabaseDate(world.Bytes(world.files.day_stamp)), c.stored);
  }
  EXPECT_EQ(world.Bytes(world.files.backup), world.Bytes(world.files.database));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DayCheckTest,
    ::testing::Values(DayCase{"SameDay", {2007, 9, 1}, {2007, 9, 1}, false},
                      DayCase{"NextDay", {2007, 9, 1}, {2007, 9, 2}, true},
                      DayCase{"MonthTest", {2007, 8, 31}, {2007, 9, 1}, true},
                      DayCase{"YearTest", {2007, 12, 31}, {2008, 1, 1}, true},
                      DayCase{"ClockSetBackADay", {2007, 9, 2}, {2007, 9, 1}, false},
                      DayCase{"ClockSetBackADayAcrossAYear", {2008, 1, 1}, {2007, 12, 31}, false},
                      DayCase{"ClockSetBackADayOnALeapDay", {2008, 2, 29}, {2008, 2, 28}, false},
                      // Dates no clock set back explains: garbage that would
                      // hold off every new day until it came round.
                      DayCase{"TwoDaysAhead", {2007, 9, 3}, {2007, 9, 1}, true},
                      DayCase{"AMonthAhead", {2008, 1, 5}, {2007, 12, 6}, true},
                      DayCase{"Year9999", {9999, 12, 31}, {2007, 9, 1}, true},
                      DayCase{"RandomBytes", {34918, 51203, 7781}, {2007, 9, 1}, true},
                      // Numbers that wrap round into today in a byte or a short.
                      DayCase{"DayOf257", {2007, 9, 257}, {2007, 9, 1}, true},
                      DayCase{"MonthOf265", {2007, 265, 1}, {2007, 9, 1}, true},
                      DayCase{"Year65535", {65535, 9, 1}, {2007, 9, 1}, true},
                      DayCase{"NoSuchDay", {2007, 2, 29}, {2007, 2, 28}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Yesterday's database beside a date file as found: only a missing one (the
// first visit since the file was lost) keeps the records. A file that is there
// but holds no whole date is as corrupt as one holding garbage.
TEST(EnterVisitor, ADateFileKeepsTheDatabaseOnlyWhenItIsMissingOrHoldsToday) {
  struct DateFileCase {
    const char* name;
    std::optional<std::string> content;
    bool kept;
  };
  const DateFileCase cases[] = {
      {"missing", std::nullopt, true},
      {"0 bytes", "", false},
      {"3 bytes", std::string("\xD7\x07\x09", 3), false},
      {"5 bytes", std::string("\xD7\x07\x09\x00\x01", 5), false},
      {"garbage", std::string("\x26\x88\x03\xC8\x65\x1E", 6), false},
      {"out of range", EncodeDatabaseDate({2007, 13, 1}), false},
      {"yesterday", EncodeDatabaseDate({2007, 8, 31}), false},
      {"today", EncodeDatabaseDate({2007, 9, 1}), true},
      {"today and more", EncodeDatabaseDate({2007, 9, 1}) + "\r\n", true},
  };
  for (const DateFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    VisitorWorld world;
    world.clock.SetCalendar(2007, 9, 1, 8, 0, 0);
    // Ann used up her visits and searched the closet in the database's day.
    VisitorRecord ann = RecordOf("Ann Smith", "Ann", 3, 5);
    ann.SearchedCloset = 1;
    world.WriteRecords({RecordOf("Carl Lee", "Carl", 1, 4), ann});
    if (c.content) world.directory.Write("KELWTIME.DAT", *c.content);

    VisitorState state = world.Enter(kAnn);
    const std::vector<VisitorRecord> records = world.Records();
    if (c.kept) {
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(state.record_number, 1);
      EXPECT_EQ(state.record.VisitsToday, 6);
      EXPECT_EQ(state.record.SearchedCloset, 1);
    } else {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(state.record_number, 0);
      EXPECT_EQ(state.record.VisitsToday, 1);
      EXPECT_EQ(state.record.SearchedCloset, 0);
    }
    EXPECT_EQ(world.Bytes(world.files.day_stamp).substr(0, kDatabaseDateSize),
              EncodeDatabaseDate({2007, 9, 1}));
    EXPECT_EQ(world.Bytes(world.files.backup), world.Bytes(world.files.database));
  }
}

TEST(EnterVisitor, MissingDatabaseStartsANewOneWithTodaysDate) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 9, 1, 8, 0, 0);
  world.WriteDate({2007, 9, 1});
  VisitorState state = world.Enter(kAnn);
  EXPECT_EQ(state.record_number, 0);
  EXPECT_EQ(world.Records().size(), 1u);
}

struct NoticeCase {
  const char* name;
  std::string stored_name;
  uint8_t stored_number;
  VisitorIdentity visitor;
  bool name_notice;
  bool number_notice;
  std::string lord_name_after;
};
// Test logs name the case rather than dump its bytes.
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class NoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTest, ShowsANoticeForEachChangeSinceTheLastVisit) {
  const NoticeCase& c = GetParam();
  VisitorWorld world;
  world.WriteDate(TodayOf(world.clock.Now()));
  world.WriteRecords({RecordOf("Ann Smith", c.stored_name, c.stored_number, 1)});
  world.Enter(c.visitor);

  std::string text = world.device.Text();
  EXPECT_EQ(text.find("NOTICE:  Detected change in incoming player's LORD Name.") != std::string::npos,
            c.name_notice);
  EXPECT_EQ(text.find("NOTICE:  Detected change in player's LORD Player Number.") != std::string::npos,
            c.number_notice);
  VisitorRecord record = world.Records()[0];
  EXPECT_EQ(record.LordName, c.lord_name_after);
  EXPECT_EQ(record.PlayerNumber, PlayerNumberField(c.visitor.record_number));
  std::vector<int> pauses(size_t(c.name_notice) + size_t(c.number_notice), 3000);
  pauses.push_back(3000);
  EXPECT_EQ(world.device.pauses(), pauses);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NoticeTest,
    ::testing::Values(
        NoticeCase{"NoChange", "Ann", 3, {"Ann Smith", "Ann", 3}, false, false, "Ann"},
        NoticeCase{"CaseOnly", "Ann", 3, {"Ann Smith", "aNN", 3}, false, false, "Ann"},
        NoticeCase{"NewName", "Ann", 3, {"Ann Smith", "Lady Ann", 3}, true, false, "Lady Ann"},
        NoticeCase{"NewNumber", "Ann", 3, {"Ann Smith", "Ann", 9}, false, true, "Ann"},
        NoticeCase{"Both", "Ann", 3, {"Ann Smith", "Annie", 4}, true, true, "Annie"},
        // A host record number past 255 is stored as its low byte and is no
        // change on the next visit.
        NoticeCase{"WideNumberUnchanged", "Ann", 44, {"Ann Smith", "Ann", 300}, false, false, "Ann"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnterVisitor, NameNoticeNamesTheNewName) {
  VisitorWorld world;
  world.WriteDate(TodayOf(world.clock.Now()));
  world.WriteRecords({RecordOf("Ann Smith", "Ann", 3, 1)});
  world.Enter({"Ann Smith", "Lady Ann", 12});
  std::string text = world.device.Text();
  EXPECT_NE(text.find("    Reset database record to use current LORD name: Lady Ann."), std::string::npos);
  EXPECT_NE(text.find("    Reset database record to use your current player number: 12."),
            std::string::npos);
}

// Record numbers are not cut to 8 bits: the 257th visitor of a day gets
// record 256 and every earlier record stays as it was.
TEST(EnterVisitor, The257thVisitorGetsRecord256AndNobodyIsOverwritten) {
  VisitorWorld world;
  for (int i = 0; i < 257; ++i) {
    VisitorState state = world.Enter({"Player " + std::to_string(i), "P" + std::to_string(i), i});
    ASSERT_EQ(state.record_number, i);
  }
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), 257u);
  for (int i = 0; i < 257; ++i) {
    EXPECT_EQ(records[i].RealName, "Player " + std::to_string(i));
    EXPECT_EQ(records[i].VisitsToday, 1);
  }
  EXPECT_EQ(records[256].PlayerNumber, 0);  // low byte of 256
  VisitorState again = world.Enter({"Player 256", "P256", 256});
  EXPECT_EQ(again.record_number, 256);
  EXPECT_EQ(world.Records()[256].VisitsToday, 2);
  EXPECT_EQ(world.Records()[0].VisitsToday, 1);
}

TEST(EnterVisitor, VisitCountStopsAt255) {
  VisitorWorld world;
  world.WriteDate(TodayOf(world.clock.Now()));
  world.WriteRecords({RecordOf("Ann Smith", "Ann", 3, 255)});
  EXPECT_EQ(world.Enter(kAnn).record.VisitsToday, 255);
}

TEST(EnterVisitor, FilesThatAreThereButUnreadableEndTheRunAndAreNotReplaced) {
  for (bool date_file : {false, true}) {
    SCOPED_TRACE(date_file ? "KELWTIME.DAT" : "KELWPLAY.DAT");
    VisitorWorld world;
    world.Enter(kAnn);
    world.Enter(kBob);
    const std::string database = world.Bytes(world.files.database);
    const std::string backup = world.Bytes(world.files.backup);
    const std::string& broken = date_file ? world.files.day_stamp : world.files.database;
    ASSERT_EQ(::unlink(broken.c_str()), 0);
    ASSERT_TRUE(MakeUnopenableEntry(broken));
    EXPECT_THROW(world.Enter({"Cy Young", "Cy", 7}), FatalIoError);
    if (date_file) {
      EXPECT_EQ(world.Bytes(world.files.database), database);
    }
    EXPECT_EQ(world.Bytes(world.files.backup), backup);
    EXPECT_TRUE(NoLockLeft(world));
  }
}

TEST(SaveVisitorRecord, WritesTheRecordAtItsNumber) {
  VisitorWorld world;
  world.Enter(kAnn);
  VisitorState bob = world.Enter(kBob);
  bob.record.GemsFound = 7;
  bob.record.HadFood = 1;
  world.Save(kBob, bob);
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].GemsFound, 7);
  EXPECT_EQ(records[1].HadFood, 1);
  EXPECT_EQ(records[0].RealName, "Ann Smith");
  EXPECT_TRUE(NoLockLeft(world));
}

// A visit that spans midnight: another node starts the new day meanwhile, so
// the number of the visit's record now belongs to someone else.
TEST(SaveVisitorRecord, NeverOverwritesAnotherPlayersRecordAfterANewDay) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 9, 1, 23, 58, 0);
  world.Enter(kAnn);
  VisitorState bob = world.Enter(kBob);
  world.clock.SetCalendar(2007, 9, 2, 0, 1, 0);
  world.Enter({"Carl Lee", "Carl", 7});
  world.Enter({"Dee Roe", "Dee", 8});

  bob.record.GemsFound = 7;
  world.Save(kBob, bob);
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].RealName, "Carl Lee");
  EXPECT_EQ(records[1].RealName, "Dee Roe");
  EXPECT_EQ(records[2].RealName, "Bob Jones");
  EXPECT_EQ(bob.record_number, 2);
}

TEST(SaveVisitorRecord, DatabaseDeletedDuringAVisitIsRestoredFromTheBackup) {
  VisitorWorld world;
  world.Enter(kAnn);
  VisitorState bob = world.Enter(kBob);
  std::string backup = world.Bytes(world.files.backup);
  ::unlink(world.files.database.c_str());

  bob.record.GemsFound = 7;
  world.Save(kBob, bob);
  // The restored file is the backup; the change since entry is not in it.
  EXPECT_EQ(world.Bytes(world.files.database), backup);
  EXPECT_EQ(world.Records()[1].GemsFound, 0);
  std::string text = world.device.Text();
  EXPECT_NE(text.find("Player Database File Restoration was successful."), std::string::npos);
  EXPECT_EQ(world.device.pictures_at_keys().size(), 1u);  // the MORE prompt
  EXPECT_TRUE(NoLockLeft(world));

  // The next save writes again as usual.
  world.Save(kBob, bob);
  EXPECT_EQ(world.Records()[1].GemsFound, 7);
}

TEST(SaveVisitorRecord, WithoutABackupCreatesADatabaseOfThisPlayerAlone) {
  VisitorWorld world;
  world.Enter(kAnn);
  VisitorState bob = world.Enter(kBob);
  ::unlink(world.files.database.c_str());
  ::unlink(world.files.backup.c_str());
  bob.record.GemsFound = 7;
  bob.record.VisitsToday = 4;

  world.Save(kBob, bob);
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].RealName, "Bob Jones");
  EXPECT_EQ(records[0].VisitsToday, 1);
  EXPECT_EQ(records[0].GemsFound, 7);  // this visit's values are kept
  EXPECT_EQ(bob.record_number, 0);
  std::string text = world.device.Text();
  EXPECT_NE(text.find("All records for other IGM Users were unfortunately LOST!"), std::string::npos);
  EXPECT_EQ(world.device.pauses(), (std::vector<int>{3000, 3000, 4000}));
}

// The database only reports; the screens above come from these notices.
TEST(VisitorNotices, EntryAndSaveReturnWhatThePlayerIsToBeTold) {
  struct Case {
    const char* name;
    bool database_gone, backup_gone;
    std::vector<VisitorNotice> notices;
  } cases[] = {
      {"database there", false, false, {}},
      {"database gone", true, false, {{VisitorNoticeKind::kRestoredFromBackup, ""}}},
      {"backup gone too", true, true, {{VisitorNoticeKind::kRecreatedAlone, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitorWorld world;
    VisitorState ann = world.Enter(kAnn);
    if (c.database_gone) ::unlink(world.files.database.c_str());
    if (c.backup_gone) ::unlink(world.files.backup.c_str());
    EXPECT_EQ(SaveVisitorRecord(world.clock, world.files, kAnn, ann), c.notices);
    EXPECT_EQ(world.Records().size(), 1u);
    EXPECT_TRUE(NoLockLeft(world));
  }
  VisitorWorld world;
  world.WriteDate(TodayOf(world.clock.Now()));
  world.WriteRecords({RecordOf("Ann Smith", "Ann", 3, 1)});
  VisitorState state;
  EXPECT_EQ(EnterVisitor(world.clock, world.files, {"Ann Smith", "Lady Ann", 12}, state),
            (std::vector<VisitorNotice>{{VisitorNoticeKind::kLordNameChanged, "Lady Ann"},
                                        {VisitorNoticeKind::kPlayerNumberChanged, "12"}}));
}

TEST(RemoveLeftoverLocks, RemovesOnlyLocksOlderThanTheStaleLimit) {
  VisitorWorld world;
  const std::string& dir = world.directory.path();
  world.LeaveLock("KELWPLAY.DAX", 60);
  world.LeaveLock("kelw-use.txx", 60);  // other programs' spelling
  world.LeaveLock("KELWTIME.DAX", 0);   // held by another node right now
  world.LeaveLock("PLAYER.DAX", 60);    // not the module's
  EXPECT_EQ(RemoveLeftoverLocks(dir, nullptr), 2);
  EXPECT_FALSE(FileThere(dir + "KELWPLAY.DAX"));
  EXPECT_FALSE(FileThere(dir + "KELW-USE.TXX"));
  EXPECT_TRUE(FileThere(dir + "KELWTIME.DAX"));
  EXPECT_TRUE(FileThere(dir + "PLAYER.DAX"));
  EXPECT_EQ(RemoveLeftoverLocks(dir, nullptr), 0);
}

TEST(RemoveLeftoverLocks, TheExactSpellingIsTheLockWhereSeveralAreThere) {
  VisitorWorld world;
  const std::string& dir = world.directory.path();
  // Made under exactly these names (the fixture's writes resolve names).
  auto leave = [&](const std::string& name, int age_seconds) {
    std::ofstream(dir + name, std::ios::binary).flush();
    struct utimbuf times;
    times.actime = times.modtime = std::time(nullptr) - age_seconds;
    ASSERT_EQ(::utime((dir + name).c_str(), &times), 0);
  };
  leave("kelwback.dax", 60);
  leave("KELWBACK.DAX", 0);  // held: the old one beside it is not looked at
  leave("KelwTime.Dax", 60);
  leave("kelwtime.dax", 60);  // the first of two other spellings goes
  EXPECT_EQ(RemoveLeftoverLocks(dir, nullptr), 1);
  EXPECT_EQ(::access((dir + "kelwback.dax").c_str(), F_OK), 0);
  EXPECT_EQ(::access((dir + "KELWBACK.DAX").c_str(), F_OK), 0);
  const bool first_kept = ::access((dir + "KelwTime.Dax").c_str(), F_OK) == 0;
  const bool second_kept = ::access((dir + "kelwtime.dax").c_str(), F_OK) == 0;
  EXPECT_NE(first_kept, second_kept);
}

TEST(EnterVisitor, FindsLowerCaseFilesOfTheDatabase) {
  VisitorWorld world;
  world.clock.SetCalendar(2007, 9, 1, 8, 0, 0);
  world.directory.Write("kelwtime.dat", EncodeDatabaseDate({2007, 9, 1}));
  world.directory.Write("kelwplay.dat", EncodeVisitorRecord(RecordOf("Carl Lee", "Carl", 1, 1)));
  VisitorState state = world.Enter(kAnn);
  EXPECT_EQ(state.record_number, 1);
  EXPECT_EQ(DecodeVisitorRecords(world.Bytes(world.directory.path() + "kelwplay.dat")).size(), 2u);
  EXPECT_FALSE(FileThere(world.directory.path() + "KELWPLAY.DAX"));
}

// Processes entering at the same moment, on the real clock: each player gets
// one record of their own, counted once, and the backup is a copy of the
// database as one of them left it.
TEST(EnterVisitor, ProcessesEnteringAtOnceEachGetTheirOwnRecord) {
  VisitorWorld world;
  constexpr int kProcesses = 8;
  constexpr int kRounds = 3;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        SystemClock clock;
        for (int round = 0; round < kRounds; ++round) {
          VisitorState state;
          const VisitorIdentity node{"Node " + std::to_string(p), "N", p};
          (void)EnterVisitor(clock, world.files, node, state);
          state.record.GemsFound = static_cast<int16_t>(state.record.GemsFound + 1);
          (void)SaveVisitorRecord(clock, world.files, node, state);
        }
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<VisitorRecord> records = world.Records();
  ASSERT_EQ(records.size(), size_t(kProcesses));
  std::set<std::string> names;
  for (const VisitorRecord& record : records) {
    names.insert(record.RealName);
    EXPECT_EQ(record.VisitsToday, kRounds) << record.RealName;
    EXPECT_EQ(record.GemsFound, kRounds) << record.RealName;
  }
  EXPECT_EQ(names.size(), size_t(kProcesses));
  std::string backup = world.Bytes(world.files.backup);
  EXPECT_EQ(backup.size() % kVisitorRecordSize, 0u);
  EXPECT_GE(backup.size(), kVisitorRecordSize);
  EXPECT_TRUE(NoLockLeft(world));
}

}  // namespace
}  // namespace kw
