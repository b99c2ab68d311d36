// The console's loop between a socket and the sysop's terminal, in virtual
// time: the test holds the node's end of a socket pair and writes the
// node's frames into it before the loop runs.
#include "watch/console_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/watch/screen_text.h"

namespace kw::watch {
namespace {

class ConsoleSession : public ::testing::Test {
 protected:
  ConsoleSession() {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    console_end = Descriptor(ends[0]);
    node_end = Descriptor(ends[1]);
    node.Render("\x1b[2J\x1b[1;32mKitchen\r\nWhat is your choice? ");
  }

  void NodeSends(const Message& message) {
    const std::string bytes = Encode(message);
    ASSERT_EQ(::send(node_end.get(), bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
  }
  void NodeSendsHelloAndScreen() {
    NodeSummary hello;
    hello.node = 2;
    NodeSends(hello);
    NodeSends(ScreenFrame{node.Cells(), CursorOf(node)});
  }
  // What the console sent the node, decoded.
  std::vector<Message> NodeReceived() {
    MessageReader reader;
    char buffer[4096];
    for (ssize_t count; (count = ::recv(node_end.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
    std::vector<Message> messages;
    while (std::optional<Message> message = reader.Next()) messages.push_back(*message);
    EXPECT_FALSE(reader.Failed());
    return messages;
  }
  ConsoleEnd Run() { return RunConsole(std::move(console_end), terminal, screen, clock); }

  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  LocalScreen screen;
  LocalScreen node;
  Descriptor console_end, node_end;
};

TEST_F(ConsoleSession, DrawsTheNodesScreenSendsTheKeysAndDetachesOnCtrlCloseBracket) {
  NodeSendsHelloAndScreen();
  terminal.AddExtendedKey(63, 100);  // F5
  terminal.AddKeys("hi", 200);
  terminal.AddKey(static_cast<char>(kDetachCharacter), 300);

  const ConsoleEnd end = Run();
  EXPECT_EQ(end.how, ConsoleEnd::How::kDetached);
  EXPECT_EQ(end.line, "Detached from node 2; its run goes on.");
  EXPECT_EQ(CellsAsText(terminal.presented()), CellsAsText(node));
  EXPECT_EQ(CursorOf(terminal.presented()), CursorOf(node));
  EXPECT_EQ(NodeReceived(), (std::vector<Message>{Attach{true}, KeyPress{LocalKey{0, 63, {}, 0}},
                                                  KeyPress{LocalKey{'h', 0, {}, 0}},
                                                  KeyPress{LocalKey{'i', 0, {}, 0}}, Detach{}}));
  EXPECT_EQ(clock.MonotonicMs(), 300);  // woken by each key, never polling in between
}

TEST_F(ConsoleSession, TheNodeEndingEndsTheWatchWithItsLastPictureShown) {
  NodeSendsHelloAndScreen();
  node_end.reset();
  const ConsoleEnd end = Run();
  EXPECT_EQ(end.how, ConsoleEnd::How::kNodeEnded);
  EXPECT_EQ(end.line, "Node 2 has ended its run.");
  EXPECT_EQ(CellsAsText(terminal.presented()), CellsAsText(node));
}

TEST_F(ConsoleSession, ANodeThatNeverSaysHelloIsGivenUpAfterTheWait) {
  const ConsoleEnd end = Run();
  EXPECT_EQ(end.how, ConsoleEnd::How::kNoAnswer);
  EXPECT_EQ(clock.MonotonicMs(), kHelloWaitMs);
}

TEST_F(ConsoleSession, ANodeThatReadsNothingNeverHoldsTheConsole) {
  ASSERT_TRUE(FillSocket(console_end.get()));
  NodeSendsHelloAndScreen();
  for (int i = 0; i < 200; ++i) terminal.AddKeys("abcdefghij", 10 + i);
  terminal.AddKey(static_cast<char>(kDetachCharacter), 500);

  const ConsoleEnd end = Run();
  EXPECT_EQ(end.how, ConsoleEnd::How::kDetached);
  // The goodbye waits its moment for room, and no more.
  EXPECT_LE(clock.MonotonicMs(), 500 + kGoodbyeWaitMs);
  EXPECT_EQ(CellsAsText(terminal.presented()), CellsAsText(node));
}

TEST_F(ConsoleSession, TheSysopsTerminalHangingUpDetaches) {
  NodeSendsHelloAndScreen();
  terminal.Detach();
  EXPECT_EQ(Run().how, ConsoleEnd::How::kDetached);
  EXPECT_EQ(NodeReceived(), (std::vector<Message>{Attach{true}, Detach{}}));
}

}  // namespace
}  // namespace kw::watch
