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

#include "platform/files.h"
#include "tests/harness/harness.h"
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

}  // namespace
}  // namespace kw
