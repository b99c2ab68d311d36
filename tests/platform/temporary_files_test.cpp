// The clean-up of temporary files that a process killed in the middle of a
// whole-file rewrite left behind.
#include "platform/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/files.h"
#include "platform/lock.h"
#include "tests/harness/harness.h"
#include "tests/harness/skewed_clocks.h"
#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr int64_t kStaleMs = 3021;

TEST(TemporaryFiles, NamesReadBackAsTheirWriter) {
  std::string name = FileNameOf(TemporaryNameFor("/data/KELWBACK.DAT", 4711, 123456789));
  EXPECT_EQ(name, ".KELWBACK.DAT.4711.456789.tmp");
  EXPECT_EQ(WriterOfTemporary(name), 4711);
  EXPECT_EQ(WriterOfTemporary(".INFO.1.99.0.tmp"), 99);
  for (const char* other : {"KELWBACK.DAT", ".KELWBACK.DAT.tmp", "KELWBACK.DAT.4711.1.tmp",
                            "..4711.1.tmp", ".KELWBACK.DAT.4711.tmp", ".KELWBACK.DAT.x4711.1.tmp",
                            ".KELWBACK.DAT.4711.1234567.tmp", ".KELWBACK.DAT.0.1.tmp",
                            ".KELWBACK.DAT.99999999999.1.tmp", ".KELWBACK.DAT.4711.1.TMP",
                            ".KELWBACK.DAT.4711.1.tmp~", "KELWPLAY.DAT.4711.old"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(WriterOfTemporary(other), std::nullopt);
  }
}

TEST(TemporaryFiles, RemovesOnlyLeftoversOfOurOwnNaming) {
  TemporaryDirectory dir;
  pid_t gone = GoneProcessId();
  ASSERT_GT(gone, 0);
  pid_t running = ::getpid();
  auto temporary = [&](const std::string& target, pid_t pid) {
    return FileNameOf(dir.Write(FileNameOf(TemporaryNameFor(dir.path() + target, pid, 7)), "half"));
  };
  std::string dead_backup = temporary("KELWBACK.DAT", gone);
  std::string dead_report = temporary("KELW-USE.TXT", gone);
  std::string live_backup = temporary("KELWPLAY.DAT", running);
  std::string old_live = temporary("INFO.1", running);
  struct utimbuf long_ago{};
  long_ago.actime = long_ago.modtime = std::time(nullptr) - 60;
  ::utime((dir.path() + old_live).c_str(), &long_ago);
  // Names that only look alike, and a directory of our naming: never touched.
  const std::string kept[] = {"KELWBACK.DAT", ".KELWBACK.DAT.tmp",
                              "KELWBACK.DAT." + std::to_string(gone) + ".7.tmp",
                              ".KELWBACK.DAT." + std::to_string(gone) + ".7.tmp.keep"};
  for (const std::string& name : kept) dir.Write(name, "other");
  std::string dead_directory = ".PLAYER.DAT." + std::to_string(gone) + ".3.tmp";
  std::filesystem::create_directory(dir.path() + dead_directory);

  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), NowMs(), kStaleMs), 3);

  auto there = [&](const std::string& name) { return std::filesystem::exists(dir.path() + name); };
  EXPECT_FALSE(there(dead_backup));
  EXPECT_FALSE(there(dead_report));
  EXPECT_FALSE(there(old_live));  // its process id now belongs to another process
  EXPECT_TRUE(there(live_backup));  // a rewrite under way
  for (const std::string& name : kept) EXPECT_TRUE(there(name)) << name;
  EXPECT_TRUE(there(dead_directory));
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), NowMs(), kStaleMs), 0);
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path() + "missing/", NowMs(), kStaleMs), 0);
}

// The lock layer's leftovers: a lock moved aside to be checked and deleted,
// and the claim of a take-over, when their maker was killed in that moment.
TEST(TemporaryFiles, RemovesTheLockLayersLeftovers) {
  TemporaryDirectory dir;
  pid_t gone = GoneProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead_aside = "KELWPLAY.DAX." + std::to_string(gone) + ".old";
  const std::string live_aside = "KELWPLAY.DAX." + std::to_string(::getpid()) + ".old";
  const std::string claim = ".KELWTIME.DAX.take";
  for (const std::string& name : {dead_aside, live_aside, claim, std::string("KELWPLAY.DAX.old"),
                                  std::string(".take")})
    dir.Write(name, "");
  auto there = [&](const std::string& name) { return std::filesystem::exists(dir.path() + name); };

  // A claim in use is seconds old at most; a live node's lock moved aside is
  // about to go.
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), NowMs(), kStaleMs), 1);
  EXPECT_FALSE(there(dead_aside));
  EXPECT_TRUE(there(live_aside));
  EXPECT_TRUE(there(claim));
  // A minute on, the claim is a leftover (its age is when it was made).
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), NowMs() + 60000, kStaleMs), 2);
  EXPECT_FALSE(there(claim));
  EXPECT_TRUE(there("KELWPLAY.DAX.old"));  // names that only look alike
  EXPECT_TRUE(there(".take"));
}

// The maker as the names record it: process id and host, or the bare
// process id of an older run's naming. A host may hold dots and digits.
TEST(TemporaryFiles, NamesWithAHostReadBackAsTheirMaker) {
  const FileMaker elsewhere{4711, "node2.board.example"};
  EXPECT_EQ(FileNameOf(TemporaryNameFor("/data/KELWBACK.DAT", elsewhere, 1234567)),
            ".KELWBACK.DAT.4711@node2.board.example.234567.tmp");
  EXPECT_EQ(FileNameOf(LockAsideNameFor("/data/KELWPLAY.DAX", elsewhere)),
            "KELWPLAY.DAX.4711@node2.board.example.old");
  const FileMaker here = ThisProcess();
  EXPECT_EQ(here.pid, ::getpid());
  EXPECT_EQ(here.host, HostTag());
  EXPECT_EQ(HostTag().find_first_of("/@ \t"), std::string::npos);
  EXPECT_FALSE(HostTag().empty());

  struct Case {
    const char* name;
    std::optional<FileMaker> temporary, aside;
  };
  const Case cases[] = {
      {".PLAYER.DAT.12@b.3.tmp", FileMaker{12, "b"}, std::nullopt},
      {".clock.99@10.0.0.5.0.tmp", FileMaker{99, "10.0.0.5"}, std::nullopt},
      {".INFO.1.99.0.tmp", FileMaker{99, ""}, std::nullopt},
      {"KELWPLAY.DAX.12@node-2.old", std::nullopt, FileMaker{12, "node-2"}},
      {"KELWPLAY.DAX.12.old", std::nullopt, FileMaker{12, ""}},
      // No host after the mark, no process id or name before it.
      {".PLAYER.DAT.12@.3.tmp", std::nullopt, std::nullopt},
      {".PLAYER.DAT.@b.3.tmp", std::nullopt, std::nullopt},
      {".PLAYER.DAT@b.3.tmp", std::nullopt, std::nullopt},
      {".12@b.3.tmp", std::nullopt, std::nullopt},
      {".PLAYER.DAT.0@b.3.tmp", std::nullopt, std::nullopt},
      {"KELWPLAY.DAX.12@.old", std::nullopt, std::nullopt},
      {"KELWPLAY.DAX@b.old", std::nullopt, std::nullopt},
      {"12@b.old", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakerOfTemporary(c.name), c.temporary);
    EXPECT_EQ(MakerOfLockAside(c.name), c.aside);
  }
  EXPECT_EQ(MakerOfTemporary(FileNameOf(TemporaryNameFor("/d/KELWTIME.DAT", here, 5))), here);
  EXPECT_EQ(MakerOfLockAside(FileNameOf(LockAsideNameFor("/d/KELWTIME.DAX", here))), here);
}

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

class LeftoversOfSeveralMachinesTest : public ::testing::TestWithParam<int64_t> {
 protected:
  TemporaryDirectory dir;
  SkewedClocks clocks;
  void SetUp() override { clocks.node_offset_ms = GetParam(); }
};

// Files of another machine whose process ids are alive (our own) or dead
// here, of this machine, and of an older run's naming without a host, each
// as a temporary file and as a lock moved aside; and a take-over claim. Just
// made, whichever way this node's clock is off, only this machine's files of
// a dead process go; once the file system's clock has moved past the stale
// limit, every one of them does.
TEST_P(LeftoversOfSeveralMachinesTest, AnotherMachinesFilesGoByTheirAgeOnTheFileSystemsClock) {
  const pid_t gone = GoneProcessId();
  ASSERT_GT(gone, 0);
  const pid_t alive = ::getpid();
  const std::string other_host = HostTag() + ".elsewhere";
  struct Case {
    const char* what;
    FileMaker maker;
    bool kept_while_young;
  };
  const Case cases[] = {
      {"another machine's, a pid alive here", {alive, other_host}, true},
      {"another machine's, a pid dead here", {gone, other_host}, true},
      {"this machine's, its process alive", {alive, HostTag()}, true},
      {"this machine's, its process gone", {gone, HostTag()}, false},
      {"an older run's naming, its process alive", {alive, ""}, true},
      {"an older run's naming, its process gone", {gone, ""}, false},
  };
  std::set<std::string> young_survivors;
  int planted = 0;
  for (const Case& c : cases) {
    for (const std::string& path :
         {TemporaryNameFor(dir.path() + "KELWPLAY.DAT", c.maker, 7),
          LockAsideNameFor(dir.path() + "KELWPLAY.DAX", c.maker)}) {
      SCOPED_TRACE(c.what);
      dir.Write(FileNameOf(path), "");
      ++planted;
      // A lock moved aside keeps the lock's time, old for a lock taken over.
      if (path.ends_with(".old")) {
        struct utimbuf long_ago{};
        long_ago.actime = long_ago.modtime = std::time(nullptr) - 60;
        ASSERT_EQ(::utime(path.c_str(), &long_ago), 0);
      }
      if (c.kept_while_young) young_survivors.insert(FileNameOf(path));
    }
  }
  dir.Write(".KELWTIME.DAX.take", "");
  young_survivors.insert(".KELWTIME.DAX.take");
  const int young_removed = planted + 1 - static_cast<int>(young_survivors.size());

  constexpr int64_t kStaleMs = kStaleLockMs;
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleMs), young_removed);
  EXPECT_EQ(FilesIn(dir.path()), young_survivors);
  clocks.file_system_later_ms = kStaleMs - 500;
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleMs), 0);
  EXPECT_EQ(FilesIn(dir.path()), young_survivors);
  clocks.file_system_later_ms = kStaleMs + 500;
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleMs),
            static_cast<int>(young_survivors.size()));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(NodeAheadAndBehind, LeftoversOfSeveralMachinesTest,
                         ::testing::Values(10000, -10000), [](const auto& info) {
                           return std::string(info.param > 0 ? "Ahead" : "Behind");
                         });

// The file system's time costs a probe file only where an age is judged:
// none for a directory without leftovers or with only dead processes'
// files of this machine, one for a sweep however many ages it judges. Where
// no probe can be made, this node's clock judges.
TEST(TemporaryFiles, TheFileSystemsTimeIsReadOnceAndOnlyWhereAnAgeIsJudged) {
  TemporaryDirectory dir;
  SkewedClocks clocks;
  const pid_t gone = GoneProcessId();
  ASSERT_GT(gone, 0);
  dir.Write("KELWPLAY.DAT", "data");
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleLockMs), 0);
  dir.Write(FileNameOf(TemporaryNameFor(dir.path() + "PLAYER.DAT", {gone, HostTag()}, 1)), "");
  dir.Write(FileNameOf(LockAsideNameFor(dir.path() + "PLAYER.DAX", {gone, HostTag()})), "");
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleLockMs), 2);
  EXPECT_EQ(clocks.probes, 0);

  const std::string other_host = HostTag() + ".elsewhere";
  for (uint32_t n = 0; n < 3; ++n)
    dir.Write(FileNameOf(TemporaryNameFor(dir.path() + "PLAYER.DAT", {gone, other_host}, n)), "");
  dir.Write(".PLAYER.DAX.take", "");
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleLockMs), 0);
  EXPECT_EQ(clocks.probes, 1);

  clocks.probe_possible = false;
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleLockMs), 0);
  clocks.node_offset_ms = kStaleLockMs + 1000;
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), clocks, kStaleLockMs), 4);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"KELWPLAY.DAT"});
}

}  // namespace
}  // namespace kw
