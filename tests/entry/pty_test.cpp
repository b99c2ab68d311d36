// The real kelwick program on a pseudo-terminal: what it draws there, read
// back through our own ANSI interpreter, is the usage screen; a key ends it
// with exit code 0 and the terminal's mode put back. A local visit draws on
// the alternate screen and leaves the sysop's screen as it was, however it
// ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/harness/pty_program.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;

TEST(KelwickOnPty, ShowsTheUsageScreenAndEndsAfterOneKeyAndThreeSeconds) {
  PtyProgram program({KELWICK_BINARY, {}, ""});
  ASSERT_TRUE(program.WaitFor("  Press any key to carry onward", std::chrono::seconds(5)))
      << program.screen().Picture();
  const LocalScreen& screen = program.screen();
  EXPECT_EQ(program.Row(2), "  You are using KELWICK.EXE v4.30.");
  EXPECT_EQ(program.Row(4), "  KHOUSE4 ERROR:  Invalid command line usage!");
  EXPECT_EQ(program.Row(18), "  KHOUSE4 /N1 /GC:\\INTERNET\\LORD");
  EXPECT_EQ(program.Row(23), "  Press any key to carry onward");
  // Colours as the PC shows them: light cyan, light red, yellow.
  EXPECT_EQ(screen.RowAttributes(2).substr(4, 2), "0B");
  EXPECT_EQ(screen.RowAttributes(4).substr(4, 2), "0C");
  EXPECT_EQ(screen.RowAttributes(23).substr(4, 2), "0E");

  // While it waits the terminal is raw: no echo, no line editing.
  termios mode{};
  ASSERT_EQ(tcgetattr(program.controller(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);

  program.Type("x");
  const auto key_sent = Clock::now();
  // The real program pauses three real seconds after the key (that pause is
  // what the sysop sees), so this one test waits for it.
  EXPECT_EQ(program.ExitCode(std::chrono::seconds(8)), 0);
  EXPECT_GE(Clock::now() - key_sent, std::chrono::milliseconds(2900));
  EXPECT_TRUE(program.ScreenHolds("  Returning you to the DOS command line prompt in 3 seconds."));

  // The mode it found is back.
  ASSERT_EQ(tcgetattr(program.controller(), &mode), 0);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
}

// The sysop's shell as the terminal showed it before the program.
constexpr const char* kShell = "sysop@board:~$ ls\r\nKELWICK4.DAT  kelwick\r\nsysop@board:~$ ";

// The sysop's own visit at the front yard, ended each way a run ends: the
// screen, the cursor and where it stood come back as the shell had them,
// nothing of the status line or the house left. (Pauses capped, so each
// visit takes milliseconds.)
TEST(KelwickOnPty, ALocalVisitLeavesTheSysopsScreenAsItWasHoweverItEnds) {
  const struct {
    const char* name;
    std::function<void(PtyProgram&)> end;
    std::optional<int> exit_code;  // none: the door's code for the sysop's key, whichever
  } cases[] = {
      {"the way home", [](PtyProgram& visit) {
         // No stats, no reports, goodbye.
         for (auto [keys, next] : {std::pair{"h", "Choices:"}, {"n", "Choices:"}, {"n", "MORE"}}) {
           visit.Type(keys);
           ASSERT_TRUE(visit.WaitFor(next)) << visit.screen().Picture();
         }
         visit.Type("\r");
       }, 0},
      {"F10", [](PtyProgram& visit) { visit.Type("\x1b[21~"); }, std::nullopt},
      {"SIGTERM", [](PtyProgram& visit) { ::kill(visit.pid(), SIGTERM); }, 1},
      {"SIGINT from outside", [](PtyProgram& visit) { ::kill(visit.pid(), SIGINT); }, 128 + SIGINT},
      {"a crash", [](PtyProgram& visit) { ::kill(visit.pid(), SIGSEGV); }, 128 + SIGSEGV},
  };
  LocalScreen shell;
  shell.Render(kShell);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A player with a horse and 32,000 children meets nothing on the way
    // out, whatever the draws.
    auto owner = OnePlayerWorld([](HostPlayerRecord& r) {
      r.Horse = 1;
      r.Kids = 32000;
    });
    VisitWorld& world = *owner;
    std::filesystem::copy_file(KELWICK_BINARY, world.module_dir() + "kelwick");
    world.WriteHandOff(1, 0, 30, 0);  // port 0: the sysop's own visit
    PtyProgram visit({.program = world.module_dir() + "kelwick",
                      .args = {"/N1", "/G" + world.host_dir()},
                      .directory = world.module_dir(),
                      .environment = {"KELWICK_TEST_PAUSE_MS=0"},
                      .shell_screen = kShell});
    ASSERT_TRUE(visit.WaitFor("MORE")) << visit.screen().Picture();
    visit.Type("\r");
    ASSERT_TRUE(visit.WaitFor("What is your choice?")) << visit.screen().Picture();
    c.end(visit);
    const int exit_code = visit.ExitCode();
    EXPECT_NE(exit_code, -1) << "still running";
    if (c.exit_code) {
      EXPECT_EQ(exit_code, *c.exit_code);
    }
    EXPECT_TRUE(DrewOnTheAlternateScreenOnly(visit.output()));
    EXPECT_EQ(visit.screen().Picture(), shell.Picture());
    EXPECT_EQ(visit.screen().CursorColumn(), shell.CursorColumn());
    EXPECT_EQ(visit.screen().CursorScreenRow(), shell.CursorScreenRow());
    EXPECT_TRUE(visit.screen().CursorVisible());
  }
}

}  // namespace
}  // namespace kw
