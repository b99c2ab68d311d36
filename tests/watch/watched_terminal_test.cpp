#include "watch/watched_terminal.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/door_output/door_fixture.h"
#include "tests/harness/harness.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {
namespace {

// The console's end of a socket pair: sends messages, reads what the node
// sent without waiting.
class TestConsole {
 public:
  explicit TestConsole(Descriptor socket) : socket_(std::move(socket)) {}
  int fd() const { return socket_.get(); }
  void Send(const Message& message) { SendBytes(Encode(message)); }
  void SendBytes(const std::string& bytes) {
    ASSERT_EQ(::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Every whole message waiting; `closed` tells whether the node hung up.
  std::vector<Message> Read(bool* closed = nullptr) {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::recv(fd(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        reader_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
        continue;
      }
      if (closed) *closed = got == 0;
      break;
    }
    std::vector<Message> messages;
    while (auto message = reader_.Next()) messages.push_back(std::move(*message));
    EXPECT_FALSE(reader_.Failed());
    return messages;
  }
  // Reads, keeping the screen the frames draw.
  std::vector<Message> Follow(bool* closed = nullptr) {
    std::vector<Message> messages = Read(closed);
    for (const Message& message : messages) {
      if (const auto* screen = std::get_if<ScreenFrame>(&message)) {
        grid = screen->cells;
        cursor = screen->cursor;
      } else if (const auto* changes = std::get_if<ChangesFrame>(&message)) {
        ApplyRuns(changes->runs, grid);
        cursor = changes->cursor;
        bells += changes->bells;
      }
    }
    return messages;
  }

  LocalScreen::Grid grid{};
  Cursor cursor;
  uint64_t bells = 0;

 private:
  Descriptor socket_;
  MessageReader reader_;
};

template <typename T>
int CountOf(const std::vector<Message>& messages) {
  int count = 0;
  for (const Message& message : messages) count += std::holds_alternative<T>(message) ? 1 : 0;
  return count;
}

std::vector<std::string> NoticesIn(const std::vector<Message>& messages) {
  std::vector<std::string> texts;
  for (const Message& message : messages)
    if (const auto* notice = std::get_if<Notice>(&message)) texts.push_back(notice->text);
  return texts;
}

NodeSummary Summary() {
  NodeSummary summary;
  summary.node = 4;
  summary.caller_name = "Jo Caller";
  summary.game_name = "Sir Jo";
  summary.minutes_left = 27;
  summary.place = "the hall";
  summary.since_unix = 946728000;
  return summary;
}

struct WatchFixture {
  WatchFixture() : inner(clock, TerminalMode::kDetached), watched(inner, clock) {
    std::string error;
    EXPECT_TRUE(watched.Offer(nullptr, Summary, error)) << error;
  }

  TestConsole Connect() {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    watched.AddConsole(Descriptor(ends[0]));
    return TestConsole(Descriptor(ends[1]));
  }
  TestConsole Attached(bool wants_keys = true) {
    TestConsole console = Connect();
    console.Send(Attach{wants_keys});
    watched.Serve(clock.MonotonicMs());
    return console;
  }
  void Draw(std::string_view text) {
    screen.Render(text);
    watched.Present(screen);
  }
  void Advance(int64_t ms) { clock.Advance(ms); }

  VirtualClock clock;
  ScriptedTerminal inner;
  WatchedTerminal watched;
  LocalScreen screen;
};

TEST(WatchedTerminal, BeforeOfferingItIsTheTerminalItWraps) {
  VirtualClock clock;
  ScriptedTerminal inner(clock, TerminalMode::kAttached);
  inner.AddKey('q');
  WatchedTerminal watched(inner, clock);
  EXPECT_EQ(watched.InputFd(), inner.InputFd());
  EXPECT_EQ(watched.ServiceFd(), -1);
  EXPECT_EQ(watched.Serve(0), -1);
  EXPECT_EQ(watched.PendingEscapeDeadline(), -1);
  LocalScreen screen;
  watched.Present(screen);
  EXPECT_EQ(inner.present_calls(), 1);
  EXPECT_EQ(watched.PollKey(0), (LocalKey{'q', 0}));
  watched.ReportToSysop("hello");
  EXPECT_EQ(inner.sysop_reports(), std::vector<std::string>{"hello"});
}

TEST(WatchedTerminal, AnAttachGetsTheSummaryThenTheScreenThenChangesEvery20Ms) {
  WatchFixture f;
  f.Draw("\x1b[1;33;44mHello\x1b[5;10H");
  TestConsole console = f.Connect();
  auto hello = console.Follow();
  ASSERT_EQ(hello.size(), 1u);
  NodeSummary expected = Summary();
  expected.pid = static_cast<int32_t>(::getpid());
  EXPECT_EQ(hello[0], Message(expected));

  console.Send(Attach{true});
  f.watched.Serve(f.clock.MonotonicMs());
  auto first = console.Follow();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<ScreenFrame>(first[0]));
  EXPECT_EQ(console.grid, f.screen.Cells());
  EXPECT_EQ(console.cursor, (Cursor{10, 5, true}));
  // Nothing changed: nothing due, nothing sent.
  EXPECT_EQ(f.watched.PendingEscapeDeadline(), -1);

  // A change 5 ms after the screen waits for the 20 ms; the wait is told.
  f.Advance(5);
  f.Draw("x\a");
  EXPECT_TRUE(console.Follow().empty());
  EXPECT_EQ(f.watched.PendingEscapeDeadline(), 15);
  f.Advance(14);
  f.watched.Serve(f.clock.MonotonicMs());
  EXPECT_TRUE(console.Follow().empty());
  f.Advance(1);
  EXPECT_EQ(f.watched.PendingEscapeDeadline(), 0);
  EXPECT_FALSE(f.watched.PollKey(f.clock.MonotonicMs()));
  auto changes = console.Follow();
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<ChangesFrame>(changes[0]));
  EXPECT_EQ(console.grid, f.screen.Cells());
  EXPECT_EQ(console.cursor, (Cursor{11, 5, true}));
  EXPECT_EQ(console.bells, 1u);
  EXPECT_EQ(f.watched.PendingEscapeDeadline(), -1);

  // Long after the last frame, a change goes at once.
  f.Advance(1000);
  f.Draw("\x1b[2J");
  EXPECT_EQ(CountOf<ChangesFrame>(console.Follow()), 1);
  EXPECT_EQ(console.grid, f.screen.Cells());
}

TEST(WatchedTerminal, AConsoleThatStopsReadingNeverBlocksAndGetsAWholeScreenOnceItDrains) {
  WatchFixture f;
  TestConsole console = f.Attached();
  console.Follow();
  int presented = 0;
  // Whole-screen changes every 20 ms until the socket has long been full.
  for (int i = 0; i < 400; ++i) {
    f.Advance(20);
    f.screen.GotoXY(1, 1);
    for (int cell = 0; cell < 80 * 24; ++cell) f.screen.PutByte(static_cast<uint8_t>('A' + i % 26));
    f.watched.Present(f.screen);
    ++presented;
  }
  // While it is behind the wait is not woken for its frames.
  EXPECT_EQ(f.watched.PendingEscapeDeadline(), -1);
  auto got = console.Follow();
  const int frames = CountOf<ScreenFrame>(got) + CountOf<ChangesFrame>(got);
  EXPECT_LT(frames, presented);
  EXPECT_GT(frames, 0);
  // Drained: the rest of the frame it was in goes out, then a whole screen.
  f.Advance(20);
  f.watched.Serve(f.clock.MonotonicMs());
  f.Advance(20);
  f.watched.Serve(f.clock.MonotonicMs());
  auto after = console.Follow();
  EXPECT_EQ(CountOf<ScreenFrame>(after), 1);
  EXPECT_EQ(console.grid, f.screen.Cells());
  EXPECT_EQ(f.watched.Consoles(), 1u);
}

TEST(WatchedTerminal, GarbageOrAHangUpDropsThatConsoleAndTheOthersGoOn) {
  const std::string garbage[] = {
      std::string("\x63\x00\x00\x00\x00", 5),                      // unknown kind
      Encode(ScreenFrame{}),                                       // a node's message
      Encode(Attach{true}),                                        // a second attach
      std::string("\x10\xFF\xFF\xFF\x7F", 5),                      // far too long
  };
  for (const std::string& bytes : garbage) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 5)));
    WatchFixture f;
    TestConsole good = f.Attached();
    TestConsole bad = f.Attached(false);
    good.Follow();
    bad.Follow();
    bad.SendBytes(bytes);
    f.watched.Serve(f.clock.MonotonicMs());
    EXPECT_EQ(f.watched.Consoles(), 1u);
    bool closed = false;
    bad.Read(&closed);
    EXPECT_TRUE(closed);
    f.Advance(100);
    f.Draw("still here");
    EXPECT_EQ(CountOf<ChangesFrame>(good.Follow()), 1);
    EXPECT_EQ(good.grid, f.screen.Cells());
  }
  // A hang-up, with or without a detach first.
  for (bool detach : {false, true}) {
    WatchFixture f;
    std::optional<TestConsole> console = f.Attached();
    if (detach) console->Send(Detach{});
    console.reset();
    f.watched.Serve(f.clock.MonotonicMs());
    EXPECT_EQ(f.watched.Consoles(), 0u);
    EXPECT_EQ(f.watched.hub()->KeyHolder(), 0);
  }
}

TEST(WatchedTerminal, OneConsoleHasTheKeysASecondIsToldAndWatchesWithoutThem) {
  WatchFixture f;
  TestConsole first = f.Attached();
  TestConsole second = f.Attached();
  EXPECT_TRUE(NoticesIn(first.Follow()).empty());
  const auto notices = NoticesIn(second.Follow());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("pid " + std::to_string(::getpid())), std::string::npos)
      << notices[0];

  second.Send(KeyPress{LocalKey{'s', 0}});
  first.Send(KeyPress{LocalKey{0, 63}});
  first.Send(KeyPress{LocalKey{'f', 0}});
  EXPECT_EQ(f.watched.PollKey(f.clock.MonotonicMs()), (LocalKey{0, 63}));
  EXPECT_EQ(f.watched.PollKey(f.clock.MonotonicMs()), (LocalKey{'f', 0}));
  EXPECT_FALSE(f.watched.PollKey(f.clock.MonotonicMs()));

  // The keys pass to the second once the first detaches.
  first.Send(Detach{});
  f.watched.Serve(f.clock.MonotonicMs());
  EXPECT_EQ(NoticesIn(second.Follow()), std::vector<std::string>{"This console has the keys now."});
  second.Send(KeyPress{LocalKey{'t', 0}});
  EXPECT_EQ(f.watched.PollKey(f.clock.MonotonicMs()), (LocalKey{'t', 0}));
  // A console that asked to watch only never takes them.
  TestConsole third = f.Attached(false);
  EXPECT_TRUE(NoticesIn(third.Follow()).empty());
}

TEST(WatchedTerminal, KeysTypedFasterThanTheNodeTakesThemAllArriveInOrder) {
  WatchFixture f;
  TestConsole console = f.Attached();
  std::string typed;
  for (int i = 0; i < 1000; ++i) typed += Encode(KeyPress{LocalKey{static_cast<uint8_t>('a' + i % 26), 0}});
  console.SendBytes(typed);
  std::string taken;
  // The node takes a key per turn, serving between them, never more held
  // than the hub keeps.
  for (int turn = 0; turn < 5000 && taken.size() < 1000; ++turn) {
    f.watched.Serve(f.clock.MonotonicMs());
    if (auto key = f.watched.PollKey(f.clock.MonotonicMs())) taken.push_back(static_cast<char>(key->character));
  }
  ASSERT_EQ(taken.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(taken[i], 'a' + i % 26) << i;
}

TEST(WatchedTerminal, ThroughTheListenerTheInputDescriptorWakesForAConsole) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelwick-watch-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern + "/";
  {
    VirtualClock clock;
    ScriptedTerminal inner(clock, TerminalMode::kDetached);
    ASSERT_EQ(inner.InputFd(), -1);
    WatchedTerminal watched(inner, clock);
    std::string error;
    ASSERT_TRUE(watched.Offer(Listen(dir, 2, Admit::kOwnerOnly, error), Summary, error)) << error;
    const int fd = watched.InputFd();
    ASSERT_GE(fd, 0);
    pollfd ready{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0);

    bool refused = false;
    auto socket = Connect(dir + SocketName(2, HostTag()), error, refused);
    ASSERT_TRUE(socket) << error;
    EXPECT_EQ(::poll(&ready, 1, 0), 1);
    pollfd service{watched.ServiceFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&service, 1, 0), 1);
    EXPECT_FALSE(watched.PollKey(0));
    EXPECT_EQ(watched.Consoles(), 1u);
    TestConsole console(std::move(*socket));
    EXPECT_EQ(CountOf<NodeSummary>(console.Read()), 1);
    EXPECT_EQ(::poll(&ready, 1, 0), 0);  // served: nothing more to wake for

    // Withdrawn: the consoles are told and closed, the socket is gone.
    watched.Withdraw();
    bool closed = false;
    console.Read(&closed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(std::filesystem::exists(dir + SocketName(2, HostTag())));
    EXPECT_EQ(watched.InputFd(), -1);
  }
  std::filesystem::remove_all(dir);
}

// A listener whose console waits for good, never taken: the process is out
// of descriptors.
class ExhaustedListener final : public Listener {
 public:
  ExhaustedListener() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end_ = Descriptor(ends[0]);
    write_end_ = Descriptor(ends[1]);
    EXPECT_EQ(::write(write_end_.get(), "x", 1), 1);
  }
  int Fd() const override { return read_end_.get(); }
  const std::string& Path() const override { return path_; }
  Descriptor Accept() override {
    ++accepts;
    errno = EMFILE;
    return Descriptor();
  }
  void RemoveNow() override {}
  int accepts = 0;

 private:
  Descriptor read_end_, write_end_;
  std::string path_ = "exhausted";
};

TEST(WatchedTerminal, OutOfDescriptorsTheListenerRestsInsteadOfWakingEveryWait) {
  VirtualClock clock;
  ScriptedTerminal inner(clock, TerminalMode::kDetached);
  WatchedTerminal watched(inner, clock);
  auto owned = std::make_unique<ExhaustedListener>();
  ExhaustedListener& listener = *owned;
  std::string error;
  ASSERT_TRUE(watched.Offer(std::move(owned), Summary, error));
  pollfd ready{watched.InputFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 0), 1);
  EXPECT_EQ(watched.Serve(0), 1000);
  EXPECT_EQ(listener.accepts, 1);
  EXPECT_EQ(::poll(&ready, 1, 0), 0);
  EXPECT_EQ(watched.PendingEscapeDeadline(), 1000);
  clock.Advance(1000);
  watched.Serve(clock.MonotonicMs());
  EXPECT_EQ(listener.accepts, 2);  // tried again, and rests again
  EXPECT_EQ(::poll(&ready, 1, 0), 0);
}

// A door whose terminal is watched, with one console attached that asked for
// the keys; the door has its own terminal back at the end.
struct WatchedDoorFixture {
  DoorFixture f;
  WatchedTerminal watched{f.terminal, f.clock};
  std::optional<TestConsole> console;

  WatchedDoorFixture() {
    std::string error;
    EXPECT_TRUE(watched.Offer(nullptr, Summary, error)) << error;
    f.services.terminal = &watched;
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    watched.AddConsole(Descriptor(ends[0]));
    console.emplace(Descriptor(ends[1]));
    console->Send(Attach{true});
  }
  ~WatchedDoorFixture() { f.services.terminal = &f.terminal; }
};

// The door serves consoles while it pauses and while the caller is slow to
// take its output, and keeps their keys for the next key wait.
TEST(WatchedDoor, PausesAndSlowCallersStillServeTheConsole) {
  for (bool slow_caller : {false, true}) {
    SCOPED_TRACE(slow_caller ? "waiting for the caller" : "pausing");
    WatchedDoorFixture w;
    DoorFixture& f = w.f;
    WatchedTerminal& watched = w.watched;
    TestConsole& console = *w.console;
    console.Send(KeyPress{LocalKey{'k', 0}});

    const int64_t start = f.clock.MonotonicMs();
    if (slow_caller) {
      f.caller->SetLink(4096, 240);
      const std::string line(78, 'x');
      for (int i = 0; i < 100; ++i) f.door->DoorWriteLn(line);
      f.door->FlushOutput();
    } else {
      f.door->DoorPause(1500);
      EXPECT_EQ(f.clock.MonotonicMs() - start, 1500);
    }
    EXPECT_EQ(CountOf<ScreenFrame>(console.Follow()), 1);
    EXPECT_EQ(watched.PollKey(f.clock.MonotonicMs()), (LocalKey{'k', 0}));
  }
}

// The console's keys are the sysop's keys in the door's key wait: F7 gives
// the caller five minutes, a character goes to the visit as the caller's
// would, and the console then shows the screen the door drew.
TEST(WatchedDoor, TheConsolesKeysAreTheSysopsKeysInTheKeyWait) {
  WatchedDoorFixture w;
  DoorFixture& f = w.f;
  TestConsole& console = *w.console;
  console.Send(KeyPress{LocalKey{0, 65}});  // F7
  console.Send(KeyPress{LocalKey{'y', 0}});

  const int16_t before = f.door->MinutesLeft();
  EXPECT_EQ(f.door->DoorReadKey(), Key::Character('y'));
  EXPECT_EQ(f.door->MinutesLeft(), before + 5);
  f.clock.Advance(1000);
  f.door->RefreshStatus();
  f.door->FlushOutput();
  console.Follow();
  LocalScreen seen;
  seen.SetCells(console.grid);
  EXPECT_EQ(seen.Picture(), f.screen.Picture());
  EXPECT_EQ(seen.RowAttributes(25), f.screen.RowAttributes(25));
}

}  // namespace
}  // namespace kw::watch
