// The real `kelwick WATCH` on a pseudo-terminal against a node the test
// plays itself: it listens on the node's socket and speaks the frames, so
// every step of the console shows from outside. The program's waits are on
// real time; each step here takes milliseconds.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/harness/pty_program.h"
#include "tests/harness/run_in_process.h"
#include "tests/watch/fake_node.h"
#include "tests/watch/screen_text.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {
namespace {

using std::chrono::milliseconds;

// A node's screen: a room, its prompt and a status line.
LocalScreen KitchenScreen() {
  LocalScreen screen;
  screen.Render("\x1b[2J\x1b[1;32mThe Kitchen\r\n\x1b[0;33mPots \xB1\xB2\xDB and a \xEA face\r\n");
  screen.Render("\x1b[1;35mWhat is your choice? \x1b[5;41mX");
  screen.SetAttribute(0x1F);
  screen.GotoXY(1, 25);
  screen.PutText(" Test Caller          Time left: 57    Node 2");
  screen.GotoXY(23, 3);
  return screen;
}

class WatchOnPty : public ::testing::Test {
 protected:
  WatchOnPty() { std::filesystem::copy_file(KELWICK_BINARY, program()); }
  std::string program() const { return module.path() + "kelwick"; }
  std::unique_ptr<PtyProgram> Watch(std::vector<std::string> words, const std::string& lang = "C") {
    words.insert(words.begin(), "WATCH");
    return std::make_unique<PtyProgram>(
        PtyLaunch{program(), words, module.path(), RunAs::kTestUser, lang});
  }
  TemporaryDirectory module;
};

TEST_F(WatchOnPty, ShowsTheNodesScreenCellForCellSendsTheKeysAndDetaches) {
  for (const char* lang : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(lang);
    FakeNode node(module.path(), 2);
    auto watch = Watch({"2"}, lang);
    ASSERT_TRUE(node.Accept());
    ASSERT_EQ(node.Next(), Message{Attach{true}});

    LocalScreen shown = KitchenScreen();
    node.SendScreen(shown);
    ASSERT_TRUE(watch->WaitFor("What is your choice?")) << watch->screen().Picture();
    LocalScreen after = shown;
    after.Render("\x1b[0;36m\r\nThe stew bubbles.");
    node.Send(ChangesFrame{DiffScreens(shown.Cells(), after.Cells()), CursorOf(after), 0});
    ASSERT_TRUE(watch->WaitFor("The stew bubbles."));
    EXPECT_EQ(CellsAsText(watch->screen()), CellsAsText(after));
    EXPECT_EQ(CursorOf(watch->screen()), CursorOf(after));

    // F5 and a letter as a terminal sends them, then Ctrl-].
    watch->Type("\x1b[15~");
    const LocalKey f5{0, 63, {}, 0};
    EXPECT_EQ(node.Next(), Message{KeyPress{f5}});
    watch->Type("y");
    const LocalKey y{'y', 0, {}, 0};
    EXPECT_EQ(node.Next(), Message{KeyPress{y}});
    watch->Type("\x1d");
    EXPECT_EQ(node.Next(), Message{Detach{}});
    EXPECT_EQ(node.Next(), std::nullopt);  // and hangs up

    EXPECT_EQ(watch->ExitCode(), 0);
    // The sysop's own screen is back, the line saying why on it.
    EXPECT_TRUE(watch->ScreenHolds("kelwick WATCH: Detached from node 2; its run goes on."))
        << watch->screen().Picture();
    EXPECT_FALSE(watch->ScreenHolds("The stew bubbles."));
    termios mode{};
    ASSERT_EQ(tcgetattr(watch->controller(), &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
    EXPECT_NE(mode.c_lflag & ICANON, 0u);
  }
}

TEST_F(WatchOnPty, TheNodeEndingEndsWatchWithALine) {
  FakeNode node(module.path(), 3);
  auto watch = Watch({});      // the one node running
  ASSERT_TRUE(node.Accept());  // NODES's question first
  ASSERT_TRUE(node.Accept());
  ASSERT_EQ(node.Next(), Message{Attach{true}});
  node.SendScreen(KitchenScreen());
  ASSERT_TRUE(watch->WaitFor("What is your choice?"));
  node.Hang();
  EXPECT_EQ(watch->ExitCode(), 0);
  EXPECT_TRUE(watch->ScreenHolds("Node 3 has ended its run.")) << watch->screen().Picture();
}

TEST_F(WatchOnPty, TheNodesNoticeShowsOverTheStatusLine) {
  FakeNode node(module.path(), 2);
  auto watch = Watch({"2"});
  ASSERT_TRUE(node.Accept(/*keys_taken=*/true));
  EXPECT_EQ(node.Next(), Message{Attach{true}});
  node.SendScreen(KitchenScreen());
  node.Send(Notice{"The keys are with another console: this one watches without them."});
  ASSERT_TRUE(watch->WaitFor(" The keys are with another console")) << watch->screen().Picture();
  EXPECT_EQ(watch->Row(24), "");
  watch->Type("\x1d");
  EXPECT_EQ(node.Next(), Message{Detach{}});
  EXPECT_EQ(watch->ExitCode(), 0);
}

TEST_F(WatchOnPty, SigtermDetachesAndEndsWithOneTheTerminalRestored) {
  FakeNode node(module.path(), 2);
  auto watch = Watch({"2"});
  ASSERT_TRUE(node.Accept());
  ASSERT_EQ(node.Next(), Message{Attach{true}});
  node.SendScreen(KitchenScreen());
  ASSERT_TRUE(watch->WaitFor("What is your choice?"));
  ::kill(watch->pid(), SIGTERM);
  EXPECT_EQ(node.Next(), Message{Detach{}});
  EXPECT_EQ(watch->ExitCode(), 1);
  termios mode{};
  ASSERT_EQ(tcgetattr(watch->controller(), &mode), 0);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
}

TEST_F(WatchOnPty, WithoutANodeItTakesTheOneRunningListsSeveralAndSaysWhenNoneRuns) {
  {
    auto watch = Watch({});
    EXPECT_EQ(watch->ExitCode(), 1);
    EXPECT_TRUE(watch->ScreenHolds("No node is running.")) << watch->screen().Picture();
  }
  FakeNode first(module.path(), 1), second(module.path(), 4);
  auto watch = Watch({});
  ASSERT_TRUE(first.Accept());
  ASSERT_TRUE(second.Accept());
  EXPECT_EQ(watch->ExitCode(), 1);
  EXPECT_TRUE(
      watch->ScreenHolds("Node 1: Test Caller, playing Sir Test, 57 minutes left, in Kitchen"))
      << watch->screen().Picture();
  EXPECT_TRUE(watch->ScreenHolds("Node 4: Test Caller"));
  EXPECT_TRUE(watch->ScreenHolds("Several nodes are running: name one, as in: kelwick WATCH 1"));
}

TEST_F(WatchOnPty, ANodeNumberNotRunningOrNoNumberAtAll) {
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    const char* said;
  };
  for (const Case& test :
       {Case{{"7"}, 1, "Node 7 is not running."}, Case{{"seven"}, 2, "\"seven\" is no node number"},
        Case{{"1", "2"}, 2, "names one node at most"}}) {
    SCOPED_TRACE(test.said);
    auto watch = Watch(test.words);
    EXPECT_EQ(watch->ExitCode(), test.exit_code);
    EXPECT_TRUE(watch->ScreenHolds(test.said)) << watch->screen().Picture();
  }
}

}  // namespace
}  // namespace kw::watch
