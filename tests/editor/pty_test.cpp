// The real kelwedit on a pseudo-terminal, stopped by a signal: the cursor it
// hid comes back on the sysop's terminal whichever way it ends.
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/editor/editor_fixture.h"
#include "tests/harness/pty_program.h"

namespace kw::editor {
namespace {

TEST(KelwEditOnPty, ASignalEndsItWithTheCursorShownAgain) {
  const struct {
    int signal_number;
    int exit_code;
  } cases[] = {{SIGTERM, 1}, {SIGHUP, 1}, {SIGSEGV, 128 + SIGSEGV}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    TemporaryDirectory home;
    home.Write("KELWEDIT.CFG", "\r\n");
    home.Write("KELWPLAY.DAT", DatabaseBytes({Player("Jane", "Lady")}));
    PtyProgram editor({KELWEDIT_BINARY, {}, home.path()});
    ASSERT_TRUE(editor.WaitFor("Input key to change")) << editor.screen().Picture();
    editor.Type("h");  // a round trip: the first picture has been read whole
    ASSERT_TRUE(editor.WaitFor("(H) Had Food Yet?   : Yes!")) << editor.screen().Picture();
    EXPECT_FALSE(editor.screen().CursorVisible());
    ::kill(editor.pid(), c.signal_number);
    EXPECT_EQ(editor.ExitCode(), c.exit_code);
    EXPECT_TRUE(editor.screen().CursorVisible());
    EXPECT_EQ(DecodeVisitorRecords(ReadBytes(home.path() + "KELWPLAY.DAT"))[0].HadFood, 1);
  }
}

}  // namespace
}  // namespace kw::editor
