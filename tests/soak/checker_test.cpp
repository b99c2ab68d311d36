// The soak's checker on small hand-made traces: a clean run passes, and each
// kind of fault it exists to catch is reported.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_record.h"
#include "tests/soak/checker.h"
#include "visit/news.h"
#include "visitors/visitor_record.h"

namespace kw::soak {
namespace {

constexpr int64_t kMs = 1000000;
const std::string kHost = "/h/";
const std::string kModule = "/m/";
const std::string kPlayers = kHost + "PLAYER.DAT";
const std::string kNews = kHost + "LOGNOW.TXT";
const std::string kDatabase = kModule + "KELWPLAY.DAT";
const std::string kBackup = kModule + "KELWBACK.DAT";

std::string Visitor(const std::string& name, int visits) {
  VisitorRecord record;
  record.RealName = name;
  record.LordName = "L" + name;
  record.VisitsToday = static_cast<uint8_t>(visits);
  return EncodeVisitorRecord(record);
}

// Ann's record with another lord's name and her one visit: a write of hers
// the trace may or may not hold.
std::string RenamedAnn() {
  VisitorRecord record;
  record.RealName = "Ann";
  record.LordName = "Renamed";
  record.VisitsToday = 1;
  return EncodeVisitorRecord(record);
}

std::string PlayerRecord(uint8_t fill, int32_t gold) {
  HostRecordBytes raw;
  raw.fill(fill);
  HostPlayerRecord record = DecodeHostRecord(raw);
  record.Gold = gold;
  HostRecordBytes bytes = EncodeHostRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

// Two players, two visits (pids 100 and 200), each entering, playing and
// saving, the second one's house adding a news entry.
struct Fixture {
  SoakRun run;
  std::string trace;
  int64_t now = 1000 * kMs;

  Fixture() {
    run.files = {kPlayers, kDatabase, kBackup, kNews, {}, {}};
    run.files.start[kPlayers] = PlayerRecord(0x11, 5) + PlayerRecord(0x22, 5);
    run.files.start[kDatabase] = std::nullopt;
    run.files.start[kBackup] = std::nullopt;
    run.files.start[kNews] = std::string("header\r\n");
    run.real_names = {"Ann", "Bob"};
    run.visits = {VisitOf(100, 0), VisitOf(200, 1)};
  }

  static Visit VisitOf(pid_t pid, int player) {
    Visit visit;
    visit.pid = pid;
    visit.node = player + 1;
    visit.player = player;
    visit.start_ns = 0;
    visit.end_ns = 1000000 * kMs;
    visit.entry_on_screen = true;
    return visit;
  }

  // A visit of Bob's that never got to the house (killed, or on a full disk).
  Visit& AddQuietVisit(pid_t pid) {
    run.visits.push_back(VisitOf(pid, 1));
    run.visits.back().entry_on_screen = false;
    return run.visits.back();
  }

  void Line(pid_t pid, const std::string& rest) {
    now += kMs;
    trace += std::to_string(pid) + " " + std::to_string(now) + " " + rest + "\n";
  }
  void Take(pid_t pid, const std::string& file) { Line(pid, "take " + LockOf(file)); }
  void Release(pid_t pid, const std::string& file) { Line(pid, "release " + LockOf(file)); }
  void Write(pid_t pid, const std::string& file, size_t offset, const std::string& bytes) {
    Line(pid, "write " + file + " " + std::to_string(offset) + " " + TraceHex(bytes));
  }
  void Replace(pid_t pid, const std::string& file, const std::string& bytes) {
    Line(pid, "replace " + file + " " + TraceHex(bytes));
  }
  // Ann's node (100) takes the file's lock and is stopped for 5 s; Bob's
  // (200) takes the lock over 3.1 s in.
  void TakenOverWhileStopped(const std::string& file) {
    Take(100, file);
    run.faults.push_back({FaultKind::kStop, 100, now, now + 5000 * kMs});
    now += 3100 * kMs;
    Line(200, "takeover " + LockOf(file));
  }
  void Locked(pid_t pid, const std::string& file, const std::function<void()>& inside) {
    Take(pid, file);
    inside();
    Release(pid, file);
  }

  // The entry: the database record and its backup under the database's lock.
  void Enter(pid_t pid, const std::string& database_after, size_t offset, const std::string& record) {
    Locked(pid, kDatabase, [&] {
      if (database_after.size() == record.size())
        Replace(pid, kDatabase, record);
      else
        Write(pid, kDatabase, offset, record);
      Locked(pid, kBackup, [&] { Replace(pid, kBackup, database_after); });
    });
  }

  void CleanRun() {
    Enter(100, Visitor("Ann", 1), 0, Visitor("Ann", 1));
    Enter(200, Visitor("Ann", 1) + Visitor("Bob", 1), kVisitorRecordSize, Visitor("Bob", 1));
    Locked(100, kPlayers, [&] { Write(100, kPlayers, 0, PlayerRecord(0x11, 900)); });
    Locked(200, kNews, [&] {
      Line(200, "append " + kNews + " " +
                    TraceHex(std::string("  `%\r\n  Bob did it.\r\n") + kShortRule + "\r\n"));
    });
    Locked(100, kDatabase, [&] { Write(100, kDatabase, 0, Visitor("Ann", 1)); });
    Final();
  }

  // The final files as the trace replays them.
  void Final() {
    std::string database = Visitor("Ann", 1) + Visitor("Bob", 1);
    run.files.final[kPlayers] = PlayerRecord(0x11, 900) + PlayerRecord(0x22, 5);
    run.files.final[kDatabase] = database;
    run.files.final[kBackup] = database;
    run.files.final[kNews] = std::string("header\r\n  `%\r\n  Bob did it.\r\n") + kShortRule + "\r\n";
  }

  SoakReport Check() {
    std::istringstream lines(trace);
    return CheckSoak(run, lines);
  }
};

std::string Failures(const SoakReport& report) {
  std::string all;
  for (const std::string& failure : report.failures) all += failure + "\n";
  return all;
}

bool Reports(const SoakReport& report, const std::string& area, const std::string& words) {
  for (const std::string& failure : report.failures)
    if (failure.rfind(area + ": ", 0) == 0 && failure.find(words) != std::string::npos) return true;
  return false;
}

TEST(SoakTrace, ParsesEachKindAndRefusesTornLines) {
  std::optional<TraceEvent> write = ParseTraceLine("12 345 write /m/KELWPLAY.DAT 218 00ff10");
  ASSERT_TRUE(write);
  EXPECT_EQ(write->pid, 12);
  EXPECT_EQ(write->ns, 345);
  EXPECT_EQ(write->kind, TraceKind::kWrite);
  EXPECT_EQ(write->offset, 218);
  EXPECT_EQ(write->bytes, std::string("\x00\xff\x10", 3));
  std::optional<TraceEvent> lost = ParseTraceLine("12 345 lost /h/PLAYER.DAX /h/PLAYER.DAT");
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->path, "/h/PLAYER.DAX");
  EXPECT_EQ(lost->file, "/h/PLAYER.DAT");
  // An empty replacement, with or without the blank before its empty field.
  for (const char* line : {"1 2 replace /m/KELWPLAY.DAT ", "1 2 replace /m/KELWPLAY.DAT"}) {
    std::optional<TraceEvent> empty = ParseTraceLine(line);
    ASSERT_TRUE(empty) << line;
    EXPECT_TRUE(empty->bytes.empty());
  }
  for (const char* torn : {"12 345 write /m/KELWPLAY.DAT 218 00f", "12 345 write /m/KELWPLAY.DAT 218 00FF",
                           "12 345 take", "12 34512 345 take /h/PLAYER.DAX", "12 345 grab /h/PLAYER.DAX",
                           "12 345 take /h/PLAYER.DAX 12 346 release /h/PLAYER.DAX"})
    EXPECT_FALSE(ParseTraceLine(torn)) << torn;
}

TEST(SoakChecker, ALastLineCutShortIsReported) {
  Fixture f;
  f.CleanRun();
  f.trace += "1 4 take /h/PLAYER.DAX";
  SoakReport report = f.Check();
  EXPECT_TRUE(Reports(report, "trace", "a line that is no event: 1 4 take")) << Failures(report);
  EXPECT_EQ(report.failure_count, 1u) << Failures(report);
}

TEST(SoakChecker, CleanRunHoldsEveryInvariant) {
  Fixture f;
  f.CleanRun();
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);
  EXPECT_TRUE(FormatReport(report).find("FIGURE\tsoak.hold_max_ms\t") != std::string::npos);
}

TEST(SoakChecker, FilesThatDoNotReplayAndChangedCarriedBytes) {
  Fixture f;
  f.CleanRun();
  (*f.run.files.final[kDatabase])[3] ^= 1;  // a write the trace does not know
  SoakReport report = f.Check();
  EXPECT_TRUE(Reports(report, "replay", "KELWPLAY.DAT")) << Failures(report);

  // A carried-through byte changed, the trace telling so: replay holds, the
  // byte check does not.
  Fixture g;
  g.CleanRun();
  std::string record = PlayerRecord(0x22, 5);
  size_t carried = 0;
  while (HostRecordFieldByte(carried)) ++carried;
  record[carried] ^= 1;
  g.Locked(200, kPlayers, [&] { g.Write(200, kPlayers, kHostRecordSize, record); });
  g.run.files.final[kPlayers] = PlayerRecord(0x11, 900) + record;
  report = g.Check();
  EXPECT_TRUE(Reports(report, "players", "carried-through byte " + std::to_string(carried)))
      << Failures(report);
  EXPECT_EQ(report.failure_count, 1u) << Failures(report);
}

TEST(SoakChecker, TwoHoldersAndForeignReleases) {
  Fixture f;
  f.CleanRun();
  f.Take(100, kPlayers);
  f.Take(200, kPlayers);   // while 100 holds it
  f.Release(100, kPlayers);  // 200's lock now
  SoakReport report = f.Check();
  EXPECT_TRUE(Reports(report, "locks", "two holders of PLAYER.DAX")) << Failures(report);
  EXPECT_TRUE(Reports(report, "locks", "deleted PLAYER.DAX, held by pid 200")) << Failures(report);
}

TEST(SoakChecker, TakeOverOnlyFromAStoppedOrDeadHolder) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> fault;  // with 100 holding PLAYER.DAX from 1 ms in
    int64_t takeover_after_ms;
    bool refused_write;                   // 100 writes after the take-over (lost) or not at all
    std::vector<std::string> expected;    // "area: words"; empty: clean
  };
  const Case cases[] = {
      {"running holder", [](Fixture&) {}, 3100, false, {"locks: which was running"}},
      {"stopped holder, refused write",
       [](Fixture& f) { f.run.faults.push_back({FaultKind::kStop, 100, f.now, f.now + 5000 * kMs}); }, 3100,
       true, {}},
      {"killed holder, quick",
       [](Fixture& f) { f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0}); }, 3100, false, {}},
      {"killed holder, slow",
       [](Fixture& f) { f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0}); }, 4000, false,
       {"recovery: taken over after"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.CleanRun();
    f.Take(100, kPlayers);
    c.fault(f);
    f.now += c.takeover_after_ms * kMs;
    f.Line(200, "takeover " + LockOf(kPlayers));
    f.Locked(200, kPlayers, [] {});
    if (c.refused_write) f.Line(100, "lost " + LockOf(kPlayers) + " " + kPlayers);
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, c.expected.size()) << c.name << "\n" << Failures(report);
    for (const std::string& expected : c.expected) {
      size_t colon = expected.find(": ");
      EXPECT_TRUE(Reports(report, expected.substr(0, colon), expected.substr(colon + 2)))
          << c.name << "\n" << Failures(report);
    }
  }
}

// A take-over is traced after the stale lock is gone, so a third node's
// take may come first; and a lock waited for under another is waited for
// only from that one's take.
TEST(SoakChecker, TakeOverTracedAfterTheTakeItMadeRoomFor) {
  Fixture f;
  f.AddQuietVisit(300);
  f.CleanRun();
  f.Take(100, kDatabase);
  f.Take(100, kBackup);
  f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0});
  f.now += 3050 * kMs;
  f.Take(200, kDatabase);
  f.Line(300, "takeover " + LockOf(kDatabase));
  f.now += 3050 * kMs;
  f.Line(200, "takeover " + LockOf(kBackup));
  f.Locked(200, kBackup, [] {});
  f.Release(200, kDatabase);
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);
}

// The take-over of a lock whose maker never traced it (killed between making
// it and tracing it) may be traced just after another node's take: the
// taker of a moment ago keeps its lock.
TEST(SoakChecker, TakeOverOfAnUntracedLockTracedAfterATake) {
  Fixture f;
  f.AddQuietVisit(300);
  f.CleanRun();
  f.Take(200, kPlayers);
  f.Line(300, "takeover " + LockOf(kPlayers));
  f.Write(200, kPlayers, kHostRecordSize, PlayerRecord(0x22, 5));
  f.Release(200, kPlayers);
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);
}

double FigureOf(const SoakReport& report, const std::string& key) {
  for (const Figure& figure : report.figures)
    if (figure.key == key) return figure.value;
  ADD_FAILURE() << "no figure " << key;
  return -1;
}

// 200 holds the database's lock while it waits 3 s for the date file's lock,
// held by 300; 100 waits for that lock too, under PLAYER.DAX. Only a wait on
// a holder that was not running leaves their holds out of the hold times.
TEST(SoakChecker, HoldsThatWaitedOnADeadOrStoppedHoldersLockAreNotTimed) {
  const std::string date_file = kModule + "KELWTIME.DAT";
  enum Holder { kKilledTraced, kKilledUntraced, kStoppedBeforeTracing, kRunning };
  struct Case {
    const char* name;
    Holder holder;
    bool timed;  // the 3 s holds are timed
    bool full_disk = false;  // a node on a full disk runs meanwhile
  };
  const Case cases[] = {
      {"killed holder, traced take", kKilledTraced, false},
      {"killed holder, take never traced", kKilledUntraced, false},
      {"holder stopped between making the lock and tracing its take", kStoppedBeforeTracing, false},
      {"the same while a full-disk node runs", kStoppedBeforeTracing, false, true},
      {"running holder that held it 3 s", kRunning, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    Visit& holder = f.AddQuietVisit(300);
    const bool killed = c.holder == kKilledTraced || c.holder == kKilledUntraced;
    if (killed) holder.wait_status = SIGKILL;
    f.CleanRun();
    if (c.holder == kKilledTraced || c.holder == kRunning) f.Take(300, date_file);
    if (killed) f.run.faults.push_back({FaultKind::kKill, 300, f.now, 0});
    if (c.full_disk) {
      // The stopped holder's take then may hold nothing (see below), until
      // its release shows that it held the lock.
      f.Locked(300, kNews, [] {});
      Visit& full = f.AddQuietVisit(400);
      full.start_ns = f.now;
      full.end_ns = f.now + 3050 * kMs;
      full.wait_status = 2 << 8;
      full.errors = "File too large";
      f.run.faults.push_back({FaultKind::kFileSize, 400, 0, 0});
    }
    if (c.holder == kStoppedBeforeTracing)
      f.run.faults.push_back({FaultKind::kStop, 300, f.now, f.now + 3050 * kMs});
    f.Take(200, kDatabase);
    f.Take(100, kPlayers);
    f.now += 3050 * kMs;
    if (killed) {
      f.Line(200, "takeover " + LockOf(date_file));
    } else {
      if (c.holder == kStoppedBeforeTracing) f.Take(300, date_file);
      f.Release(300, date_file);
    }
    f.Locked(200, date_file, [] {});
    f.Release(200, kDatabase);
    f.Locked(100, date_file, [] {});
    f.Release(100, kPlayers);
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, 0u) << c.name << "\n" << Failures(report);
    EXPECT_EQ(FigureOf(report, "soak.hold_max_ms") > 3000, c.timed) << c.name;
  }
}

// A node on a full disk can trace nothing, its take-over of a dead holder's
// lock included: the next take then finds the dead holder still in place.
TEST(SoakChecker, UntracedTakeOverOnlyWhileAFullDiskNodeRuns) {
  for (bool full_disk : {true, false}) {
    Fixture f;
    f.CleanRun();
    f.Take(100, kPlayers);
    f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0});
    if (full_disk) {
      Visit& visit = f.AddQuietVisit(300);
      visit.wait_status = 2 << 8;
      visit.errors = "File too large";
      f.run.faults.push_back({FaultKind::kFileSize, 300, 0, 0});
    }
    f.now += 3050 * kMs;
    f.Locked(200, kPlayers, [] {});
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, full_disk ? 0u : 1u) << full_disk << "\n" << Failures(report);
  }
}

// A holder stopped and taken over goes on once resumed. Seen after other
// steps of its own, a write is a lost update and a release deletes the new
// holder's lock. As its very next line, a write's stop may have come after
// the write itself (its line late) or between its last check and the write,
// which the trace cannot tell apart; a release looked at the lock before the
// stop (and the lock layer looks again before deleting): counted, not failed.
TEST(SoakChecker, TheStepOfAHolderResumedAfterATakeOver) {
  struct Row {
    const char* name;
    std::function<void(Fixture&)> step;  // 100's, once resumed
    const char* area;
    const char* words;
  };
  const Row rows[] = {
      {"write", [](Fixture& f) { f.Write(100, kPlayers, 0, PlayerRecord(0x11, 900)); },
       "lost update", "wrote PLAYER.DAT after its lock was taken over"},
      {"release", [](Fixture& f) { f.Release(100, kPlayers); }, "locks",
       "deleted PLAYER.DAX, held by pid 200"},
  };
  for (const Row& row : rows) {
    for (bool steps_between : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (steps_between ? " after other steps" : " at once"));
      Fixture f;
      f.CleanRun();
      f.TakenOverWhileStopped(kPlayers);
      f.Take(200, kPlayers);
      f.now += 2000 * kMs;
      if (steps_between) f.Locked(100, kNews, [] {});
      row.step(f);
      f.Release(200, kPlayers);
      SoakReport report = f.Check();
      EXPECT_EQ(Reports(report, row.area, row.words), steps_between) << Failures(report);
      EXPECT_EQ(report.failure_count, steps_between ? 1u : 0u) << Failures(report);
    }
  }
}

// The same, with the write made before the stop: the backup the taker
// writes meanwhile already holds it. That backup is judged once the late
// line shows the write, and fails only if the write does not explain it.
TEST(SoakChecker, BackupWrittenWhileAWriteLineWasLate) {
  const std::string written = RenamedAnn();
  for (bool explained : {true, false}) {
    Fixture f;
    f.CleanRun();
    f.TakenOverWhileStopped(kDatabase);
    const std::string backup = (explained ? written : Visitor("Ann", 7)) + Visitor("Bob", 1);
    f.Locked(200, kDatabase, [&] { f.Locked(200, kBackup, [&] { f.Replace(200, kBackup, backup); }); });
    f.now += 2000 * kMs;
    f.Write(100, kDatabase, 0, written);  // the stopped holder's line, resumed
    f.Line(100, "lost " + LockOf(kDatabase) + " " + kBackup);
    f.run.files.final[kDatabase] = written + Visitor("Bob", 1);
    f.run.files.final[kBackup] = backup;
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, explained ? 0u : 1u) << Failures(report);
    EXPECT_EQ(Reports(report, "database", "wrote a backup that is not the database"), !explained)
        << Failures(report);
  }
}

// Or the write was made once resumed, through a descriptor opened before
// the stop, into a database replaced meanwhile: it changed nothing. The
// database is taken as unknown until the next backup shows it.
TEST(SoakChecker, WriteLineLateByAStopLeavesTheDatabaseUnknownUntilTheNextBackup) {
  Fixture f;
  f.CleanRun();
  const std::string database = Visitor("Ann", 1) + Visitor("Bob", 1);
  f.TakenOverWhileStopped(kDatabase);
  f.Locked(200, kDatabase, [&] { f.Locked(200, kBackup, [&] { f.Replace(200, kDatabase, database); }); });
  f.now += 2000 * kMs;
  f.Write(100, kDatabase, 0, Visitor("Ann", 9));  // into the replaced file
  f.Line(100, "lost " + LockOf(kDatabase) + " " + kBackup);
  f.Enter(200, database, kVisitorRecordSize, Visitor("Bob", 1));
  f.run.files.final[kDatabase] = database;
  f.run.files.final[kBackup] = database;
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);
}

// A node killed between its write and the write's line: the backup the
// next holder writes shows the database with that write, which the trace
// never held. Only a killed holder's database is taken as unknown.
TEST(SoakChecker, WriteOfANodeKilledBeforeItsLineShowsInTheNextBackup) {
  const std::string database = RenamedAnn() + Visitor("Bob", 1);
  for (bool killed : {true, false}) {
    Fixture f;
    f.CleanRun();
    f.Take(100, kDatabase);
    if (killed) f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0});
    else f.run.faults.push_back({FaultKind::kStop, 100, f.now, f.now + 3200 * kMs});
    f.now += 3100 * kMs;
    f.Line(200, "takeover " + LockOf(kDatabase));
    f.now += 1000 * kMs;
    f.Enter(200, database, kVisitorRecordSize, Visitor("Bob", 1));
    f.run.files.final[kDatabase] = database;
    f.run.files.final[kBackup] = database;
    SoakReport report = f.Check();
    EXPECT_EQ(Reports(report, "database", "wrote a backup that is not the database"), !killed)
        << Failures(report);
  }
}

// A node stopped between making a lock and tracing its take: the lock is
// taken over as a leftover, and the late take holds nothing.
TEST(SoakChecker, TakeTracedAfterItsLockWasTakenOver) {
  Fixture f;
  f.CleanRun();
  f.Take(100, kPlayers);
  f.run.faults.push_back({FaultKind::kStop, 100, f.now, f.now + 5000 * kMs});
  f.now += 3100 * kMs;
  f.Line(200, "takeover " + LockOf(kDatabase));
  f.Locked(200, kDatabase, [] {});
  f.now += 2000 * kMs;
  f.Take(100, kDatabase);  // traced late
  f.Line(100, "lost " + LockOf(kDatabase) + " " + kDatabase);
  f.Release(100, kPlayers);
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);
}

// The same with a take-over nobody traced: the lock's maker stopped before
// tracing its take, a node on a full disk, which traces nothing, took the
// lock over as a leftover. Only a full-disk node that ran once the lock was
// stale can have done so; otherwise the next take is a second holder.
TEST(SoakChecker, TakeTracedLateAfterAFullDiskNodeRan) {
  struct Row {
    const char* name;
    bool full_disk;
    int64_t full_disk_ends_ms;  // into the stop
    size_t failures;
  };
  for (const Row& row : {Row{"full disk once stale", true, 4000, 0},
                         Row{"full disk before stale", true, 1000, 1},
                         Row{"no full disk", false, 0, 1}}) {
    Fixture f;
    f.CleanRun();
    const std::string database = Visitor("Ann", 1) + Visitor("Bob", 1);
    f.Take(100, kDatabase);
    const int64_t stop = f.now;
    f.run.faults.push_back({FaultKind::kStop, 100, stop, stop + 5000 * kMs});
    if (row.full_disk) {
      Visit& visit = f.AddQuietVisit(300);
      visit.start_ns = stop + 500 * kMs;
      visit.end_ns = stop + row.full_disk_ends_ms * kMs;
      visit.wait_status = 2 << 8;
      visit.errors = "File too large";
      f.run.faults.push_back({FaultKind::kFileSize, 300, 0, 0});
    }
    f.now += 3100 * kMs;
    f.Line(200, "takeover " + LockOf(kDatabase));
    f.Locked(200, kDatabase, [&] { f.Locked(200, kBackup, [&] { f.Replace(200, kBackup, database); }); });
    f.now += 2000 * kMs;
    f.Take(100, kBackup);  // traced late
    f.Line(100, "lost " + LockOf(kDatabase) + " " + kBackup);
    f.Locked(200, kBackup, [] {});
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, row.failures) << row.name << "\n" << Failures(report);
  }
}

// The same lines, but the stopped node made the lock only once resumed,
// after the take-over, and releases it: a real take. Its writes under the
// lock count as its own; without the release they would be lost updates.
TEST(SoakChecker, TakeMadeAfterTheTakeOverOfALeftover) {
  for (bool released : {true, false}) {
    Fixture f;
    f.CleanRun();
    f.Take(100, kNews);
    f.run.faults.push_back({FaultKind::kStop, 100, f.now, f.now + 5000 * kMs});
    f.now += 3100 * kMs;
    f.Line(200, "takeover " + LockOf(kPlayers));
    f.Locked(200, kPlayers, [] {});
    f.now += 2000 * kMs;
    f.Take(100, kPlayers);
    f.Write(100, kPlayers, 0, PlayerRecord(0x11, 900));
    if (released) f.Release(100, kPlayers);
    f.Release(100, kNews);
    SoakReport report = f.Check();
    EXPECT_EQ(Reports(report, "lost update", "wrote PLAYER.DAT after its lock was taken over"), !released)
        << Failures(report);
    EXPECT_EQ(report.failure_count, released ? 0u : 1u) << Failures(report);
  }
}

TEST(SoakChecker, VisitCountsOfEntriesAndSaves) {
  // The second visit of Ann counts from a stale read: 1 again, not 2.
  Fixture f;
  f.run.visits.push_back(Fixture::VisitOf(300, 0));
  f.CleanRun();
  f.Enter(300, Visitor("Ann", 1) + Visitor("Bob", 1), 0, Visitor("Ann", 1));
  SoakReport report = f.Check();
  EXPECT_TRUE(Reports(report, "lost update", "counted 1 visits over 1")) << Failures(report);

  // A save that writes another count than its entry did.
  Fixture g;
  g.CleanRun();
  g.Locked(200, kDatabase, [&] { g.Write(200, kDatabase, kVisitorRecordSize, Visitor("Bob", 3)); });
  g.run.files.final[kDatabase] = Visitor("Ann", 1) + Visitor("Bob", 3);
  report = g.Check();
  EXPECT_TRUE(Reports(report, "lost update", "wrote 3 visits, its entry counted 1")) << Failures(report);
  EXPECT_TRUE(Reports(report, "database", "Bob has 3 visits today")) << Failures(report);
}

TEST(SoakChecker, ADeletedDatabaseComesBackAsItsBackup) {
  auto delete_database = [](Fixture& f) {
    f.Locked(999, kDatabase, [&] { f.Line(999, "delete " + kDatabase); });
  };
  // Restored by the next save: clean.
  Fixture f;
  f.CleanRun();
  delete_database(f);
  std::string backup = *f.run.files.final[kBackup];
  f.Locked(200, kDatabase, [&] {
    f.Locked(200, kBackup, [&] { f.Replace(200, kDatabase, backup); });
  });
  SoakReport report = f.Check();
  EXPECT_EQ(report.failure_count, 0u) << Failures(report);

  // Written into as if it were there.
  Fixture g;
  g.CleanRun();
  delete_database(g);
  g.Locked(200, kDatabase, [&] { g.Write(200, kDatabase, kVisitorRecordSize, Visitor("Bob", 1)); });
  g.run.files.final[kDatabase] = std::string(kVisitorRecordSize, '\0') + Visitor("Bob", 1);
  report = g.Check();
  EXPECT_TRUE(Reports(report, "database", "wrote into a deleted database")) << Failures(report);

  // Found empty while a node on a full disk ran: that node began a new day
  // (an empty file needs no room) and could trace nothing. Clean, and only
  // then.
  for (bool full_disk : {true, false}) {
    Fixture h;
    h.CleanRun();
    delete_database(h);
    if (full_disk) {
      h.AddQuietVisit(300).wait_status = 2 << 8;
      h.run.visits.back().errors = "File too large";
      h.run.faults.push_back({FaultKind::kFileSize, 300, 0, 0});
    }
    h.Locked(200, kDatabase, [&] { h.Write(200, kDatabase, 0, Visitor("Bob", 1)); });
    h.run.files.final[kDatabase] = Visitor("Bob", 1);
    report = h.Check();
    if (full_disk)
      EXPECT_EQ(report.failure_count, 0u) << Failures(report);
    else
      EXPECT_TRUE(Reports(report, "database", "wrote into a deleted database")) << Failures(report);
  }
}

TEST(SoakChecker, NewsEntriesMustBeWhole) {
  Fixture f;
  f.CleanRun();
  f.Locked(100, kNews, [&] { f.Line(100, "append " + kNews + " " + TraceHex("  `%\r\n  Ann did")); });
  *f.run.files.final[kNews] += "  `%\r\n  Ann did";
  SoakReport report = f.Check();
  EXPECT_TRUE(Reports(report, "news", "no whole entry")) << Failures(report);
  EXPECT_EQ(report.failure_count, 1u) << Failures(report);
}

// A node killed in its hold of the news lock, between its append and the
// trace line, leaves an entry on disk that the trace does not hold: only a
// whole entry, only where that node held the lock, and only when it was
// killed.
TEST(SoakChecker, AnEntryOfANewsHolderKilledBeforeTracingIt) {
  const std::string entry = std::string("  `%\r\n  Ann did it.\r\n") + kShortRule + "\r\n";
  const std::string later = std::string("  `%\r\n  Bob did more.\r\n") + kShortRule + "\r\n";
  const struct {
    const char* name;
    bool killed;
    std::string on_disk;  // where the killed node's append would stand
    bool fails;
  } cases[] = {
      {"its entry written", true, entry, false},
      {"its entry not written", true, "", false},
      {"half an entry", true, "  `%\r\n  Ann did", true},
      {"a running holder's untraced entry", false, entry, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.CleanRun();
    const std::string before = *f.run.files.final[kNews];
    f.Take(100, kNews);
    if (c.killed) f.run.faults.push_back({FaultKind::kKill, 100, f.now, 0});
    else f.run.faults.push_back({FaultKind::kStop, 100, f.now, f.now + 5000 * kMs});
    f.now += 3100 * kMs;
    f.Line(200, "takeover " + LockOf(kNews));
    f.Locked(200, kNews, [&] { f.Line(200, "append " + kNews + " " + TraceHex(later)); });
    f.run.files.final[kNews] = before + c.on_disk + later;
    SoakReport report = f.Check();
    EXPECT_EQ(Reports(report, "replay", "LOGNOW.TXT is not what the trace replays to"), c.fails)
        << Failures(report);
  }
}

TEST(SoakChecker, ExitsAndReportsOfTheNodes) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    std::string expected;  // "area: words"
  };
  auto exited = [](int code) { return code << 8; };
  const Case cases[] = {
      {"file error without a fault", [&](Fixture& f) { f.run.visits[0].wait_status = exited(2); },
       "health: ended with a file error"},
      {"killed by the file size signal",
       [&](Fixture& f) {
         f.run.visits[0].wait_status = SIGXFSZ;
         f.run.faults.push_back({FaultKind::kFileSize, 100, 0, 0});
       },
       "health: died of signal"},
      {"full disk not reported",
       [&](Fixture& f) {
         f.run.visits[0].wait_status = exited(1);
         f.run.faults.push_back({FaultKind::kFileSize, 100, 0, 0});
       },
       "full disk: did not report"},
      {"sanitizer", [](Fixture& f) { f.run.visits[1].errors = "==1==ERROR: AddressSanitizer: heap"; },
       "health: sanitizer report"},
      {"hung", [](Fixture& f) { f.run.visits[1].hung = true; }, "health: hung"},
      {"lock left", [](Fixture& f) { f.run.leftover_locks = {"/h/PLAYER.DAX"}; }, "health: lock file left"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.CleanRun();
    c.change(f);
    SoakReport report = f.Check();
    size_t colon = c.expected.find(": ");
    EXPECT_TRUE(Reports(report, c.expected.substr(0, colon), c.expected.substr(colon + 2)))
        << c.name << "\n" << Failures(report);
  }
  // A full disk reported as the I/O error it is passes.
  Fixture f;
  f.CleanRun();
  f.run.visits[0].wait_status = exited(2);
  f.run.visits[0].errors = "I/O error: write record 0 of /h/PLAYER.DAT: File too large";
  f.run.faults.push_back({FaultKind::kFileSize, 100, 0, 0});
  EXPECT_EQ(f.Check().failure_count, 0u);
}

// A node killed while writing a long line leaves it cut, and the next line
// follows on the same line: recovered, and allowed only for a killed writer.
TEST(SoakChecker, LineCutShortByAKilledNode) {
  for (bool killed : {true, false}) {
    Fixture f;
    f.AddQuietVisit(300);
    if (killed) f.run.faults.push_back({FaultKind::kKill, 300, f.now, 0});
    f.CleanRun();
    f.trace += "300 " + std::to_string(f.now) + " replace " + kBackup + " 0f5";
    f.Locked(100, kPlayers, [] {});
    SoakReport report = f.Check();
    EXPECT_EQ(report.failure_count, killed ? 0u : 1u) << Failures(report);
    EXPECT_EQ(Reports(report, "trace", "cut short by a node that was not killed"), !killed) << Failures(report);
  }
}

TEST(SoakChecker, PercentileByNearestRank) {
  std::vector<double> values;
  for (int i = 1; i <= 1000; ++i) values.push_back(i);
  EXPECT_EQ(Percentile(values, 99.9), 999);
  EXPECT_EQ(Percentile(values, 100), 1000);
  EXPECT_EQ(Percentile({}, 99.9), 0);
}

}  // namespace
}  // namespace kw::soak
