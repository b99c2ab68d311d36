// The real kelwedit on a pseudo-terminal: quit or stopped by a signal, the
// sysop's screen as it was and the cursor it hid come back whichever way it
// ends, with the message a run ended on below the shell; a search through a
// large database stops at Esc or a signal and holds the lock briefly.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/harness/pty_program.h"

namespace kw::editor {
namespace {

TEST(KelwEditOnPty, QuitOrASignalGivesTheSysopsScreenAndCursorBack) {
  const struct {
    int signal_number;  // 0: the sysop quits
    int exit_code;
  } cases[] = {{0, 0}, {SIGTERM, 1}, {SIGHUP, 1}, {SIGSEGV, 128 + SIGSEGV}};
  constexpr const char* kShell = "sysop@board:~$ kelwedit\r\n";
  LocalScreen shell;
  shell.Render(kShell);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    TemporaryDirectory home;
    home.Write("KELWEDIT.CFG", "\r\n");
    home.Write("KELWPLAY.DAT", DatabaseBytes({Player("Jane", "Lady")}));
    PtyProgram editor(
        {.program = KELWEDIT_BINARY, .args = {}, .directory = home.path(), .shell_screen = kShell});
    ASSERT_TRUE(editor.WaitFor("Input key to change")) << editor.screen().Picture();
    editor.Type("h");  // a round trip: the first picture has been read whole
    ASSERT_TRUE(editor.WaitFor("(H) Had Food Yet?   : Yes!")) << editor.screen().Picture();
    EXPECT_FALSE(editor.screen().CursorVisible());
    if (c.signal_number == 0) {
      editor.Type("q");
      ASSERT_TRUE(editor.WaitFor("Credits")) << editor.screen().Picture();
      editor.Type("\r");
    } else {
      ::kill(editor.pid(), c.signal_number);
    }
    EXPECT_EQ(editor.ExitCode(), c.exit_code);
    EXPECT_TRUE(editor.screen().CursorVisible());
    EXPECT_TRUE(DrewOnTheAlternateScreenOnly(editor.output()));
    EXPECT_EQ(editor.screen().Picture(), shell.Picture());
    EXPECT_EQ(editor.screen().CursorScreenRow(), shell.CursorScreenRow());
    EXPECT_EQ(DecodeVisitorRecords(ReadBytes(home.path() + "KELWPLAY.DAT"))[0].HadFood, 1);
  }
}

// A run that ends at once on its message: the sysop finds the message in
// plain lines below the shell once the editor's screen has gone.
TEST(KelwEditOnPty, TheMessageItEndsOnStaysBelowTheSysopsShell) {
  TemporaryDirectory home;
  home.Write("KELWEDIT.CFG", "\r\n");  // and no KELWPLAY.DAT
  PtyProgram editor({.program = KELWEDIT_BINARY,
                     .args = {},
                     .directory = home.path(),
                     .shell_screen = "sysop@board:~$ kelwedit\r\n"});
  EXPECT_EQ(editor.ExitCode(), 0);
  EXPECT_TRUE(DrewOnTheAlternateScreenOnly(editor.output()));
  const std::vector<std::string> rows = {
      "sysop@board:~$ kelwedit",
      "  ERROR:  KELWEDIT could not locate Kelwick's House's KELWPLAY.DAT",
      "  file, which is REQUIRED for you to edit database records.",
      "  KELWEDIT looked for this file, which was not found:",
      "    KELWPLAY.DAT",
      "  Terminating KELWEDIT immediately.",
      "",
  };
  for (size_t row = 0; row < rows.size(); ++row)
    EXPECT_EQ(editor.Row(static_cast<int>(row) + 1), rows[row]);
  EXPECT_EQ(editor.screen().CursorScreenRow(), 7);
}

// A search through a sparse KELWPLAY.DAT of 8 GB (79 million records, a
// match only in the last) in the real program. Only a real file, keyboard
// and clock show how long a batch holds the lock and that Esc or a signal
// reaches a search busy reading, so this waits for real: about half a second
// until the progress shows, then at most a second for the stop. (The search
// reads some 15 million records a second, so a database of 1 GB could end
// before the progress shows; 8 GB take several seconds.)
TEST(KelwEditOnPty, ALongSearchStopsAtEscOrASignalAndHoldsTheLockBriefly) {
  using std::chrono::steady_clock;
  constexpr int64_t kRecords = (int64_t{8} << 30) / static_cast<int64_t>(kVisitorRecordSize);
  constexpr const char* kProgress = "Esc stops the search.";
  const struct {
    const char* name;
    int signal_number;  // 0: the sysop presses Esc
    int exit_code;
  } cases[] = {{"Esc", 0, 0}, {"SIGTERM", SIGTERM, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory home;
    home.Write("KELWEDIT.CFG", "\r\n");
    WriteSparseDatabase(
        home.path() + "KELWPLAY.DAT", kRecords,
        {{0, Player("Jane", "Lady")}, {kRecords - 1, Player("Far Away", "Wanderer")}});
    PtyProgram editor({.program = KELWEDIT_BINARY,
                       .args = {},
                       .directory = home.path(),
                       .environment = {"KELWICK_TRACE=" + home.path() + "trace"}});
    ASSERT_TRUE(editor.WaitFor("Input key to change")) << editor.screen().Picture();
    editor.Type("x");
    ASSERT_TRUE(editor.WaitFor("Enter full or partial name:")) << editor.screen().Picture();
    editor.Type("far away\r");
    ASSERT_TRUE(editor.WaitFor(kProgress, std::chrono::seconds(5))) << editor.screen().Picture();
    const auto stopped_at = steady_clock::now();
    if (c.signal_number == 0) {
      editor.Type("\x1b");
      EXPECT_TRUE(editor.WaitForGone(kProgress, std::chrono::seconds(1)));
      EXPECT_LT(steady_clock::now() - stopped_at, std::chrono::seconds(1));
      EXPECT_FALSE(editor.ScreenHolds("Are you looking for:")) << editor.screen().Picture();
      EXPECT_EQ(editor.Row(2),
                "     KELWPLAY.DAT Record Number:  1 of " + std::to_string(kRecords));
      EXPECT_EQ(editor.Row(4), "  (1) Real Name       : Jane");
      editor.Type("q");
      EXPECT_TRUE(editor.WaitFor("Credits"));
      editor.Type("\r");
    } else {
      ::kill(editor.pid(), c.signal_number);
    }
    EXPECT_EQ(editor.ExitCode(std::chrono::seconds(1)), c.exit_code);

    std::vector<double> holds = LockHoldsMs(ReadBytes(home.path() + "trace"), "KELWPLAY.DAX");
    ASSERT_GT(holds.size(), 10u);
    std::sort(holds.begin(), holds.end());
    EXPECT_LT(holds.back(), kLongestHoldMs);
    EXPECT_LT(holds[holds.size() * 99 / 100], kUsualHoldMs);
  }
}

}  // namespace
}  // namespace kw::editor
