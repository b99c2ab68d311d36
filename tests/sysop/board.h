// (Header only: the test programs glob only their *_test.cpp files.)
//
// A board for the sysop commands run without a terminal: a game directory
// holding the game's program and players, a module directory holding this
// program, each command run in-process on virtual time with what it printed
// and reported kept, and a picture of every file of both directories to
// show that a command changed nothing. RunProcess runs a real program the
// same way, without a terminal, as this user or another.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/harness/child_process.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {

// What a command run without a terminal left behind.
struct CommandRun {
  int exit_code = -1;
  std::vector<std::string> printed;   // standard output, a line each
  std::vector<std::string> reported;  // standard error, a line each
  int64_t slept_ms = 0;
};

inline CommandRun RunDetached(const std::vector<std::string>& words, const std::string& run_dir) {
  ProgramUnderTest program(words, TerminalMode::kDetached, run_dir);
  CommandRun run;
  run.exit_code = program.Start();
  run.printed = program.terminal.printed_lines();
  run.reported = program.terminal.sysop_reports();
  run.slept_ms = program.clock.slept_ms();
  return run;
}

// Every entry of the directories: its bytes, and what a rewrite would change
// (inode, modification time, mode, owner and group).
using FilePictures =
    std::map<std::string, std::tuple<std::string, ino_t, int64_t, mode_t, uid_t, gid_t>>;

inline FilePictures PictureOf(const std::vector<std::string>& directories) {
  FilePictures pictures;
  for (const std::string& directory : directories) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string path = entry.path().string();
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) continue;
      pictures[path] = {S_ISREG(info.st_mode) ? ReadBytes(path) : "",
                        info.st_ino,
                        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                        info.st_mode,
                        info.st_uid,
                        info.st_gid};
    }
  }
  return pictures;
}

struct Finished {
  int exit_code = -1;
  std::string out, err;
};

// Who a process runs as: this test's user, or another one given by its ids.
struct RunAsUser {
  bool other = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Runs `program` with `args` in `directory`, with this process's
// environment, standard input open and never written to, its two outputs
// kept.
inline Finished RunProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& directory, RunAsUser user = {}) {
  ChildLaunch launch{program, args, directory, EnvironmentWith()};
  if (user.other)
    launch.in_child = [user] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
        ::_exit(125);
    };
  const ChildEnd end = FinishChild(StartChild(launch));
  return {end.exit_code, end.output, end.errors};
}

inline constexpr size_t kPlayerRecordBytes = 236;

class Board {
 public:
  Board() {
    game.Write("LORD.EXE", "the game");
    game.Write("PLAYER.DAT", std::string(2 * kPlayerRecordBytes, '\0'));
    const std::string program = module.Write("kelwick", "this program");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_read |
                                              std::filesystem::perms::others_exec);
  }

  const std::string& game_dir() const { return game.path(); }
  const std::string& module_dir() const { return module.path(); }
  std::string program_path() const { return module.path() + "kelwick"; }

  // The options of an INSTALL that gives every answer.
  std::vector<std::string> InstallWords() const {
    return {"INSTALL", "--game", game_dir(),  "--module",     module_dir(), "--sysop",
            "Jane Sysop", "--sysop-name", "jane", "--board", "My Board",  "--visits", "3"};
  }
  CommandRun Install() const { return Run(InstallWords()); }
  CommandRun Run(const std::vector<std::string>& words) const {
    return RunDetached(words, module_dir());
  }
  FilePictures Picture() const { return PictureOf({game_dir(), module_dir()}); }

  TemporaryDirectory game;
  TemporaryDirectory module;
};

}  // namespace kw
