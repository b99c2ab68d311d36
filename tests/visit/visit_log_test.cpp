// The visit log: a line for every run that began a visit, whatever ended it,
// written once after the records are saved; the gains of the visit alone;
// off while its file is missing; rotated at its size; whole lines when nodes
// log at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gamefiles/visit_log.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/lock_trace.h"
#include "platform/signals.h"
#include "program/run.h"
#include "tests/harness/event_clock.h"
#include "tests/visit/visit_world.h"
#include "visitors/data_files.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kF8 = 66, kF10 = 68;

// Version screen MORE, head back to town, the porch's MORE, no stats, no
// reports, goodbye MORE.
constexpr const char* kStraightThrough = "\rH\rNN\r";
// Into the house, up to the hall, the attic, and out of it with X.
constexpr const char* kFleeFromTheAttic = "\rG\rEEWX\r";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "a line without its end";
  return lines;
}

// The time stamp of a run's end `ms` into the virtual clock's day, which
// starts at noon.
std::string VirtualTimeAt(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "2000-01-01 %02d:%02d:%02d ", static_cast<int>(12 + ms / 3600000),
                static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
  return text;
}

// A line without its time stamp ("YYYY-MM-DD HH:MM:SS ").
std::string AfterTheTime(const std::string& line) { return line.size() > 20 ? line.substr(20) : ""; }

// Gareth is player 1 of two, visiting on node 3, with the log turned on.
std::unique_ptr<VisitWorld> GarethOnNodeThree(int minutes = 60) {
  auto world = std::make_unique<VisitWorld>(std::vector<PlayerSpec>{
      {.name = "Aldous", .real_name = "Aldous Pike", .change = {}}, PlayerSpec{}});
  world->WriteConfig(5);
  world->WriteHandOff(3, 1, minutes);
  std::ofstream(world->module_dir() + kVisitLogName);
  return world;
}

VisitOptions OnNodeThree(std::string keys) {
  VisitOptions options;
  options.node = 3;
  options.keys = std::move(keys);
  options.random = ThenNothingOnTheWayOut({});
  return options;
}

// The visit reads a player file that has become a link: the run's I/O error.
void PlayerFileBecomesALink(const VisitWorld& world, Run& run) {
  run.module_entry = [&world](Run& current) {
    const std::string players = world.host_dir() + "PLAYER.DAT";
    fs::rename(players, players + ".real");
    fs::create_symlink(players + ".real", players);
    RunModuleVisit(current);
  };
}

// Each ending, set up as it comes about: keys, the sysop's key at 40 s, the
// minutes the game granted, a missing or full setting, a signal, a file the
// visit cannot read. The line holds the node, the player's record number and
// name, the whole minutes the run took and the ending's word.
TEST(VisitLog, EveryEndingLeavesOneLineWithItsWord) {
  using SetUp = std::function<void(VisitWorld&, VisitOptions&)>;
  auto sysop_key = [](uint8_t key) -> SetUp {
    return [key](VisitWorld&, VisitOptions& options) {
      options.script_terminal = [key](ScriptedTerminal& terminal) {
        terminal.AddExtendedKey(key, 40000);
      };
    };
  };
  struct Case {
    const char* name;
    int minutes_granted;
    std::string keys;
    SetUp set_up;
    int exit_code;
    const char* line;  // after the time
  };
  const Case cases[] = {
      {"back to town", 60, kStraightThrough, {}, 0,
       "node=3 player=1 name=\"Gareth\" minutes=3 ended=normal"},
      {"fled the house", 60, kFleeFromTheAttic, {}, 0,
       "node=3 player=1 name=\"Gareth\" minutes=4 ended=hurried"},
      {"over the daily limit", 60, kStraightThrough,
       [](VisitWorld& world, VisitOptions&) { world.WriteConfig(0); }, 0,
       "node=3 player=1 name=\"Gareth\" minutes=1 ended=refused"},
      {"no settings", 60, "",
       [](VisitWorld& world, VisitOptions&) { fs::remove(world.module_dir() + kConfigFileName); },
       0, "node=3 player=1 name=\"Gareth\" minutes=0 ended=refused"},
      {"time up", 2, "\r", {}, 1, "node=3 player=1 name=\"Gareth\" minutes=2 ended=time"},
      {"F8 to the floor", 5, "", sysop_key(kF8), 1,
       "node=3 player=1 name=\"Gareth\" minutes=0 ended=time"},
      {"no key for the inactivity limit", 60, "", {}, 1,
       "node=3 player=1 name=\"Gareth\" minutes=5 ended=inactivity"},
      {"hung up", 60, "\r",
       [](VisitWorld&, VisitOptions& options) { options.hang_up_after_keys = true; }, 1,
       "node=3 player=1 name=\"Gareth\" minutes=1 ended=hang-up"},
      {"F10", 60, "", sysop_key(kF10), 1,
       "node=3 player=1 name=\"Gareth\" minutes=0 ended=sysop"},
      {"SIGTERM", 60, "",
       [](VisitWorld&, VisitOptions& options) {
         options.prepare = [](kw::Run& run) {
           run.module_entry = [](kw::Run& current) {
             std::raise(SIGTERM);
             RunModuleVisit(current);
           };
         };
       },
       1, "node=3 player=1 name=\"Gareth\" minutes=0 ended=signal"},
      {"a file error", 60, "",
       [](VisitWorld& world, VisitOptions& options) {
         options.prepare = [&world](kw::Run& run) { PlayerFileBecomesALink(world, run); };
       },
       2, "node=3 player=1 name=\"Gareth\" minutes=0 ended=file-error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = GarethOnNodeThree(c.minutes_granted);
    VisitOptions options = OnNodeThree(c.keys);
    if (c.set_up) c.set_up(*world, options);
    // The board's signals as the real program takes them, for the run.
    TerminationSignals signals;

    VisitResult visit = RunVisit(*world, options);
    EXPECT_EQ(visit.exit_code, c.exit_code);
    const std::vector<std::string> lines = LinesOf(world->ReadModuleFile(kVisitLogName));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterTheTime(lines[0]), c.line);
    // The virtual clock's local time when the run ended.
    EXPECT_EQ(lines[0].substr(0, 20), VirtualTimeAt(visit.virtual_ms));
  }
}

// The line lists the visitor record's totals the visit changed, also when
// the door ended it; a second visit that day that gains nothing lists
// nothing, though the day's record still holds the first one's totals.
TEST(VisitLog, GainsAreWhatTheVisitItselfChanged) {
  struct Case {
    const char* name;
    PlayerChange player;
    std::string keys;
    std::vector<int32_t> draws;
    bool hang_up;
    const char* line_end;
  };
  const Case cases[] = {
      // Saucer: refreshed, 15 forest fights; glass: 20 max hit points; plate:
      // nothing. Then out, nothing on the way.
      {"the kitchen's three dishes", {}, "\rG\rEWCE\rED\rLD\rW\rGGH\rNN\r",
       ThenNothingOnTheWayOut({0, 0, 7, 1, 4, 3, 2, 0, 0}), false,
       " ended=normal maxhp=+20 fights=+15"},
      // The wall's trade up, the new weapon dropped on the foot; hung up at
      // the MORE after it.
      {"a dropped weapon, then a hang-up",
       [](HostPlayerRecord& p) {
         p.WeaponNumber = 12;
         p.WeaponName = "Crystal Shard";
         p.Strength = 600;
       },
       "\rG\rELTY", {12, 1}, true, " ended=hang-up hp=-25 str=-45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = OnePlayerWorld(c.player);
    std::ofstream(world->module_dir() + kVisitLogName);
    VisitOptions first;
    first.keys = c.keys;
    first.random = c.draws;
    first.hang_up_after_keys = c.hang_up;
    RunVisit(*world, first);
    VisitOptions again;
    again.keys = kStraightThrough;
    again.random = ThenNothingOnTheWayOut({});
    ASSERT_EQ(RunVisit(*world, again).exit_code, 0);

    const std::vector<std::string> lines = LinesOf(world->ReadModuleFile(kVisitLogName));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(c.line_end)) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" ended=normal")) << lines[1];
    EXPECT_EQ(world->VisitorsOnDisk().at(0).VisitsToday, 2);
  }
}

// Whatever the game's name holds, the line stays one line of UTF-8 that a
// reader can split at its blanks: the name quoted, its quotes and
// backslashes escaped, control bytes as '?', code page 437 converted.
TEST(VisitLog, TheLineKeepsAnyNameInItsQuotes) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"Gareth", "name=\"Gareth\""},
      {"`2Sir \"Bob\"", "name=\"`2Sir \\\"Bob\\\"\""},
      {"back\\slash", "name=\"back\\\\slash\""},
      {"bell\x07\r\nend", "name=\"bell???end\""},
      {"M\x81ller", "name=\"M\xC3\xBCller\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    VisitLogEntry entry;
    entry.time = CalendarTime{.year = 2027, .month = 1, .day = 2, .hour = 6, .minute = 5, .second = 9};
    entry.node = 12;
    entry.name = c.name;
    entry.record_number = 300;
    entry.minutes = 7;
    entry.ended_by = VisitEndedBy::kFileError;
    entry.gains = {{"gold", 1500}, {"hp", -3}};
    EXPECT_EQ(VisitLogLine(entry), std::string("2027-01-02 06:05:09 node=12 player=300 ") +
                                       c.shown + " minutes=7 ended=file-error gold=+1500 hp=-3\n");
  }
}

TEST(VisitLog, OffWhileItsFileIsMissing) {
  auto world = OnePlayerWorld();
  ASSERT_EQ(RunVisit(*world, OnNodeThree(kStraightThrough)).exit_code, 0);
  for (const char* name : {kVisitLogName, kRotatedVisitLogName, "KELWVLOG.TXX"})
    EXPECT_FALSE(fs::exists(world->module_dir() + name)) << name;
}

// The events of the lock trace, in order, as "<event> <file name>".
std::vector<std::string> TracedEvents(const std::string& trace_file) {
  std::vector<std::string> events;
  std::ifstream trace(trace_file);
  for (std::string pid, ns, event, path, rest; trace >> pid >> ns >> event >> path;) {
    std::getline(trace, rest);
    events.push_back(event + " " + FileNameOf(path));
  }
  return events;
}

// The line comes after the last save of the host record and the hand-off's
// rewrite, the last writes of the run.
TEST(VisitLog, IsWrittenAfterTheRecordsAreSaved) {
  auto world = GarethOnNodeThree();
  TemporaryDirectory traces;
  const std::string trace_file = traces.path() + "trace";
  LockTrace trace(trace_file);
  VisitOptions options = OnNodeThree(kStraightThrough);
  options.prepare = [&trace](kw::Run& run) { run.services.clock->set_lock_trace(&trace); };
  ASSERT_EQ(RunVisit(*world, options).exit_code, 0);
  const std::vector<std::string> events = TracedEvents(trace_file);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back(), "release KELWVLOG.TXX");
  EXPECT_EQ(events[events.size() - 2], "append KELWVLOG.TXT");
  std::vector<std::string> writes;
  for (const std::string& event : events)
    if (!event.starts_with("take") && !event.starts_with("release")) writes.push_back(event);
  ASSERT_EQ(std::count(writes.begin(), writes.end(), "append KELWVLOG.TXT"), 1);
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[writes.size() - 2], "write PLAYER.DAT");
}

// A log the run cannot write ends it with its own I/O error report, after
// the report of an error the visit ended on, and costs no record its save.
TEST(VisitLog, ALogThatCannotBeWrittenIsReportedAfterTheVisitsOwnError) {
  for (bool visit_error : {false, true}) {
    SCOPED_TRACE(visit_error ? "the visit ended on a file error" : "a normal visit");
    auto world = GarethOnNodeThree();
    TemporaryDirectory elsewhere;
    const std::string target = elsewhere.Write("kept", "not the log\n");
    const std::string log = world->module_dir() + kVisitLogName;
    fs::remove(log);
    fs::create_symlink(target, log);
    VisitOptions options = OnNodeThree(kStraightThrough);
    if (visit_error) options.prepare = [&world](kw::Run& run) { PlayerFileBecomesALink(*world, run); };

    VisitResult visit = RunVisit(*world, options);
    EXPECT_EQ(visit.exit_code, 2);
    ASSERT_FALSE(visit.sysop_reports.empty());
    EXPECT_EQ(visit.sysop_reports.back(), "I/O error: cannot open " + log + ": is a symbolic link");
    if (visit_error) {
      EXPECT_GE(visit.sysop_reports.size(), 2u);
      EXPECT_TRUE(Contains(visit.sysop_reports.front(), "PLAYER.DAT")) << visit.sysop_reports.front();
    } else {
      EXPECT_EQ(visit.sysop_reports.size(), 1u);
      EXPECT_EQ(world->VisitorsOnDisk().at(0).VisitsToday, 1);
      EXPECT_TRUE(Contains(world->ReadHostFile("INFO.3"), "Gareth Lund"));
    }
    EXPECT_EQ(ReadBytes(target), "not the log\n");
  }
}

// Lines of `size` bytes, each naming its number.
std::string LineOfSize(int number, size_t size) {
  std::string line = "line " + std::to_string(number) + " ";
  line.resize(size - 1, '.');
  return line + "\n";
}

// At 100 bytes: a line that would pass the size moves the log aside (an
// older rotated file is dropped) and starts a new file of the old one's mode;
// a line longer than the size still goes into an empty log.
TEST(VisitLog, RotatesWhenALineWouldPassItsSize) {
  TemporaryDirectory module;
  EventClock clock;
  const std::string log = module.Write(kVisitLogName, "");
  const std::string rotated = module.path() + kRotatedVisitLogName;
  ASSERT_EQ(::chmod(log.c_str(), 0640), 0);
  for (int n = 1; n <= 5; ++n)
    ASSERT_TRUE(AppendToVisitLog(module.path(), LineOfSize(n, 40), clock, 100));
  EXPECT_EQ(ReadBytes(rotated), LineOfSize(3, 40) + LineOfSize(4, 40));
  EXPECT_EQ(ReadBytes(log), LineOfSize(5, 40));
  struct stat info{};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_TRUE(AppendToVisitLog(module.path(), LineOfSize(6, 150), clock, 100));
  EXPECT_EQ(ReadBytes(rotated), LineOfSize(5, 40));
  EXPECT_EQ(ReadBytes(log), LineOfSize(6, 150));
  EXPECT_FALSE(fs::exists(module.path() + "KELWVLOG.TXX"));
}

// The run's size for the log is the one a visit rotates at.
TEST(VisitLog, AVisitRotatesAtTheRunsSize) {
  auto world = GarethOnNodeThree();
  const std::string before = LineOfSize(1, 120) + LineOfSize(2, 120);
  std::ofstream(world->module_dir() + kVisitLogName, std::ios::binary) << before;
  VisitOptions options = OnNodeThree(kStraightThrough);
  options.prepare = [](kw::Run& run) { run.visit_log.rotate_at_bytes = 256; };
  ASSERT_EQ(RunVisit(*world, options).exit_code, 0);
  EXPECT_EQ(world->ReadModuleFile(kRotatedVisitLogName), before);
  const std::vector<std::string> lines = LinesOf(world->ReadModuleFile(kVisitLogName));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" ended=normal"));
}

// Another node holds the log's lock, and while we wait it rotates the log
// and adds its line: ours follows it whole, and the size is judged from the
// log as the other node left it, so the log is not rotated a second time.
TEST(VisitLog, TheSizeIsJudgedUnderTheLock) {
  TemporaryDirectory module;
  const std::string log = module.Write(kVisitLogName, LineOfSize(0, 90));
  EventClock clock;
  HeldLock other = LockFile(log, clock);
  clock.At(500, [&] {
    RotateFile(other, log, module.path() + kRotatedVisitLogName);
    AppendToFile(other, log, LineOfSize(1, 40));
    UnlockFile(other);
  });
  ASSERT_TRUE(AppendToVisitLog(module.path(), LineOfSize(2, 40), clock, 100));
  EXPECT_GE(clock.MonotonicMs(), 500);  // it did wait
  EXPECT_EQ(ReadBytes(module.path() + kRotatedVisitLogName), LineOfSize(0, 90));
  EXPECT_EQ(ReadBytes(log), LineOfSize(1, 40) + LineOfSize(2, 40));
}

// Two nodes logging as fast as they can, 24,800 bytes in all at a size of
// 16 KiB, so the log is rotated once: every line once and whole, in the log
// or the rotated file (a second rotation would drop the first one's lines).
TEST(VisitLog, TwoNodesAtOnceNeverSplitOrDoubleALine) {
  TemporaryDirectory module;
  const std::string log = module.Write(kVisitLogName, "");
  constexpr int kLines = 200;
  auto node = [&module](char who) {
    SystemClock clock;
    for (int n = 0; n < kLines; ++n)
      AppendToVisitLog(module.path(), std::string(1, who) + " " + LineOfSize(n, 60), clock,
                       16 * 1024);
  };
  std::thread a(node, 'a'), b(node, 'b');
  a.join();
  b.join();
  std::vector<std::string> lines =
      LinesOf(ReadBytes(module.path() + kRotatedVisitLogName) + ReadBytes(log));
  ASSERT_EQ(lines.size(), 2u * kLines);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected;
  for (char who : {'a', 'b'})
    for (int n = 0; n < kLines; ++n) {
      std::string line = std::string(1, who) + " " + LineOfSize(n, 60);
      line.pop_back();
      expected.push_back(line);
    }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace kw
