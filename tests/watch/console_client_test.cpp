// The sysop's console fed as the node's socket feeds it: what it shows of the
// node's screen, what it sends back, and how it ends.
#include "watch/console_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/watch/screen_text.h"

namespace kw::watch {
namespace {

NodeSummary Hello(int node, bool keys_taken = false) {
  NodeSummary hello;
  hello.node = node;
  hello.caller_name = "Test Caller";
  hello.keys_taken = keys_taken;
  return hello;
}

// A node's local screen with a status line on its last row.
LocalScreen NodeScreen(std::string_view text) {
  LocalScreen screen;
  screen.Render("\x1b[2J\x1b[1;33m");
  screen.Render(text);
  screen.SetAttribute(0x1F);
  screen.GotoXY(1, 25);
  screen.PutText(" Test Caller    Time left: 57");
  screen.GotoXY(4, 6);
  return screen;
}

// What the console has queued for the node, decoded.
std::vector<Message> SentToNode(const ConsoleClient& client) {
  MessageReader reader;
  reader.Feed(client.ForNode());
  std::vector<Message> messages;
  while (std::optional<Message> message = reader.Next()) messages.push_back(*message);
  EXPECT_FALSE(reader.Failed());
  return messages;
}

LocalScreen Drawn(ConsoleClient& client, int64_t now_ms) {
  LocalScreen screen;
  client.Draw(screen, now_ms);
  return screen;
}

TEST(ConsoleClient, FollowsTheNodesScreenFedInPiecesOfAnySize) {
  const LocalScreen first = NodeScreen("Front yard\r\nWhat is your choice? ");
  LocalScreen second = first;
  second.Render("K\r\n\x1b[0;36mThe kitchen smells of \x1b[5mstew");
  second.SetCursorVisible(false);

  std::string stream =
      Encode(Hello(3)) + Encode(ScreenFrame{first.Cells(), CursorOf(first)}) +
      Encode(ChangesFrame{DiffScreens(first.Cells(), second.Cells()), CursorOf(second), 0});
  for (size_t piece : {size_t{1}, size_t{7}, stream.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    ConsoleClient client;
    for (size_t at = 0; at < stream.size(); at += piece)
      client.FromNode(std::string_view(stream).substr(at, piece), 0);
    ASSERT_EQ(client.state(), ConsoleClient::State::kWatching);
    const LocalScreen shown = Drawn(client, 0);
    EXPECT_EQ(CellsAsText(shown), CellsAsText(second));
    EXPECT_EQ(CursorOf(shown), CursorOf(second));
    EXPECT_EQ(SentToNode(client), std::vector<Message>{Attach{true}});
  }
}

TEST(ConsoleClient, SendsEveryKeyButCtrlCloseBracketWhichDetaches) {
  ConsoleClient client;
  client.FromNode(Encode(Hello(2)), 0);
  client.SentToNode(client.ForNode().size());

  const LocalKey f5{0, 63, {}, 0};
  const LocalKey escape{0x1B, 0, {}, 0};
  const LocalKey typed{0x82, 0, {'\xC3', '\xA9', 0, 0}, 2};  // é from a UTF-8 terminal
  const LocalKey detach{kDetachCharacter, 0, {}, 0};
  for (const LocalKey& key : {f5, escape, typed, detach, f5}) client.SysopKey(key);

  EXPECT_EQ(SentToNode(client),
            (std::vector<Message>{KeyPress{f5}, KeyPress{escape}, KeyPress{typed}, Detach{}}));
  EXPECT_EQ(client.state(), ConsoleClient::State::kDetached);
  EXPECT_EQ(client.EndLine(), "Detached from node 2; its run goes on.");
  // The node's later frames change nothing.
  client.FromNode(Encode(Notice{"late"}), 0);
  EXPECT_EQ(Drawn(client, 0).RowText(25), std::string(80, ' '));
}

TEST(ConsoleClient, ASecondConsoleAsksForTheKeysTooAndShowsWhatTheNodeTellsIt) {
  const LocalScreen node = NodeScreen("Foyer");
  ConsoleClient client;
  // The keys pass to it when the first console goes, so it asks for them.
  client.FromNode(
      Encode(Hello(4, /*keys_taken=*/true)) + Encode(ScreenFrame{node.Cells(), CursorOf(node)}) +
          Encode(Notice{"The keys are with another console: this one watches without them."}),
      1000);
  EXPECT_EQ(SentToNode(client), std::vector<Message>{Attach{true}});

  // The notice stands over the status line for five seconds.
  EXPECT_EQ(Drawn(client, 1000).RowText(25).substr(0, 32), " The keys are with another conso");
  EXPECT_EQ(Drawn(client, 1000).At(1, 25).attribute, 0x70);
  EXPECT_EQ(client.NextChangeIn(2000), kNoticeShownMs - 1000);
  EXPECT_EQ(CellsAsText(Drawn(client, 1000 + kNoticeShownMs)), CellsAsText(node));
  EXPECT_EQ(client.NextChangeIn(1000 + kNoticeShownMs), -1);
}

TEST(ConsoleClient, ShowsTheNodesNoticeOverTheLastRowsAndRingsItsBellsTwiceAtMost) {
  const LocalScreen node = NodeScreen("Attic");
  ConsoleClient client;
  client.FromNode(Encode(Hello(1)) + Encode(ScreenFrame{node.Cells(), CursorOf(node)}) +
                      Encode(Notice{"Another console watches this node."}) +
                      Encode(ChangesFrame{{}, CursorOf(node), 70000}),
                  0);
  LocalScreen shown;
  client.Draw(shown, 10);
  EXPECT_EQ(shown.RowText(25).substr(0, 35), " Another console watches this node.");
  EXPECT_EQ(shown.RowText(24), node.RowText(24));
  EXPECT_EQ(shown.BellCount(), 2u);
  client.Draw(shown, 20);
  EXPECT_EQ(shown.BellCount(), 2u);  // each bell once

  // A long one takes the rows above too, broken at a blank.
  const std::string longer =
      "The keys are with another console (pid 123456, uid 1000): this one watches without them.";
  client.FromNode(Encode(Notice{longer}), 30);
  client.Draw(shown, 30);
  EXPECT_EQ(shown.RowText(24).substr(0, 76),
            " The keys are with another console (pid 123456, uid 1000): this one watches ");
  EXPECT_EQ(shown.RowText(25).substr(0, 16), " without them.  ");
  EXPECT_EQ(shown.RowText(23), node.RowText(23));
}

TEST(ConsoleClient, EndsOnWhatNoNodeSends) {
  const LocalScreen node = NodeScreen("x");
  const std::string screen = Encode(ScreenFrame{node.Cells(), CursorOf(node)});
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {"a screen before the hello", screen,
       "WATCH ends: the node sent its screen before its hello."},
      {"a console's message", Encode(Hello(5)) + Encode(KeyPress{}),
       "WATCH ends: node 5 sent a message only a console sends."},
      {"an unknown kind", Encode(Hello(5)) + std::string("\x7F\0\0\0\0", 5),
       "WATCH ends: node 5 sent a frame that does not decode."},
      {"a frame too long", Encode(Hello(5)) + std::string("\x03\xFF\xFF\xFF\x7F", 5),
       "WATCH ends: node 5 sent a frame that does not decode."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ConsoleClient client;
    client.FromNode(test.bytes, 0);
    EXPECT_EQ(client.state(), ConsoleClient::State::kBroken);
    EXPECT_EQ(client.EndLine(), test.line);
  }
}

TEST(ConsoleClient, TheNodeClosingEndsTheWatchWithALineSayingWhy) {
  ConsoleClient before_hello;
  before_hello.NodeClosed();
  EXPECT_EQ(before_hello.state(), ConsoleClient::State::kNodeEnded);
  EXPECT_NE(before_hello.EndLine().find("without a word"), std::string::npos);

  ConsoleClient watching;
  watching.FromNode(Encode(Hello(6)), 0);
  watching.NodeClosed();
  EXPECT_EQ(watching.EndLine(), "Node 6 has ended its run.");
  // Leaving after the end sends nothing more.
  watching.SentToNode(watching.ForNode().size());
  watching.Leave();
  EXPECT_TRUE(watching.ForNode().empty());
}

TEST(ConsoleClient, KeysANodeDoesNotTakeAreHeldUpToTheCapButTheGoodbyeAlwaysGoes) {
  ConsoleClient client;
  client.FromNode(Encode(Hello(1)), 0);
  for (int i = 0; i < 10000; ++i) client.SysopKey(LocalKey{'k', 0, {}, 0});
  EXPECT_LE(client.ForNode().size(), kMostHeldForNode);
  client.SysopKey(LocalKey{kDetachCharacter, 0, {}, 0});
  const std::vector<Message> sent = SentToNode(client);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), Message{Attach{true}});
  EXPECT_EQ(sent.back(), Message{Detach{}});
}

}  // namespace
}  // namespace kw::watch
