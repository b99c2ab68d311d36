#include "platform/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "platform/lock.h"
#include "tests/harness/harness.h"

namespace kw {
namespace {

// A fresh temporary directory, removed with its files afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kw-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  void Make(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + name, std::ios::binary) << content;
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    DIR* dir = opendir(dir_.c_str());
    while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
    closedir(dir);
    names.erase(".");
    names.erase("..");
    return names;
  }

  std::string dir_;
};

TEST_F(FilesTest, ResolveDosNameIgnoresCaseAndPrefersTheExactSpelling) {
  Make("player.dat", "lower");
  EXPECT_EQ(ResolveDosName(dir_ + "PLAYER.DAT"), dir_ + "player.dat");
  EXPECT_EQ(ResolveDosName(dir_ + "Player.Dat"), dir_ + "player.dat");
  EXPECT_EQ(ResolveDosName(dir_ + "NEW.DAT"), dir_ + "NEW.DAT");  // created as written
  Make("INFO.1", "upper");
  Make("info.1", "lower");
  EXPECT_EQ(ResolveDosName(dir_ + "INFO.1"), dir_ + "INFO.1");
  EXPECT_EQ(ResolveDosName(dir_ + "info.1"), dir_ + "info.1");
  EXPECT_EQ(ReadWholeFile(dir_ + "PLAYER.DAT"), "lower");
  EXPECT_TRUE(FileThere(dir_ + "PLAYER.DAT"));
  EXPECT_TRUE(FileThere(dir_ + "PLAY*.D?T"));
  EXPECT_FALSE(FileThere(dir_ + "MISSING.*"));
}

TEST_F(FilesTest, WildcardsMatchAsADosDirectorySearchDoes) {
  Make("readme", "");
  Make("Kelwick.Dat", "");
  const struct {
    const char* pattern;
    bool found;
  } cases[] = {{"*.*", true},      {"README.*", true}, {"README", true},  {"READ*", true},
               {"KELW*", false},   {"KELW*.*", true},  {"kelw????.d*", true},
               {"*.TXT", false},   {"README.?", true}, {"?ELWICK.DAT", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FileThere(dir_ + c.pattern), c.found);
  }
}

TEST_F(FilesTest, WriteFileAtomicKeepsTheModeAndTheCase) {
  Make("kelwick4.dat", "old");
  ASSERT_EQ(chmod((dir_ + "kelwick4.dat").c_str(), 0640), 0);
  WriteFileAtomic(dir_ + "KELWICK4.DAT", "new contents");
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwick4.dat"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwick4.dat"), "new contents");
  struct stat info{};
  ASSERT_EQ(stat((dir_ + "kelwick4.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A derived file (written without the flush) is replaced the same way.
  WriteFileAtomic(dir_ + "KELWICK4.DAT", "derived", WhenThere::kReplace, Durability::kDerived);
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwick4.dat"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwick4.dat"), "derived");
  ASSERT_EQ(stat((dir_ + "kelwick4.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  mode_t mask = umask(022);
  WriteFileAtomic(dir_ + "FRESH.TXT", "x");
  umask(mask);
  ASSERT_EQ(stat((dir_ + "FRESH.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(FilesTest, WriteFileAtomicLeavesNoTemporaryOnFailure) {
  ASSERT_EQ(mkdir((dir_ + "TARGET").c_str(), 0755), 0);  // rename over a directory fails
  EXPECT_THROW(WriteFileAtomic(dir_ + "TARGET", "data"), FatalIoError);
  EXPECT_EQ(Entries(), (std::set<std::string>{"TARGET"}));
  EXPECT_THROW(WriteFileAtomic(dir_ + "no/such/dir/FILE", "data"), FatalIoError);
}

TEST_F(FilesTest, WriteFileAtomicToKeepWritesOnlyWhereNoFileIs) {
  Make("kelwback.dat", "old backup");
  EXPECT_FALSE(WriteFileAtomic(dir_ + "KELWBACK.DAT", "new", WhenThere::kKeep));
  EXPECT_TRUE(WriteFileAtomic(dir_ + "KELWPLAY.DAT", "records", WhenThere::kKeep));
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwback.dat", "KELWPLAY.DAT"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwback.dat"), "old backup");
  EXPECT_EQ(ReadWholeFile(dir_ + "KELWPLAY.DAT"), "records");
}

TEST_F(FilesTest, WriteFileAtomicOfNothingMakesOrEmptiesTheFile) {
  EXPECT_TRUE(WriteFileAtomic(dir_ + "KELWPLAY.DAT", ""));
  EXPECT_FALSE(WriteFileAtomic(dir_ + "kelwplay.dat", "", WhenThere::kKeep));
  Make("kelwtime.dat", "old date");
  ASSERT_EQ(chmod((dir_ + "kelwtime.dat").c_str(), 0640), 0);
  EXPECT_TRUE(WriteFileAtomic(dir_ + "KELWTIME.DAT", ""));
  EXPECT_EQ(Entries(), (std::set<std::string>{"KELWPLAY.DAT", "kelwtime.dat"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "KELWPLAY.DAT"), "");
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwtime.dat"), "");
  struct stat info{};
  ASSERT_EQ(stat((dir_ + "kelwtime.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_THROW(WriteFileAtomic(dir_ + "no/such/dir/FILE", ""), FatalIoError);
}

TEST(SplitLines, LongLinesBinaryAndLineEnds) {
  std::string long_line(300, 'a');
  auto lines = SplitLines(long_line + "\r\nsecond\nthird\rlast");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(lines[2], "third");
  EXPECT_EQ(lines[3], "last");

  std::string binary("\x00\xFF\x1A\x01", 4);
  lines = SplitLines(binary + "\n\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], binary);
  EXPECT_EQ(lines[1], "");
  EXPECT_TRUE(SplitLines("").empty());
}

TEST_F(FilesTest, ReadWholeFileTellsAMissingFileFromAnUnreadableOne) {
  EXPECT_EQ(ReadWholeFile(dir_ + "MISSING.DAT"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir_ + "NOWHERE/MISSING.DAT"), std::nullopt);
  ASSERT_EQ(mkdir((dir_ + "FOLDER.DAT").c_str(), 0755), 0);
  EXPECT_EQ(ReadWholeFile(dir_ + "FOLDER.DAT"), std::nullopt);
  // There but not to be opened: never taken for an empty file.
  ASSERT_TRUE(MakeUnopenableEntry(dir_ + "KELWPLAY.DAT"));
  try {
    ReadWholeFile(dir_ + "KELWPLAY.DAT");
    ADD_FAILURE() << "no error";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(error.operation(), "open");
    EXPECT_EQ(error.path(), dir_ + "KELWPLAY.DAT");
    EXPECT_FALSE(error.reason().empty());
  }
}

TEST_F(FilesTest, ReadLeadingLinesTellsAMissingFileFromAnUnreadableOne) {
  EXPECT_EQ(ReadLeadingLines(dir_ + "MISSING.TXT", 3), std::nullopt);
  ASSERT_EQ(mkdir((dir_ + "FOLDER.TXT").c_str(), 0755), 0);
  EXPECT_EQ(ReadLeadingLines(dir_ + "FOLDER.TXT", 3), std::nullopt);
  Make("info.1", "one\r\ntwo\rthree\nfour");
  EXPECT_EQ(ReadLeadingLines(dir_ + "INFO.1", 3), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(ReadLeadingLines(dir_ + "INFO.1", 9),
            (std::vector<std::string>{"one", "two", "three", "four"}));
  ASSERT_TRUE(MakeUnopenableEntry(dir_ + "MARRAGE.DAT"));
  try {
    ReadLeadingLines(dir_ + "MARRAGE.DAT", 1);
    ADD_FAILURE() << "no error";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(error.operation(), "open");
    EXPECT_EQ(error.path(), dir_ + "MARRAGE.DAT");
  }
}

TEST_F(FilesTest, LineSplitterJoinsACrLfFedInTwoPieces) {
  LineSplitter splitter(4);
  splitter.Feed("first\r");
  EXPECT_EQ(splitter.ended_lines(), 1u);
  splitter.Feed("\nsecond\r");
  splitter.Feed("\r");
  EXPECT_EQ(std::move(splitter).Finish(), (std::vector<std::string>{"firs", "seco", ""}));
}

TEST_F(FilesTest, ReadRecordOfAShortFileNamesRecordFileAndReason) {
  Make("PLAYER.DAT", std::string(10, 'x'));
  try {
    ReadRecord(dir_ + "player.dat", 7, 236);
    FAIL() << "a record beyond the end was read";
  } catch (const FatalIoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "I/O error: cannot read record 7 of " + dir_ + "PLAYER.DAT: end of file");
  }
  EXPECT_THROW(ReadRecord(dir_ + "MISSING.DAT", 0, 10), FatalIoError);
  VirtualClock clock;
  HeldLock lock = LockFile(dir_ + "PLAYER.DAT", clock);
  WriteRecord(lock, dir_ + "PLAYER.DAT", 1, std::string(10, 'y'));
  EXPECT_EQ(ReadRecord(dir_ + "PLAYER.DAT", 1, 10), std::string(10, 'y'));
  EXPECT_EQ(FileSize(dir_ + "player.dat"), 20);
}

TEST_F(FilesTest, RecordWritesGoToTheFileThereAndMakeANewOneAsWritten) {
  Make("kelwplay.dat", std::string(10, 'x'));
  VirtualClock clock;
  for (const auto& [name, record, bytes] : {std::tuple{"KELWPLAY.DAT", 1, std::string(10, 'y')},
                                           std::tuple{"NEW.DAT", 0, std::string("abc")}}) {
    HeldLock lock = LockFile(dir_ + name, clock);
    WriteRecord(lock, dir_ + name, record, bytes);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwplay.dat", "NEW.DAT"}));
  EXPECT_EQ(FileSize(dir_ + "KELWPLAY.DAT"), 20);
  EXPECT_TRUE(RegularFileThere(dir_ + "Kelwplay.Dat"));
  EXPECT_EQ(ReadWholeFile(dir_ + "new.dat"), "abc");
}

// A staged copy leaves nothing beside its file: put in place and flushed
// (the old file's spelling and mode kept), or dropped unput (the old file
// untouched).
TEST_F(FilesTest, StagedCopyIsPutInPlaceOrDroppedWithoutALeftover) {
  Make("kelwback.dat", "old backup");
  ASSERT_EQ(chmod((dir_ + "kelwback.dat").c_str(), 0640), 0);
  VirtualClock clock;
  {
    StagedFile dropped(dir_ + "KELWBACK.DAT", "never in place");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwback.dat"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwback.dat"), "old backup");
  StagedFile staged(dir_ + "KELWBACK.DAT", "new backup");
  HeldLock lock = LockFile(dir_ + "KELWBACK.DAT", clock);
  staged.PutInPlace(lock, lock);
  UnlockFile(lock);
  staged.Flush();
  EXPECT_EQ(Entries(), (std::set<std::string>{"kelwback.dat"}));
  EXPECT_EQ(ReadWholeFile(dir_ + "kelwback.dat"), "new backup");
  struct stat info{};
  ASSERT_EQ(stat((dir_ + "kelwback.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, ReadWholeFileReadsFilesOfEverySizeAroundItsPieces) {
  for (size_t size : {0, 1, 65535, 65536, 65537, 140000}) {
    SCOPED_TRACE(size);
    std::string content(size, 'a');
    for (size_t i = 0; i < size; i += 997) content[i] = static_cast<char>('b' + i % 20);
    Make("BIG.DAT", content);
    EXPECT_EQ(ReadWholeFile(dir_ + "big.dat"), content);
  }
}

// Each operation on a file the programs write, met with an entry that is not
// a regular file under the name asked for (spelled otherwise, so the name is
// resolved ignoring case): refused with its reason before anything is
// written, the link's target untouched and a dangling link's never made.
TEST_F(FilesTest, WritesAndReadsOfWrittenFilesRefuseLinksAndOtherEntries) {
  VirtualClock clock;
  using Operation = std::function<void(const std::string&)>;
  const std::pair<const char*, Operation> operations[] = {
      {"ReadWholeFile", [](const std::string& path) { ReadWholeFile(path); }},
      {"ReadLeadingLines", [](const std::string& path) { ReadLeadingLines(path, 1); }},
      {"ReadRecord", [](const std::string& path) { ReadRecord(path, 0, 4); }},
      {"ReadRecords", [](const std::string& path) { ReadRecords(path, 0, 2, 4); }},
      {"FileSize", [](const std::string& path) { FileSize(path); }},
      {"RequireWritable", [](const std::string& path) { RequireWritable(path); }},
      {"WriteFileAtomic", [](const std::string& path) { WriteFileAtomic(path, "new"); }},
      {"WriteFileAtomic of nothing", [](const std::string& path) { WriteFileAtomic(path, ""); }},
      {"WriteFileAtomic where none is",
       [](const std::string& path) { WriteFileAtomic(path, "new", WhenThere::kKeep); }},
      {"StagedFile", [](const std::string& path) { StagedFile staged(path, "new"); }},
      {"WriteRecord",
       [&clock](const std::string& path) {
         HeldLock lock = LockFile(path, clock);
         WriteRecord(lock, path, 0, "new");
       }},
      {"AppendToFile",
       [&clock](const std::string& path) {
         HeldLock lock = LockFile(path, clock);
         AppendToFile(lock, path, "new");
       }},
      {"RotateFile",
       [&clock](const std::string& path) {
         HeldLock lock = LockFile(path, clock);
         RotateFile(lock, path, path + ".1");
       }},
  };
  struct Entry {
    const char* name;
    std::function<void(const std::string& entry, const std::string& target)> make;
    const char* reason;
  };
  const Entry entries[] = {
      {"link to a file",
       [this](const std::string& entry, const std::string& target) {
         Make("target", "precious");
         ASSERT_EQ(::symlink(target.c_str(), entry.c_str()), 0);
       },
       "is a symbolic link"},
      {"dangling link",
       [](const std::string& entry, const std::string& target) {
         ASSERT_EQ(::symlink(target.c_str(), entry.c_str()), 0);
       },
       "is a symbolic link"},
      {"FIFO", [](const std::string& entry, const std::string&) {
         ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
       },
       "is a FIFO"},
  };
  for (const Entry& entry : entries) {
    for (const auto& [operation_name, operation] : operations) {
      SCOPED_TRACE(std::string(entry.name) + ", " + operation_name);
      const std::string entry_path = dir_ + "kelwplay.dat", target = dir_ + "target";
      ::unlink(entry_path.c_str());
      ::unlink(target.c_str());
      entry.make(entry_path, target);
      const std::optional<std::string> before = ReadWholeFile(target);
      try {
        operation(dir_ + "KELWPLAY.DAT");
        ADD_FAILURE() << "not refused";
      } catch (const NotRegularFileError& error) {
        EXPECT_EQ(error.path(), entry_path);
        EXPECT_EQ(error.reason(), entry.reason);
      }
      EXPECT_EQ(ReadWholeFile(target), before);
      struct stat info{};
      ASSERT_EQ(::lstat(entry_path.c_str(), &info), 0);
      EXPECT_EQ(S_ISLNK(info.st_mode), std::string(entry.name) != "FIFO");
      EXPECT_FALSE(FileThere(dir_ + "*.DAX"));
    }
  }
}

// A rotation keeps the file's content under the rotated name, in place of
// what stood there: a link there is removed, its target left alone.
TEST_F(FilesTest, RotateFileReplacesALinkAtTheRotatedNameWithoutFollowingIt) {
  VirtualClock clock;
  Make("precious", "keep me");
  Make("KELWVLOG.TXT", "old lines\n");
  ASSERT_EQ(::symlink((dir_ + "precious").c_str(), (dir_ + "KELWVLOG.TXT.1").c_str()), 0);
  HeldLock lock = LockFile(dir_ + "KELWVLOG.TXT", clock);
  RotateFile(lock, dir_ + "KELWVLOG.TXT", dir_ + "KELWVLOG.TXT.1");
  UnlockFile(lock);
  EXPECT_EQ(ReadWholeFile(dir_ + "precious"), "keep me");
  EXPECT_EQ(ReadWholeFile(dir_ + "KELWVLOG.TXT.1"), "old lines\n");
  EXPECT_EQ(ReadWholeFile(dir_ + "KELWVLOG.TXT"), "");
}

// Files only read may be links the board keeps elsewhere; so may every
// directory on the way to any file.
TEST_F(FilesTest, ReadsThatFollowLinksAndLinkedDirectoriesStillWork) {
  Make("door32.sys", "line 1\r\nline 2\r\n");
  ASSERT_EQ(::symlink((dir_ + "door32.sys").c_str(), (dir_ + "info.1").c_str()), 0);
  EXPECT_EQ(ReadWholeFile(dir_ + "INFO.1", Links::kFollow), "line 1\r\nline 2\r\n");
  EXPECT_EQ(ReadLeadingLines(dir_ + "INFO.1", 1, Links::kFollow),
            (std::vector<std::string>{"line 1"}));
  ASSERT_EQ(::mkdir((dir_ + "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir_ + "real").c_str(), (dir_ + "linked").c_str()), 0);
  VirtualClock clock;
  const std::string through = dir_ + "linked/KELWPLAY.DAT";
  WriteFileAtomic(through, "abcd");
  {
    HeldLock lock = LockFile(through, clock);
    WriteRecord(lock, through, 1, "efgh");
    AppendToFile(lock, through, "ijkl");
  }
  EXPECT_EQ(ReadRecord(through, 2, 4), "ijkl");
  EXPECT_EQ(ReadWholeFile(dir_ + "real/kelwplay.dat"), "abcdefghijkl");
}

// A lock is made by an exclusive creation, which fails on a link of the
// lock's name: a link planted there is waited out as a stale lock, never
// written through.
TEST_F(FilesTest, ALinkAtALocksNameIsNeverCreatedThrough) {
  ASSERT_EQ(::symlink((dir_ + "made").c_str(), (dir_ + "KELWPLAY.DAX").c_str()), 0);
  VirtualClock clock;
  HeldLock lock = LockFile(dir_ + "KELWPLAY.DAT", clock);
  EXPECT_FALSE(FileThere(dir_ + "made"));
  struct stat info{};
  ASSERT_EQ(::lstat((dir_ + "KELWPLAY.DAX").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  UnlockFile(lock);
}

}  // namespace
}  // namespace kw
