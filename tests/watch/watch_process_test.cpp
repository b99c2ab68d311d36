// A visit of the real kelwick, its caller on pipes as a board starts it,
// watched from `kelwick WATCH` on a pseudo-terminal: what the console shows,
// what its keys do to the visit, and that a console never holds the visit
// up. Both programs run on real time (the node's pauses capped), so every
// wait here is for the other process; each test takes a second or two.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "tests/harness/child_process.h"
#include "tests/harness/process_times.h"
#include "tests/harness/pty_program.h"
#include "tests/visit/visit_world.h"
#include "tests/watch/screen_text.h"
#include "watch/console_client.h"
#include "watch/node_socket.h"

namespace kw::watch {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF7 = "\x1b[18~";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kDetach = "\x1d";

// The node: kelwick started with its caller on our pipes. What it sends the
// caller is read into a screen of the caller's, 24 rows as the node's
// window (the status line below it goes to the local screen only).
class CallerOnPipes {
 public:
  explicit CallerOnPipes(const VisitWorld& world)
      : child_(StartChild({world.module_dir() + "kelwick",
                           {"/N1", "/G" + world.host_dir(), "/E437"},
                           world.module_dir(),
                           {"LANG=C", "KELWICK_TEST_PAUSE_MS=20"}})) {
    screen_.SetWindow(1, LocalScreen::kRows - 1);
  }
  ~CallerOnPipes() {
    if (!finished_) {
      ::kill(child_.pid, SIGKILL);
      FinishChild(child_);
    }
  }

  // Reads until `text` appears after what earlier waits found.
  bool WaitFor(const std::string& text, milliseconds limit = milliseconds(10000)) {
    const auto deadline = SteadyClock::now() + limit;
    for (;;) {
      const size_t at = visible_.find(text, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
  }
  // Takes what has come so far, without waiting.
  void Drain() {
    while (ReadSome(0)) {
    }
  }
  void Type(std::string_view keys) {
    ASSERT_EQ(::write(child_.input, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int Finish() {
    finished_ = true;
    const ChildEnd end = FinishChild(child_);
    Take(end.output);
    return end.exit_code;
  }
  pid_t pid() const { return child_.pid; }
  const LocalScreen& screen() const { return screen_; }
  const std::string& seen() const { return seen_; }
  std::string Visible() const { return visible_; }

 private:
  bool ReadSome(int timeout_ms) {
    pollfd ends[2] = {{child_.output, POLLIN, 0}, {child_.errors, POLLIN, 0}};
    if (::poll(ends, 2, timeout_ms) <= 0) return false;
    char buffer[4096];
    if (ends[1].revents) (void)!::read(child_.errors, buffer, sizeof buffer);  // the board's log
    if (!ends[0].revents) return true;
    const ssize_t count = ::read(child_.output, buffer, sizeof buffer);
    if (count <= 0) return false;
    Take(std::string_view(buffer, static_cast<size_t>(count)));
    return true;
  }
  void Take(std::string_view bytes) {
    seen_ += bytes;
    screen_.Render(bytes);
    visible_ = VisibleText(seen_);
  }

  ChildProcess child_;
  bool finished_ = false;
  std::string seen_, visible_;
  size_t consumed_ = 0;
  LocalScreen screen_;
};

// A console of the test's own, straight on the node's socket: it watches
// without the keys and keeps the node's screen from the frames.
class FrameWatcher {
 public:
  explicit FrameWatcher(const std::string& socket_path) {
    std::string error;
    bool refused = false;
    std::optional<Descriptor> connected = Connect(socket_path, error, refused);
    EXPECT_TRUE(connected) << error;
    if (connected) socket_ = std::move(*connected);
    const std::string attach = Encode(Attach{false});
    EXPECT_EQ(::send(socket_.get(), attach.data(), attach.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(attach.size()));
  }
  // The node's screen as the frames so far give it.
  LocalScreen Screen() {
    char buffer[16384];
    for (ssize_t count; (count = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      client_.FromNode(std::string_view(buffer, static_cast<size_t>(count)), 0);
    LocalScreen screen;
    client_.Draw(screen, 0);
    return screen;
  }

 private:
  Descriptor socket_;
  ConsoleClient client_;
};

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The countdown of the caller's time on the status line ("59:30").
std::optional<int> SecondsLeftShown(const std::string& status_row) {
  auto digit = [&status_row](size_t at) {
    return at < status_row.size() && status_row[at] >= '0' && status_row[at] <= '9';
  };
  for (size_t colon = status_row.find(':'); colon != std::string::npos;
       colon = status_row.find(':', colon + 1)) {
    size_t start = colon;
    while (start > 0 && digit(start - 1)) --start;
    if (start == colon || !digit(colon + 1) || !digit(colon + 2) || digit(colon + 3)) continue;
    return std::stoi(status_row.substr(start, colon - start)) * 60 +
           std::stoi(status_row.substr(colon + 1, 2));
  }
  return std::nullopt;
}

// A host game with one player and the module set up, kelwick beside its
// settings. The player has a horse and 32,000 children, so he meets nothing
// on the way out whatever the draws: his way out is always the same
// screens. The news file is there, so no message names the directories.
std::unique_ptr<VisitWorld> QuietWorld() {
  auto world = std::make_unique<VisitWorld>(
      std::vector<PlayerSpec>{{"`%Sir Test", "Test Caller", [](HostPlayerRecord& r) {
                                 r.OnNow = 0;
                                 r.Horse = 1;
                                 r.Kids = 32000;
                               }}});
  world->WriteConfig(5);
  world->WriteHandOff(1, 0, 60, 1);
  std::ofstream(world->host_dir() + "LOGNOW.TXT") << "";
  std::filesystem::copy_file(KELWICK_BINARY, world->module_dir() + "kelwick");
  return world;
}

class WatchedVisit : public ::testing::Test {
 protected:
  std::string SocketPath() const { return world.module_dir() + SocketName(1, HostTag()); }
  // The caller past the version screen, at the front yard's menu.
  void ToTheFrontYard(CallerOnPipes& caller) {
    ASSERT_TRUE(caller.WaitFor("MORE")) << caller.Visible();
    caller.Type("\r");
    ASSERT_TRUE(caller.WaitFor("What is your choice?")) << caller.Visible();
  }
  std::unique_ptr<PtyProgram> Watch() {
    auto watch = std::make_unique<PtyProgram>(
        PtyLaunch{world.module_dir() + "kelwick", {"WATCH", "1"}, world.module_dir()});
    EXPECT_TRUE(watch->WaitFor("What is your choice?")) << watch->screen().Picture();
    return watch;
  }
  std::unique_ptr<PtyProgram> Nodes() {
    return std::make_unique<PtyProgram>(
        PtyLaunch{world.module_dir() + "kelwick", {"NODES"}, world.module_dir()});
  }

  std::unique_ptr<VisitWorld> owner = QuietWorld();
  VisitWorld& world = *owner;
};

// Waits until `check` holds, reading the console meanwhile (the status
// line's countdown moves every second, so two pictures are compared at a
// moment when neither is changing).
template <typename Check>
bool Eventually(PtyProgram& watch, Check check) {
  const auto deadline = SteadyClock::now() + milliseconds(3000);
  while (!check()) {
    if (SteadyClock::now() >= deadline) return false;
    watch.WaitFor("\x01never\x01", milliseconds(50));
  }
  return true;
}

TEST_F(WatchedVisit, TheConsoleShowsTheNodesScreenCellForCell) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  auto watch = Watch();
  FrameWatcher frames(SocketPath());
  // Cell for cell the node's local screen, status line included, as its
  // frames give it; above the status line what the caller sees.
  EXPECT_TRUE(Eventually(
      *watch, [&] { return CellsAsText(watch->screen()) == CellsAsText(frames.Screen()); }))
      << CellsAsText(watch->screen()) << CellsAsText(frames.Screen());
  caller.Drain();
  for (int row = 1; row < LocalScreen::kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(watch->screen().RowText(row), caller.screen().RowText(row));
    EXPECT_EQ(watch->screen().RowAttributes(row), caller.screen().RowAttributes(row));
  }
  EXPECT_EQ(CursorOf(watch->screen()).column, caller.screen().CursorColumn());
  EXPECT_EQ(CursorOf(watch->screen()).row, caller.screen().CursorScreenRow());
  EXPECT_NE(watch->screen().RowText(LocalScreen::kRows).find("Test Caller"), std::string::npos);
}

// Idle time has to pass for real: two seconds at the front yard's prompt.
TEST_F(WatchedVisit, AnAttachedConsoleAndItsNodeIdleWithoutBusyWaiting) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  auto watch = Watch();
  const long node_before = CpuTicks(caller.pid()), console_before = CpuTicks(watch->pid());
  std::this_thread::sleep_for(milliseconds(2000));
  // The status line's countdown is all that moves: a frame a second. A
  // loop that polls would cost a core's worth, some 200 ticks.
  EXPECT_LE(CpuTicks(caller.pid()) - node_before, 3);
  EXPECT_LE(CpuTicks(watch->pid()) - console_before, 3);
}

TEST_F(WatchedVisit, F5FromTheConsoleOpensTheChatAndItsTypingReachesTheCaller) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  auto watch = Watch();
  watch->Type(kF5);
  ASSERT_TRUE(caller.WaitFor("Press CTRL-X to Exit (Sysop)")) << caller.Visible();
  ASSERT_TRUE(watch->WaitFor("Press CTRL-X to Exit (Sysop)"));
  watch->Type("Hello from the sysop");
  EXPECT_TRUE(caller.WaitFor("Hello from the sysop")) << caller.Visible();
  EXPECT_TRUE(watch->WaitFor("Hello from the sysop"));
  // Ctrl-X from the console ends the chat; the visit goes on where it was.
  watch->Type("\x18");
  EXPECT_TRUE(caller.WaitFor("What is your choice?")) << caller.Visible();
}

TEST_F(WatchedVisit, F7AddsFiveMinutesOnTheStatusLine) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  auto watch = Watch();
  const std::optional<int> before = SecondsLeftShown(watch->Row(LocalScreen::kRows));
  ASSERT_TRUE(before) << watch->Row(LocalScreen::kRows);
  watch->Type(kF7);
  std::optional<int> after;
  EXPECT_TRUE(Eventually(*watch, [&] {
    after = SecondsLeftShown(watch->Row(LocalScreen::kRows));
    return after && *after > *before + 4 * 60;
  })) << watch->Row(LocalScreen::kRows);
  EXPECT_LE(*after, *before + 5 * 60);
}

TEST_F(WatchedVisit, F10EndsTheVisitWithOneAndTheRecordsSaved) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  auto watch = Watch();
  const ino_t hand_off = InodeOf(world.host_dir() + "INFO.1");
  watch->Type(kF10);
  EXPECT_EQ(caller.Finish(), 1) << caller.Visible();
  EXPECT_EQ(watch->ExitCode(), 0);
  EXPECT_TRUE(watch->ScreenHolds("Node 1 has ended its run.")) << watch->screen().Picture();
  // Saved: the player's record (on line, as the game has him), his visit,
  // the hand-off file rewritten through a new file; the socket is gone.
  EXPECT_EQ(world.PlayerOnDisk(0).OnNow, 1);
  EXPECT_EQ(world.VisitorsOnDisk().size(), 1u);
  EXPECT_NE(InodeOf(world.host_dir() + "INFO.1"), hand_off);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(WatchedVisit, DetachingLeavesTheVisitGoing) {
  CallerOnPipes caller(world);
  ToTheFrontYard(caller);
  {
    auto watch = Watch();
    watch->Type(kDetach);
    EXPECT_EQ(watch->ExitCode(), 0);
    EXPECT_TRUE(watch->ScreenHolds("Detached from node 1; its run goes on."));
  }
  // Back to town, no stats, no reports, the goodbye.
  caller.Type("h");
  ASSERT_TRUE(caller.WaitFor("Choices:")) << caller.Visible();
  caller.Type("n");
  ASSERT_TRUE(caller.WaitFor("Choices:")) << caller.Visible();
  caller.Type("n");
  ASSERT_TRUE(caller.WaitFor("MORE")) << caller.Visible();
  caller.Type("\r");
  EXPECT_EQ(caller.Finish(), 0) << caller.Visible();
}

TEST_F(WatchedVisit, NodesListsTheNodeAndAfterASigkillRemovesItsSocket) {
  {
    CallerOnPipes caller(world);
    ToTheFrontYard(caller);
    auto nodes = Nodes();
    EXPECT_EQ(nodes->ExitCode(), 0);
    EXPECT_TRUE(
        nodes->ScreenHolds("Node 1: Test Caller, playing Sir Test, 60 minutes left, in "
                           "Front Yard, since "))
        << nodes->screen().Picture();
    ::kill(caller.pid(), SIGKILL);
    caller.Finish();
  }
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));
  auto nodes = Nodes();
  EXPECT_EQ(nodes->ExitCode(), 0);
  EXPECT_TRUE(nodes->ScreenHolds("No node is running.")) << nodes->screen().Picture();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

// Looks at the sign before the caller heads out, at most: a console's
// socket of the usual size is full after twenty or so.
constexpr int kMostLooks = 100;

// The caller's way out of the house after `looks` looks at the sign (until
// `look_again` says no when it is given): screen after screen for a console
// to fall behind on. Returns how many, or -1 when a screen did not come.
int WalkOut(CallerOnPipes& caller, int looks, const std::function<bool()>& look_again = {}) {
  int looked = 0;
  for (; looked < looks && (!look_again || look_again()); ++looked) {
    caller.Type("l");
    if (!caller.WaitFor("MORE")) return -1;
    caller.Type("\r");
    if (!caller.WaitFor("What is your choice?")) return -1;
  }
  for (auto [keys, shown] : {std::pair{"h", "Choices:"}, {"n", "Choices:"}, {"n", "MORE"}}) {
    caller.Type(keys);
    if (!caller.WaitFor(shown)) return -1;
  }
  caller.Type("\r");
  return looked;
}

// A console attached, that then never reads: once its socket is full, the
// node's frames for it find no room. The caller plays the same walk with it
// and without it (in a world of its own, alike); this test takes about
// three seconds of real play.
TEST_F(WatchedVisit, AConsoleThatNeverReadsChangesNothingForTheCaller) {
  struct Walk {
    std::string seen;
    milliseconds took;
    int exit_code;
  };
  auto walk = [this](VisitWorld& in, int looks, const std::function<bool()>& look_again,
                     int& looked) {
    CallerOnPipes caller(in);
    ToTheFrontYard(caller);
    const auto start = SteadyClock::now();
    looked = WalkOut(caller, looks, look_again);
    const int exit_code = caller.Finish();
    return Walk{caller.seen(), std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start),
                exit_code};
  };

  // With the console: the looks go on until its socket takes no more (what
  // it holds stays the same over two looks).
  Descriptor stuck;
  int held = -1, same_for = 0;
  auto until_full = [&] {
    if (!stuck) {
      std::string error;
      bool refused = false;
      std::optional<Descriptor> connected = Connect(SocketPath(), error, refused);
      EXPECT_TRUE(connected) << error;
      if (!connected) return false;
      stuck = std::move(*connected);
      const std::string attach = Encode(Attach{true});
      EXPECT_EQ(::send(stuck.get(), attach.data(), attach.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(attach.size()));
      return true;
    }
    int now_held = 0;
    EXPECT_EQ(::ioctl(stuck.get(), FIONREAD, &now_held), 0);
    same_for = now_held == held ? same_for + 1 : 0;
    held = now_held;
    return same_for < 2;
  };
  int looks = 0;
  const Walk watched = walk(world, kMostLooks, until_full, looks);
  ASSERT_GT(looks, 0);
  ASSERT_LT(looks, kMostLooks) << "the console's socket never filled";
  std::unique_ptr<VisitWorld> other = QuietWorld();
  int looked_alone = 0;
  const Walk alone = walk(*other, looks, {}, looked_alone);
  EXPECT_EQ(looked_alone, looks);

  // Full to the end: the node's last words to the console found no room.
  MessageReader reader;
  char buffer[16384];
  for (ssize_t count; (count = ::recv(stuck.get(), buffer, sizeof buffer, 0)) > 0;)
    reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
  std::optional<Message> last;
  while (std::optional<Message> message = reader.Next()) last = message;
  EXPECT_FALSE(reader.Failed());
  EXPECT_NE(last, Message{Notice{"The node's run is over."}});

  // The same screens, byte for byte, in about the same time: the node never
  // waited for the console.
  EXPECT_EQ(watched.exit_code, 0);
  EXPECT_EQ(alone.exit_code, 0);
  EXPECT_EQ(watched.seen, alone.seen);
  // (A node that waited on the console would stall for good at its first
  // full write; the margin is for a busy machine.)
  EXPECT_LT(watched.took, alone.took * 2 + milliseconds(1000))
      << watched.took.count() << " ms against " << alone.took.count() << " ms";
}

}  // namespace
}  // namespace kw::watch
