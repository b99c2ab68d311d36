// CHECK on a board INSTALL has just set up, run in-process without a
// terminal: healthy as installed, and each fault planted in it found once,
// at its level and with its fix, every file left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/sysop/board.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// Gives the file a modification time `seconds` ago on the wall clock.
void MakeOld(const std::string& path, int seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string Settings(const Board& board, const std::string& visits,
                     const std::string& game_dir = "", const std::string& module_dir = "") {
  return CrLfLines({game_dir.empty() ? board.game_dir() : game_dir,
                    module_dir.empty() ? board.module_dir() : module_dir, "JANE SYSOP", "JANE",
                    "MY BOARD", visits});
}

std::vector<std::string> Findings(const CommandRun& run) {
  std::vector<std::string> findings;
  for (const std::string& line : run.printed)
    if (!line.starts_with("ok ")) findings.push_back(line);
  return findings;
}

TEST(Check, ABoardJustInstalledIsHealthy) {
  Board board;
  ASSERT_EQ(board.Install().exit_code, 0);
  const FilePictures before = board.Picture();
  const CommandRun check = board.Run({"CHECK"});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(Findings(check), std::vector<std::string>{});
  EXPECT_EQ(check.reported, std::vector<std::string>{});
  EXPECT_EQ(board.Picture(), before);
  // It read each of the files it speaks for.
  for (const std::string& path :
       {board.module_dir() + "KELWICK4.DAT", board.game_dir() + "3RDPARTY.DAT",
        board.game_dir() + "PLAYER.DAT", board.game_dir() + "LOGNOW.TXT",
        board.module_dir() + "KELWPLAY.DAT"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(std::count_if(check.printed.begin(), check.printed.end(),
                            [&](const std::string& line) {
                              return line.starts_with("ok      " + path + ": ");
                            }),
              1);
  }
}

// What a node at work leaves for a moment is no fault: a lock it holds, a
// rewrite's temporary file of a process that runs. CHECK neither waits for
// the lock nor takes it over.
TEST(Check, ALockHeldAndARewriteUnderWayAreNoFault) {
  Board board;
  ASSERT_EQ(board.Install().exit_code, 0);
  board.module.Write("KELWICK4.DAX", "");
  board.game.Write("3RDPARTY.DAX", "");
  board.module.Write(".KELWPLAY.DAT." + std::to_string(::getpid()) + ".1.tmp", "half");
  // Another machine's rewrite: its process id says nothing here, even one
  // that no process of this machine has.
  board.module.Write(".KELWBACK.DAT." + std::to_string(GoneProcessId()) + "@other-machine.1.tmp",
                     "half");
  const FilePictures before = board.Picture();
  const CommandRun check = board.Run({"CHECK"});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(Findings(check), std::vector<std::string>{});
  EXPECT_EQ(check.slept_ms, 0);
  EXPECT_EQ(board.Picture(), before);
  int at_work = 0;
  for (const std::string& line : check.printed)
    at_work += line.find("right now") != std::string::npos;
  EXPECT_EQ(at_work, 4);
}

TEST(Check, FindsEachPlantedFaultOnceAndChangesNothing) {
  struct Fault {
    const char* name;
    std::function<void(Board&)> plant;
    const char* level;  // "warning" or "error"
    // The thing the finding names, in the game or the module directory.
    enum class In { kGame, kModule } in;
    const char* thing;
    const char* what;  // a part of what it says
  };
  using In = Fault::In;
  const int gone = GoneProcessId();
  const std::string gone_pid = std::to_string(gone);
  const Fault faults[] = {
      {"the settings missing", [](Board& b) { fs::remove(b.module_dir() + "KELWICK4.DAT"); },
       "error", In::kModule, "KELWICK4.DAT", "settings are missing"},
      {"the settings unreadable",
       [](Board& b) {
         fs::remove(b.module_dir() + "KELWICK4.DAT");
         ASSERT_TRUE(MakeUnopenableEntry(b.module_dir() + "KELWICK4.DAT"));
       },
       "error", In::kModule, "KELWICK4.DAT", "I/O error: cannot"},
      {"no visits allowed",
       [](Board& b) { b.module.Write("KELWICK4.DAT", Settings(b, "0")); }, "error", In::kModule,
       "KELWICK4.DAT", "0 visits a day"},
      {"a visit limit beyond 5",
       [](Board& b) { b.module.Write("KELWICK4.DAT", Settings(b, "7")); }, "warning",
       In::kModule, "KELWICK4.DAT", "7 visits a day, beyond 0 to 5"},
      {"the settings name another module directory",
       [](Board& b) { b.module.Write("KELWICK4.DAT", Settings(b, "3", "", "/old/igm/")); },
       "warning", In::kModule, "KELWICK4.DAT", "names the module directory /old/igm/"},
      {"the game directory gone",
       [](Board& b) {
         b.module.Write("KELWICK4.DAT", Settings(b, "3", b.game_dir() + "gone/"));
       },
       "error", In::kGame, "gone/", "game directory not found"},
      {"the game's program gone", [](Board& b) { fs::remove(b.game_dir() + "LORD.EXE"); },
       "warning", In::kGame, "", "holds neither LORD.EXE nor lord"},
      {"the module list missing", [](Board& b) { fs::remove(b.game_dir() + "3RDPARTY.DAT"); },
       "error", In::kGame, "3RDPARTY.DAT", "list of add-on modules is missing"},
      {"the module list naming another copy",
       [](Board& b) {
         b.game.Write("3RDPARTY.DAT", CrLfLines({"/old/igm/kelwick /N* /G/x", "`!Kelwick's"}));
       },
       "error", In::kGame, "3RDPARTY.DAT", "no entry that starts"},
      {"the entry twice",
       [](Board& b) {
         const std::string list = ReadBytes(b.game_dir() + "3RDPARTY.DAT");
         b.game.Write("3RDPARTY.DAT", list + list);
       },
       "warning", In::kGame, "3RDPARTY.DAT", "holds 2 entries"},
      {"the entry starting the module in another game directory",
       [](Board& b) {
         b.game.Write("3RDPARTY.DAT",
                      CrLfLines({b.program_path() + " /N* /G/elsewhere", "`!Kelwick's House"}));
       },
       "warning", In::kGame, "3RDPARTY.DAT", "/G/elsewhere"},
      {"the player file cut short",
       [](Board& b) { b.game.Write("PLAYER.DAT", std::string(300, '\0')); }, "error",
       In::kGame, "PLAYER.DAT", "a record cut short"},
      {"no player file", [](Board& b) { fs::remove(b.game_dir() + "PLAYER.DAT"); }, "warning",
       In::kGame, "PLAYER.DAT", "missing"},
      {"the visitor database cut short",
       [](Board& b) { b.module.Write("KELWPLAY.DAT", std::string(150, 'x')); }, "warning",
       In::kModule, "KELWPLAY.DAT", "1 whole records of 109 bytes and 41 bytes more"},
      {"its backup cut short",
       [](Board& b) { b.module.Write("KELWBACK.DAT", std::string(50, 'x')); }, "warning",
       In::kModule, "KELWBACK.DAT", "a record cut short"},
      {"its date cut short", [](Board& b) { b.module.Write("KELWTIME.DAT", "ab"); }, "warning",
       In::kModule, "KELWTIME.DAT", "cut short to 2 bytes"},
      {"the news missing", [](Board& b) { fs::remove(b.game_dir() + "LOGNOW.TXT"); }, "warning",
       In::kGame, "LOGNOW.TXT", "missing"},
      {"the news a symbolic link",
       [](Board& b) {
         fs::remove(b.game_dir() + "LOGNOW.TXT");
         fs::create_symlink("/etc/hostname", b.game_dir() + "LOGNOW.TXT");
       },
       "error", In::kGame, "LOGNOW.TXT", "is a symbolic link"},
      {"the program not runnable",
       [](Board& b) {
         fs::permissions(b.program_path(), fs::perms::owner_read | fs::perms::owner_write);
       },
       "error", In::kModule, "kelwick", "may not run it"},
      {"a file its directory's group may not read",
       [](Board& b) {
         fs::permissions(b.module_dir(), fs::perms::owner_all | fs::perms::group_all);
         fs::permissions(b.module_dir() + "KELWICK4.DAT",
                         fs::perms::owner_read | fs::perms::owner_write);
       },
       "warning", In::kModule, "KELWICK4.DAT", "mode 0600"},
      {"a leftover lock on the settings",
       [](Board& b) { MakeOld(b.module.Write("KELWICK4.DAX", ""), 3600); }, "warning",
       In::kModule, "KELWICK4.DAX", "lock left 60 minutes ago"},
      {"a leftover lock on the module list",
       [](Board& b) { MakeOld(b.game.Write("3RDPARTY.DAX", ""), 7200); }, "warning", In::kGame,
       "3RDPARTY.DAX", "lock left 2 hours ago"},
      {"a leftover lock of the player file",
       [](Board& b) { MakeOld(b.game.Write("player.dax", ""), 600); }, "warning", In::kGame,
       "player.dax", "lock left 10 minutes ago"},
      {"a rewrite's temporary file of a process that has ended",
       [&gone_pid](Board& b) { b.module.Write(".KELWBACK.DAT." + gone_pid + ".3.tmp", "x"); },
       "warning", In::kModule, "", "which has ended"},
      {"another machine's temporary file left long ago",
       [](Board& b) {
         MakeOld(b.module.Write(".KELWPLAY.DAT." + std::to_string(::getpid()) +
                                    "@other-machine.2.tmp",
                                "x"),
                 600);
       },
       "warning", In::kModule, "", "on other-machine left 10 minutes ago"},
      {"a lock moved aside by a process that has ended",
       [&gone_pid](Board& b) { b.game.Write("PLAYER.DAX." + gone_pid + ".old", ""); }, "warning",
       In::kGame, "", "lock moved aside left by process"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    Board board;
    ASSERT_EQ(board.Install().exit_code, 0);
    fault.plant(board);
    const FilePictures before = board.Picture();
    const CommandRun check = board.Run({"CHECK"});
    EXPECT_EQ(check.exit_code, std::string(fault.level) == "error" ? 2 : 1);
    const std::vector<std::string> findings = Findings(check);
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(check.printed);
    const std::string& finding = findings.front();
    const std::string thing =
        (fault.in == In::kGame ? board.game_dir() : board.module_dir()) + fault.thing;
    EXPECT_TRUE(finding.starts_with(std::string(fault.level) + " ")) << finding;
    EXPECT_NE(finding.find(thing), std::string::npos) << finding;
    EXPECT_NE(finding.find(fault.what), std::string::npos) << finding;
    EXPECT_NE(finding.find(". Fix: "), std::string::npos) << finding;
    EXPECT_EQ(board.Picture(), before);
    EXPECT_EQ(check.slept_ms, 0);
  }
}

// Nodes under several users of one group: a file of another group in the
// group's directory is said, with the chgrp that mends it. (Root makes the
// file another group's; another user may give it a second group of its own.)
TEST(Check, AFileOfAnotherGroupInASharedDirectoryIsAWarning) {
  Board board;
  ASSERT_EQ(board.Install().exit_code, 0);
  const std::string settings = board.module_dir() + "KELWICK4.DAT";
  struct stat directory {};
  ASSERT_EQ(::stat(board.module_dir().c_str(), &directory), 0);
  std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  gid_t other = directory.st_gid;
  if (::geteuid() == 0) {
    other = directory.st_gid == 1 ? 2 : 1;
  } else {
    for (gid_t group : groups)
      if (group != directory.st_gid) other = group;
  }
  if (other == directory.st_gid || ::chown(settings.c_str(), static_cast<uid_t>(-1), other) != 0)
    GTEST_SKIP() << "no second group to give the file";
  fs::permissions(board.module_dir(), fs::perms::owner_all | fs::perms::group_all);
  const FilePictures before = board.Picture();
  const CommandRun check = board.Run({"CHECK"});
  EXPECT_EQ(check.exit_code, 1);
  const std::vector<std::string> findings = Findings(check);
  ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(check.printed);
  EXPECT_TRUE(findings[0].starts_with("warning " + settings + ": belongs to group "));
  EXPECT_NE(findings[0].find("Fix: chgrp "), std::string::npos);
  EXPECT_EQ(board.Picture(), before);
}

// A module installed in the game's own directory: that directory looked
// over once, a leftover of either kind said once.
TEST(Check, AModuleInTheGamesDirectoryIsLookedOverOnce) {
  Board board;
  const std::string dir = board.game_dir();
  fs::copy_file(board.program_path(), dir + "kelwick");
  const std::vector<std::string> install{"INSTALL",      "--game", dir,      "--module",
                                         dir,            "--sysop", "Jane",  "--sysop-name",
                                         "jane",         "--board", "Board", "--visits",
                                         "3"};
  ASSERT_EQ(RunDetached(install, dir).exit_code, 0);
  const CommandRun healthy = RunDetached({"CHECK"}, dir);
  EXPECT_EQ(healthy.exit_code, 0) << ::testing::PrintToString(healthy.printed);
  MakeOld(board.game.Write("PLAYER.DAX", ""), 600);
  MakeOld(board.game.Write("KELWICK4.DAX", ""), 600);
  const CommandRun check = RunDetached({"CHECK"}, dir);
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(Findings(check),
            (std::vector<std::string>{
                "warning " + dir + "KELWICK4.DAX: lock left 10 minutes ago by a program that "
                "stopped: a node that needs it waits about 3 seconds and takes it over. Fix: rm " +
                    dir + "KELWICK4.DAX while no node runs (kelwick REPORT removes the module's "
                    "own)",
                "warning " + dir + "PLAYER.DAX: lock left 10 minutes ago by a program that "
                "stopped: a node that needs it waits about 3 seconds and takes it over. Fix: rm " +
                    dir + "PLAYER.DAX while no node runs (kelwick REPORT removes the module's "
                    "own)"}));
}

// The rights are those of the user CHECK runs as: the real program run as
// an unprivileged user on a board that user owns, each right taken away
// found once. (Only root can run it as another user.)
TEST(Check, JudgesTheRightsOfTheUserItRunsAs) {
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (!nobody) GTEST_SKIP() << "needs root and a user nobody";
  const RunAsUser node_user{true, nobody->pw_uid, nobody->pw_gid};
  struct Fault {
    const char* name;
    std::function<void(Board&)> plant;
    const char* thing;  // in the game or the module directory, "" for none
    bool in_game;
    const char* what;
  };
  const Fault faults[] = {
      {"none", [](Board&) {}, "", false, ""},
      {"a module directory it may not write in",
       [](Board& b) {
         fs::permissions(b.module_dir(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       "", false, "may not make files"},
      {"a player file it may not write",
       [](Board& b) { fs::permissions(b.game_dir() + "PLAYER.DAT", fs::perms::owner_read); },
       "PLAYER.DAT", true, "may not read and write it (mode 0400"},
      {"a news file of another user",
       [](Board& b) { ASSERT_EQ(::chown((b.game_dir() + "LOGNOW.TXT").c_str(), 0, 0), 0); },
       "LOGNOW.TXT", true, "may not read and write it (mode 0644, owner root"},
      {"settings it may not read",
       [](Board& b) { fs::permissions(b.module_dir() + "KELWICK4.DAT", fs::perms::owner_write); },
       "KELWICK4.DAT", false, "I/O error: cannot"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    Board board;
    ASSERT_EQ(board.Install().exit_code, 0);
    fs::remove(board.program_path());
    fs::copy_file(KELWICK_BINARY, board.program_path());
    for (const std::string& dir : {board.game_dir(), board.module_dir()}) {
      ASSERT_EQ(::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      for (const auto& entry : fs::directory_iterator(dir))
        ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fault.plant(board);
    const FilePictures before = board.Picture();
    const Finished check =
        RunProcess(board.program_path(), {"CHECK"}, board.module_dir(), node_user);
    EXPECT_EQ(board.Picture(), before);
    EXPECT_TRUE(check.out.starts_with("ok      user nobody: ")) << check.out;
    std::vector<std::string> findings;
    for (const std::string& line : SplitLines(check.out, std::string::npos))
      if (!line.starts_with("ok ")) findings.push_back(line);
    if (!*fault.what) {
      EXPECT_EQ(check.exit_code, 0) << check.out;
      EXPECT_EQ(findings, std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(check.exit_code, 2) << check.out;
    ASSERT_EQ(findings.size(), 1u) << check.out;
    const std::string thing = (fault.in_game ? board.game_dir() : board.module_dir()) + fault.thing;
    EXPECT_TRUE(findings[0].starts_with("error   " + thing + ": ")) << findings[0];
    EXPECT_NE(findings[0].find(fault.what), std::string::npos) << findings[0];
  }
}

TEST(Check, TakesNoOptions) {
  Board board;
  ASSERT_EQ(board.Install().exit_code, 0);
  const CommandRun check = board.Run({"check", "--fix"});
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_EQ(check.printed, std::vector<std::string>{});
  ASSERT_FALSE(check.reported.empty());
  EXPECT_NE(check.reported[0].find("takes no options"), std::string::npos);
}

}  // namespace
}  // namespace kw
