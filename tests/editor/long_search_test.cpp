// The player search over a large sparse database, in virtual time: it reads
// in batches under short lock holds, shows how far it has come once it runs
// long, stops at Esc with the record shown before, and still finds a record
// far in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "editor/search.h"
#include "platform/lock_trace.h"
#include "tests/editor/editor_fixture.h"

namespace kw::editor {
namespace {

// Virtual time in which every reading of the clock costs a millisecond: a
// disk that takes its time, so a search of a few hundred thousand records
// runs long enough (in virtual time) to show its progress and to meet a key
// scripted for a moment in its middle.
class SlowDiskClock final : public Clock {
 public:
  explicit SlowDiskClock(VirtualClock& time) : time_(time) {}
  int64_t MonotonicMs() override {
    time_.Advance(1);
    return time_.MonotonicMs();
  }
  CalendarTime Now() override { return time_.Now(); }
  void SleepMs(int64_t ms) override { time_.SleepMs(ms); }
  void WaitForInput(std::span<const int> fds, int64_t timeout_ms) override {
    time_.WaitForInput(fds, timeout_ms);
  }
  bool WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) override {
    return time_.WaitForRoom(fd, wake_fds, timeout_ms);
  }

 private:
  VirtualClock& time_;
};

constexpr const char* kProgress = "Esc stops the search.";

// One editor with a sparse database, the record screen of record 1 drawn.
struct SearchWorld {
  SearchWorld(int64_t records, int64_t far_record) {
    WriteSparseDatabase(
        directory.path() + kVisitorDatabaseName, records,
        {{0, Player("Jane", "Lady")}, {far_record, Player("Far Away", "Wanderer")}});
    run.database_name = run.database = directory.path() + kVisitorDatabaseName;
    run.console.SetBacktickCodesOn(true);
    trace = std::make_unique<LockTrace>(directory.path() + "trace");
    clock.set_lock_trace(trace.get());
    keyboard.watch_for = kProgress;
    LoadCurrent(run);
    DrawRecordScreen(run);
  }

  VirtualClock time;
  SlowDiskClock clock{time};
  ScriptedTerminal terminal{time, TerminalMode::kAttached};
  KeyScreensTerminal keyboard{terminal};
  TemporaryDirectory directory;
  std::unique_ptr<LockTrace> trace;
  LocalScreen screen;
  EditorRun run{screen, &keyboard, clock};
};

TEST(LongSearch, StopsAtEscShowsItsProgressAndHoldsTheLockBriefly) {
  constexpr int64_t kRecords = 200000;  // 21.8 MB, sparse
  constexpr int64_t kNever = 10000000;  // a key nobody reaches
  const struct {
    const char* name;
    int64_t records;
    const char* sought;
    LocalKey answer;
    int64_t answer_at_ms;
    int64_t shown;  // CurrentIndex afterwards
    const char* dialog;  // asked or shown before the end; "" for none
    bool progress;
  } cases[] = {
      {"Esc in the middle stops it", kRecords, "far\r", {27, 0}, 800, 0, "", true},
      {"a long search finds a record far in", kRecords, "far\r", {'y', 0}, kNever / 2,
       kRecords - 1, "Wanderer known as Far Away?", true},
      {"a long search that finds nothing", kRecords, "nobody\r", {'\r', 0}, kNever / 2, 0,
       "No match found for nobody!", true},
      {"a short search looks as before", 4, "far\r", {'y', 0}, 0, 3,
       "Wanderer known as Far Away?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchWorld world(c.records, c.records - 1);
    const LocalScreen::Grid before = world.screen.Cells();
    world.terminal.AddKeys(c.sought);
    world.terminal.AddKey(c.answer, c.answer_at_ms);
    world.terminal.AddKey('\r', kNever);  // ends a search that never stops
    SearchPlayer(world.run);

    EXPECT_EQ(world.run.CurrentIndex, c.shown);
    EXPECT_EQ(world.run.record.RealName, c.shown == 0 ? "Jane" : "Far Away");
    EXPECT_EQ(world.terminal.keys_left(), 1u) << "the spare key was taken";
    if (*c.dialog) {
      EXPECT_TRUE(world.keyboard.ShownAtAKey(c.dialog)) << c.dialog;
    }
    // At Esc nothing is asked and nothing is shown: the search ends at once.
    if (c.answer == LocalKey{27, 0}) {
      EXPECT_FALSE(world.keyboard.ShownAtAKey("Are you looking for:"));
      EXPECT_FALSE(world.keyboard.ShownAtAKey(" Search Error! "));
      EXPECT_LT(world.time.MonotonicMs(), c.answer_at_ms + 1000);
    }
    if (c.shown == 0) {
      EXPECT_TRUE(world.screen.Cells() == before) << world.screen.Picture();
    }
    EXPECT_EQ(world.keyboard.presented_watched > 0, c.progress);
    EXPECT_FALSE(Shows(world.screen, kProgress));

    // Batches, not a lock round per record, each hold short.
    const std::vector<double> holds =
        LockHoldsMs(ReadBytes(world.directory.path() + "trace"), "KELWPLAY.DAX");
    ASSERT_FALSE(holds.empty());
    if (c.records == kRecords) {
      EXPECT_LT(holds.size(), static_cast<size_t>(kRecords / 100));
    }
    EXPECT_LT(*std::max_element(holds.begin(), holds.end()), kLongestHoldMs);
  }
}

}  // namespace
}  // namespace kw::editor
