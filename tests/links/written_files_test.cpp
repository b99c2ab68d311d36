// Every file the programs write, replaced by a symbolic link to a file
// elsewhere (as a node's user could plant one in the shared directories):
// the real run that writes it ends with the I/O error report naming the file,
// and the link's target keeps every byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/files.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Through the version screen, back to town, past the porch, no stats, no
// reports, goodbye.
constexpr const char* kStraightThrough = "\rH\rNN\r";

// A board after one visit: every file of the module and of the game there.
struct Board {
  std::unique_ptr<VisitWorld> world = OnePlayerWorld();
  const std::string& host() const { return world->host_dir(); }
  const std::string& module() const { return world->module_dir(); }

  Board() {
    WriteFileAtomic(host() + "LORD.EXE", "game");
    WriteFileAtomic(module() + "kelwick", "program");
    WriteFileAtomic(host() + "3RDPARTY.DAT",
                    CrLfLines({"/other/door /N*", "`2Other", module() + "kelwick /N* /G/x", "n"}));
    WriteFileAtomic(host() + "LOGNOW.TXT", CrLfLines({"news"}));
    WriteFileAtomic(module() + "KELWEDIT.CFG", "\r\n");
    EXPECT_EQ(Visit().exit_code, 0);
  }

  VisitResult Visit() const {
    VisitOptions options;
    options.keys = kStraightThrough;
    options.random = ThenNothingOnTheWayOut({});
    return RunVisit(*world, options);
  }
};

struct Outcome {
  int exit_code;
  std::string told;  // the reports to the sysop and the last screen, rows unbroken
};

std::string Unwrapped(const LocalScreen& screen) {
  std::string text;
  for (int row = 1; row <= LocalScreen::kRows; ++row) text += screen.RowText(row);
  return text;
}

Outcome Visit(const Board& board) {
  VisitResult visit = board.Visit();
  Outcome outcome{visit.exit_code, ""};
  for (const std::string& report : visit.sysop_reports) outcome.told += report + "\n";
  return outcome;
}

// A sysop command in the module directory, answered by `keys`.
Outcome Command(const Board& board, const std::string& word, const std::string& keys) {
  ProgramUnderTest program({word}, TerminalMode::kAttached, board.module());
  program.terminal.AddKeys(keys);
  Outcome outcome{program.Start(), ""};
  for (const std::string& report : program.terminal.sysop_reports()) outcome.told += report + "\n";
  outcome.told += Unwrapped(program.run().screen);
  return outcome;
}

Outcome Editor(const Board& board) {
  VirtualClock clock;
  ScriptedTerminal terminal(clock, TerminalMode::kAttached);
  terminal.AddKeys("q\r");
  Services services;
  services.clock = &clock;
  services.terminal = &terminal;
  services.current_dir = board.module();
  services.program_path = board.module() + "kelwedit";
  Outcome outcome{RunEditor(services), ""};
  for (const std::string& report : terminal.sysop_reports()) outcome.told += report + "\n";
  return outcome;
}

std::string InstallKeys(const Board& board) {
  return "\r" + board.host() + "\r" + "n\r" + board.module() + "\r" + "Jane\r" + "jane\r" +
         "Board\r" + "\b3\r" + "\r";
}

enum class Where { kHost, kModule };

struct LinkCase {
  const char* name;
  Where where;
  const char* file;
  std::function<Outcome(const Board&)> run;
};

TEST(WrittenFiles, ALinkInTheirPlaceEndsTheRunAndLeavesItsTargetAlone) {
  const LinkCase cases[] = {
      {"visit: visitor database", Where::kModule, "KELWPLAY.DAT", Visit},
      {"visit: its backup", Where::kModule, "KELWBACK.DAT", Visit},
      {"visit: date file", Where::kModule, "KELWTIME.DAT", Visit},
      {"visit: settings", Where::kModule, "KELWICK4.DAT", Visit},
      {"visit: player file", Where::kHost, "PLAYER.DAT", Visit},
      {"visit: hand-off file rewritten", Where::kHost, "INFO.1", Visit},
      {"editor: visitor database", Where::kModule, "KELWPLAY.DAT", Editor},
      {"editor: its settings", Where::kModule, "KELWEDIT.CFG", Editor},
      {"REPORT: usage report", Where::kModule, "KELW-USE.TXT",
       [](const Board& b) { return Command(b, "REPORT", "\r\r\r\r"); }},
      {"CONFIG: settings", Where::kModule, "KELWICK4.DAT",
       [](const Board& b) { return Command(b, "CONFIG", "\r\r\r\r\r\ry\r"); }},
      {"INSTALL: module list", Where::kHost, "3RDPARTY.DAT",
       [](const Board& b) { return Command(b, "INSTALL", InstallKeys(b)); }},
      {"INSTALL: its copy", Where::kHost, "3RDPARTY.CWI",
       [](const Board& b) { return Command(b, "INSTALL", InstallKeys(b)); }},
      {"INSTALL: news", Where::kHost, "LOGNOW.TXT",
       [](const Board& b) { return Command(b, "INSTALL", InstallKeys(b)); }},
      {"REMOVE: module list", Where::kHost, "3RDPARTY.DAT",
       [](const Board& b) { return Command(b, "REMOVE", "\r\r\r\ry\r"); }},
      {"REMOVE: first copy", Where::kHost, "3RDPARTY.CWR",
       [](const Board& b) { return Command(b, "REMOVE", "\r\r\r\ry\r"); }},
      {"REMOVE: second copy", Where::kHost, "3RDPARTY.BAK",
       [](const Board& b) { return Command(b, "REMOVE", "\r\r\r\ry\r"); }},
      {"REMOVE: news", Where::kHost, "LOGNOW.TXT",
       [](const Board& b) { return Command(b, "REMOVE", "\r\r\r\ry\r"); }},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    const std::string path = (c.where == Where::kHost ? board.host() : board.module()) + c.file;
    // The target holds what the file held, so a run reading through the link
    // would find nothing amiss and write on.
    TemporaryDirectory elsewhere;
    const std::string target = elsewhere.Write("precious", "precious bytes\r\n");
    if (FileThere(path)) {
      WriteFileAtomic(target, ReadBytes(path));
      ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    const std::string before = ReadBytes(target);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);

    const Outcome outcome = c.run(board);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_NE(outcome.told.find("I/O error: cannot "), std::string::npos) << outcome.told;
    EXPECT_NE(outcome.told.find(path + ": is a symbolic link"), std::string::npos) << outcome.told;
    EXPECT_EQ(ReadBytes(target), before);
    struct stat info{};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
  }
}

}  // namespace
}  // namespace kw
