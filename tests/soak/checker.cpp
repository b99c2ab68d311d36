#include "tests/soak/checker.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <set>
#include <sstream>

#include "host/host_record.h"
#include "platform/lock.h"
#include "visit/news.h"
#include "visitors/visitor_record.h"

namespace kw::soak {

namespace {

// A stopped process needs a moment after SIGCONT before it runs again; a
// take-over in that moment still found it stopped.
constexpr int64_t kResumeMarginNs = 200 * kNsPerMs;
// How long after a take the line of the take-over that made room for it may
// still come (the taker traces it after its removal, and may be scheduled
// out in between).
constexpr int64_t kEarlyTakeWindowNs = 500 * kNsPerMs;
// The stale limit as a take-over can be traced before its time: the taker
// reads the clock before it traces.
constexpr int64_t kStaleMarginNs = 50 * kNsPerMs;
// Holds this long are counted by lock in the summary (the p99.9 target).
constexpr double kLongHoldMs = 10;

std::string Short(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Ms(int64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(ns) / kNsPerMs);
  return text;
}

std::string FirstDifference(const std::optional<std::string>& want, const std::optional<std::string>& got) {
  if (!want) return "the replay has no file, the disk has " + std::to_string(got->size()) + " bytes";
  if (!got) return "the disk has no file, the replay has " + std::to_string(want->size()) + " bytes";
  size_t at = 0;
  while (at < want->size() && at < got->size() && (*want)[at] == (*got)[at]) ++at;
  return "first difference at byte " + std::to_string(at) + " (replay " +
         std::to_string(want->size()) + " bytes, disk " + std::to_string(got->size()) + ")";
}

std::optional<VisitorRecord> RecordNamed(std::string_view bytes, const std::string& name) {
  for (const VisitorRecord& record : DecodeVisitorRecords(bytes))
    if (record.RealName == name) return record;
  return std::nullopt;
}

void ApplyToFile(std::optional<std::string>& file, const TraceEvent& event) {
  switch (event.kind) {
    case TraceKind::kWrite: {
      if (!file) file.emplace();
      size_t end = static_cast<size_t>(event.offset) + event.bytes.size();
      if (file->size() < end) file->resize(end, '\0');
      file->replace(static_cast<size_t>(event.offset), event.bytes.size(), event.bytes);
      break;
    }
    case TraceKind::kReplace: file = event.bytes; break;
    case TraceKind::kAppend:
      if (!file) file.emplace();
      *file += event.bytes;
      break;
    case TraceKind::kDelete: file.reset(); break;
    default: break;
  }
}

// One line of the visit log: the time, the fields and a line end, nothing
// more.
bool IsWholeVisitLogLine(const std::string& text) {
  if (text.size() < 21 || text.find('\n') != text.size() - 1) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return false;
  return text.find(" node=") == 19 && text.find(" ended=") != std::string::npos;
}

bool IsWholeNewsEntry(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start != text.size() || lines.size() < 2) return false;
  return lines.front() == "  `%" && (lines.back() == kShortRule || lines.back() == kLongRule);
}

class Checker {
 public:
  explicit Checker(const SoakRun& run) : run_(run), files_(run.files.start) {
    for (size_t i = 0; i < run.visits.size(); ++i) visits_of_pid_[run.visits[i].pid].push_back(i);
    for (const Fault& fault : run.faults) faults_of_[ActorOf(fault.pid, fault.ns)].push_back(fault);
    for (const auto& [file, bytes] : run.files.start) shared_.insert(file);
    visits_.resize(run.visits.size());
  }

  SoakReport Check(std::istream& trace) {
    size_t events = 0;
    for (std::string line; std::getline(trace, line);) {
      // A last line without its line end is a write cut short.
      std::optional<TraceEvent> event = trace.eof() ? std::nullopt : ParseTraceLine(line);
      if (!event && !trace.eof()) event = AfterTornLine(line);
      if (!event) {
        Fail("trace", "a line that is no event: " + line.substr(0, 200));
        continue;
      }
      ++events;
      event->pid = ActorOf(event->pid, event->ns);
      Step(*event);
    }
    Summary("trace events", events, "lines (and " + std::to_string(torn_lines_) +
                                        " cut short by a node killed while writing them)");
    CheckReplay();
    CheckPlayers();
    CheckDatabaseEnd();
    CheckRecovery();
    CheckVisits();
    for (const std::string& lock : run_.leftover_locks) Fail("health", "lock file left at the end: " + lock);
    for (const std::string& temporary : run_.leftover_temporaries)
      Fail("health", "temporary left by a refused write: " + temporary);
    Summary("lock files left", run_.leftover_locks.size(), "");
    Figures();
    return std::move(report_);
  }

 private:
  struct VisitFacts {
    bool entered = false;
    int entry_visits = 0;  // the count the entry wrote
    bool displaced = false;
    int log_lines = 0;  // appended to the visit log
  };

  // A node killed in the middle of writing a long line leaves it cut short
  // (a write stops at a fatal signal), and the next process's line follows
  // it directly. That line is recovered; the cut one is counted when its
  // writer was killed, else it fails.
  std::optional<TraceEvent> AfterTornLine(const std::string& line) {
    for (size_t blank = line.find(' '); blank != std::string::npos; blank = line.find(' ', blank + 1)) {
      // The next line's pid ends where its first blank is; its digits
      // follow the cut line's last hex digit directly.
      size_t digits = blank;
      while (digits > 0 && std::isdigit(static_cast<unsigned char>(line[digits - 1])) && blank - digits < 7)
        --digits;
      for (size_t start = digits; start < blank; ++start) {
        std::optional<TraceEvent> event = ParseTraceLine(std::string_view(line).substr(start));
        if (!event || start == 0) continue;
        const Visit* visit = VisitOf(ActorOf(event->pid, event->ns));
        if (!visit || visit->pid != event->pid || event->ns < visit->start_ns || event->ns > visit->end_ns)
          continue;
        std::optional<TraceEvent> cut_pid = ParseTraceLine(line.substr(0, line.find(' ')) + " 0 take x");
        pid_t writer = cut_pid ? ActorOf(cut_pid->pid, event->ns) : 0;
        if (writer != 0 && KilledAt(writer)) {
          ++torn_lines_;
        } else {
          Fail("trace", "a line cut short by a node that was not killed: " + line.substr(0, 120));
        }
        return event;
      }
    }
    return std::nullopt;
  }

  void Fail(const std::string& area, const std::string& what) {
    ++failures_in_[area];
    ++report_.failure_count;
    // The first few of each area in full; the count tells the rest.
    if (failures_in_[area] <= 20) report_.failures.push_back(area + ": " + what);
  }
  void Summary(const std::string& what, size_t checked, const std::string& unit) {
    report_.summary.push_back(what + ": " + std::to_string(checked) + (unit.empty() ? "" : " " + unit));
  }

  // Process ids come round again in a long run, so the checker names each
  // process by its visit: the visit's index + 1, or minus the pid of a
  // process that is no visit (the driver). Every pid the checker keeps
  // below is such an actor.
  pid_t ActorOf(pid_t pid, int64_t ns) const {
    auto at = visits_of_pid_.find(pid);
    if (at == visits_of_pid_.end()) return -pid;
    size_t chosen = at->second.front();
    for (size_t index : at->second)
      if (run_.visits[index].start_ns <= ns) chosen = index;
    return static_cast<pid_t>(chosen + 1);
  }
  const Visit* VisitOf(pid_t actor) const {
    return actor > 0 ? &run_.visits[static_cast<size_t>(actor - 1)] : nullptr;
  }
  VisitFacts* FactsOf(pid_t actor) { return actor > 0 ? &visits_[static_cast<size_t>(actor - 1)] : nullptr; }
  std::string Who(pid_t actor) const {
    const Visit* visit = VisitOf(actor);
    if (!visit) return "pid " + std::to_string(-actor);
    return "pid " + std::to_string(visit->pid) + " (node " + std::to_string(visit->node) + ", player " +
           std::to_string(visit->player) + ")";
  }
  std::string NameOf(const Visit& visit) const {
    return run_.real_names.at(static_cast<size_t>(visit.player)).substr(0, kRealNameCapacity);
  }

  bool StoppedAt(pid_t pid, int64_t ns) const {
    auto at = faults_of_.find(pid);
    if (at == faults_of_.end()) return false;
    for (const Fault& fault : at->second)
      if (fault.kind == FaultKind::kStop && fault.ns <= ns && ns <= fault.end_ns + kResumeMarginNs) return true;
    return false;
  }
  std::optional<int64_t> KilledAt(pid_t pid) const {
    auto at = faults_of_.find(pid);
    if (at == faults_of_.end()) return std::nullopt;
    for (const Fault& fault : at->second)
      if (fault.kind == FaultKind::kKill) return fault.ns;
    return std::nullopt;
  }
  bool DeadAt(pid_t pid, int64_t ns) const {
    std::optional<int64_t> killed = KilledAt(pid);
    if (killed && *killed <= ns) return true;
    const Visit* visit = VisitOf(pid);
    return visit && visit->end_ns <= ns;
  }
  bool StoppedDuring(pid_t pid, int64_t from, int64_t to) const {
    auto at = faults_of_.find(pid);
    if (at == faults_of_.end()) return false;
    for (const Fault& fault : at->second)
      if (fault.kind == FaultKind::kStop && fault.ns <= to && fault.end_ns >= from) return true;
    return false;
  }

  // --- one event of the trace, in file order ---

  void Step(const TraceEvent& event) {
    StepOf(event);
    last_event_ns_[event.pid] = event.ns;
  }

  void StepOf(const TraceEvent& event) {
    ExpireEarlyTakes(event.ns);
    if (event.kind == TraceKind::kTakeover) {
      auto early = std::find_if(early_take_.begin(), early_take_.end(), [&](const EarlyTake& take) {
        return take.lock == event.path && take.taker != event.pid;
      });
      if (early != early_take_.end()) {
        // The take-over that made room for a take traced before it.
        ++takeovers_;
        CheckTakenOver(event.pid, early->holder, event.path, event.ns);
        early_take_.erase(early);
        return;
      }
    }
    switch (event.kind) {
      case TraceKind::kTake: Take(event); break;
      case TraceKind::kTakeover: Takeover(event); break;
      case TraceKind::kRelease: Release(event); break;
      case TraceKind::kLost:
        ++lost_;
        if (!displaced_.count({event.pid, event.path}))
          Fail("locks", Who(event.pid) + " refused a write of " + Short(event.file) + " under " +
                            Short(event.path) + ", which nobody had taken over");
        if (VisitFacts* facts = FactsOf(event.pid)) facts->displaced = true;
        break;
      default: DataEvent(event); break;
    }
  }

  void Take(const TraceEvent& event) {
    ++takes_;
    // A take traced late: the node was stopped between making the lock and
    // tracing it, and the lock was taken over meanwhile. It holds nothing.
    auto untraced = untraced_takeover_.find(event.path);
    auto last = last_event_ns_.find(event.pid);
    const bool traced_takeover = untraced != untraced_takeover_.end() && last != last_event_ns_.end() &&
                                 untraced->second > last->second && StoppedSinceLastEvent(event);
    // A node on a full disk traces nothing, its take-overs neither: one that
    // ran once the lock had stood the stale limit may have taken it over.
    const bool full_disk_takeover =
        last != last_event_ns_.end() && FullDiskRanOnceStale(event.pid, last->second, event.ns);
    if (traced_takeover || full_disk_takeover) {
      if (traced_takeover) untraced_takeover_.erase(untraced);
      displaced_.insert({event.pid, event.path});
      // Or the node was stopped before it made the lock, and made it only
      // once resumed, after the take-over: then it releases the lock, which
      // the lock layer traces only for a lock file that is still its own.
      // Its writes under the lock are judged at that release.
      late_take_writes_[{event.pid, event.path}];
      if (VisitFacts* facts = FactsOf(event.pid)) facts->displaced = true;
      return;
    }
    // The lock may have been made any time after the taker's last event.
    const Hold taken{event.pid, event.ns, last == last_event_ns_.end() ? 0 : last->second};
    auto [at, fresh] = holder_.try_emplace(event.path, taken);
    if (!fresh && FullDiskRunningAt(event.ns) &&
        (StoppedAt(at->second.pid, event.ns) || DeadAt(at->second.pid, event.ns))) {
      // A node on a full disk traces nothing (its trace file cannot grow
      // either): the take-over it made in between is not in the file.
      TakenOver(at->second.pid, event.path, event.ns);
      at->second = taken;
      return;
    }
    if (!fresh) {
      // A take-over is traced once the stale lock is gone, so the take of
      // a node that made its lock in that moment (and even its release)
      // may come first in the file: judged once the take-over's line had
      // time to follow.
      early_take_.push_back(EarlyTake{event.path, event.pid, at->second.pid, event.ns});
      at->second = taken;
    }
    // A lock a holder kept while stopped, or while waiting on a stopped or
    // dead node: a taker already waiting then (its last event came before
    // that release) waited on it too, and so did whatever it held.
    auto stalled = stalled_until_.find(event.path);
    if (stalled != stalled_until_.end() && last != last_event_ns_.end() && last->second < stalled->second)
      for (auto& [lock, hold] : holder_)
        if (hold.pid == event.pid && lock != event.path) hold.waited_out = true;
  }

  void ExpireEarlyTakes(int64_t now) {
    for (auto early = early_take_.begin(); early != early_take_.end();) {
      if (now >= 0 && now - early->ns < kEarlyTakeWindowNs) {
        ++early;
        continue;
      }
      Fail("locks", "two holders of " + Short(early->lock) + ": " + Who(early->taker) + " took it while " +
                        Who(early->holder) + " held it");
      early = early_take_.erase(early);
    }
  }

  bool StoppedSinceLastEvent(const TraceEvent& event) const {
    auto last = last_event_ns_.find(event.pid);
    return last != last_event_ns_.end() && StoppedDuring(event.pid, last->second, event.ns);
  }

  void Takeover(const TraceEvent& event) {
    ++takeovers_;
    auto at = holder_.find(event.path);
    // A take-over needs the lock to have stood for the stale limit, so one
    // traced within it of the holder's take removed an older lock that was
    // never traced (its maker killed or held up between making it and
    // tracing it), and the take came in between.
    if (at != holder_.end() && event.ns - at->second.since < kStaleLockMs * kNsPerMs - kStaleMarginNs)
      at = holder_.end();
    if (at == holder_.end()) {
      // A leftover nobody traced holding, or the lock of a node stopped or
      // killed between making it and tracing its take. Either way it stood
      // the stale limit unreleased, so whoever waited for it waited on a
      // holder that was not running.
      untraced_takeover_[event.path] = event.ns;
      WaitedOnStalledLock(event.pid, event.path, event.ns);
      return;
    }
    CheckTakenOver(event.pid, at->second.pid, event.path, event.ns);
    holder_.erase(at);
  }

  void CheckTakenOver(pid_t taker, pid_t holder, const std::string& lock, int64_t ns) {
    if (!StoppedAt(holder, ns) && !DeadAt(holder, ns))
      Fail("locks", Who(taker) + " took over " + Short(lock) + " from " + Who(holder) + ", which was running");
    WaitedOnStalledLock(taker, lock, ns);
    auto last = last_event_ns_.find(taker);
    TakenOver(holder, lock, ns, last == last_event_ns_.end() ? 0 : last->second);
  }

  // A take-over at `ns`: the taker's own holds meanwhile waited on a dead or
  // stopped node, and so did those of every node that was waiting for this
  // lock (see Take).
  void WaitedOnStalledLock(pid_t taker, const std::string& lock, int64_t ns) {
    for (auto& [held, hold] : holder_)
      if (hold.pid == taker) hold.waited_out = true;
    stalled_until_[lock] = ns;
  }

  // `waiting_since`: the taker's last event before, after which its wait
  // began (a lock wanted under another is waited for only once that one is
  // held; a node busy elsewhere at the kill comes to wait later).
  void TakenOver(pid_t holder, const std::string& lock, int64_t ns, int64_t waiting_since = 0) {
    if (std::optional<int64_t> killed = KilledAt(holder); killed && *killed <= ns) {
      int64_t delay = ns - std::max(*killed, waiting_since);
      recovery_ns_.push_back(delay);
      if (delay > run_.recovery_limit_ms * kNsPerMs)
        Fail("recovery", Short(lock) + " of killed " + Who(holder) + " taken over after " + Ms(delay));
    }
    displaced_.insert({holder, lock});
    if (VisitFacts* facts = FactsOf(holder)) facts->displaced = true;
    // A node killed between a write and its trace line made a write the
    // trace does not hold: the file is unknown until it shows itself whole
    // (the database in the next backup, the backup in the next restore).
    if (KilledAt(holder) && lock == LockOf(run_.files.database)) database_uncertain_ = true;
    if (KilledAt(holder) && lock == LockOf(run_.files.backup)) backup_uncertain_ = true;
    // The news file the same way: at its end then, one whole entry the trace
    // does not hold may stand.
    if (KilledAt(holder) && lock == LockOf(run_.files.news))
      news_gaps_.push_back(files_[run_.files.news].value_or("").size());
  }

  // Whether `pid` was stopped within `from` to `to` for the stale limit,
  // and a node on a full disk ran after a lock made at the stop's start had
  // stood that limit and before the stop ended.
  bool FullDiskRanOnceStale(pid_t pid, int64_t from, int64_t to) const {
    auto at = faults_of_.find(pid);
    if (at == faults_of_.end()) return false;
    const int64_t stale_ns = kStaleLockMs * kNsPerMs - kStaleMarginNs;
    for (const Fault& fault : at->second) {
      if (fault.kind != FaultKind::kStop || fault.ns > to || fault.end_ns < from) continue;
      const int64_t stale_at = std::max(fault.ns, from) + stale_ns;
      if (stale_at <= fault.end_ns && FullDiskRanDuring(stale_at, fault.end_ns + kResumeMarginNs))
        return true;
    }
    return false;
  }

  bool FullDiskRunningAt(int64_t ns) const { return FullDiskRanDuring(ns, ns); }
  bool FullDiskRanDuring(int64_t from, int64_t to) const {
    for (const auto& [actor, faults] : faults_of_)
      for (const Fault& fault : faults)
        if (fault.kind == FaultKind::kFileSize) {
          const Visit* visit = VisitOf(actor);
          if (visit && visit->start_ns <= to && from <= visit->end_ns) return true;
        }
    return false;
  }

  void Release(const TraceEvent& event) {
    auto at = holder_.find(event.path);
    if (at != holder_.end() && at->second.pid == event.pid) {
      // Holds that waited on a stopped or dead node are not the lock's own.
      // A holder stopped between making its lock and tracing the take held
      // it while stopped too, so the nodes that waited for it waited on a
      // stopped node.
      const bool stalled =
          at->second.waited_out || StoppedDuring(event.pid, at->second.made_after, event.ns);
      if (stalled) stalled_until_[event.path] = event.ns;
      if (!stalled) {
        double ms = static_cast<double>(event.ns - at->second.since) / kNsPerMs;
        hold_ms_.push_back(ms);
        if (ms >= kLongHoldMs) ++long_holds_[Short(event.path)];
        if (ms > longest_hold_ms_) {
          longest_hold_ms_ = ms;
          longest_hold_ = Short(event.path) + " by " + Who(event.pid);
        }
      }
      holder_.erase(at);
      return;
    }
    if (displaced_.count({event.pid, event.path}) && StoppedSinceLastEvent(event) &&
        !late_take_writes_.count({event.pid, event.path})) {
      // It looked at its lock before the stop and traces the release only
      // now; the lock layer looks again before it deletes, so whatever lock
      // is there by now stays.
      ++late_releases_;
      return;
    }
    if (at != holder_.end()) {
      Fail("locks", Who(event.pid) + " deleted " + Short(event.path) + ", held by " + Who(at->second.pid));
    } else if (late_take_writes_.erase({event.pid, event.path})) {
      // A real take after all, perhaps made before the stop: those who
      // waited for it may have waited on a stopped node.
      displaced_.erase({event.pid, event.path});
      stalled_until_[event.path] = event.ns;
    } else if (displaced_.count({event.pid, event.path})) {
      Fail("locks", Who(event.pid) + " released " + Short(event.path) + " after it was taken over");
    } else {
      Fail("locks", Who(event.pid) + " released " + Short(event.path) + " it never took");
    }
  }

  void DataEvent(const TraceEvent& event) {
    // The visit log is not replayed: a node killed between its line and the
    // line's trace leaves a line the trace does not hold. Its lock's holders
    // are checked with every other lock's.
    if (event.path == run_.visit_log && event.kind == TraceKind::kAppend) {
      ++visit_log_lines_;
      if (VisitFacts* facts = FactsOf(event.pid)) ++facts->log_lines;
      if (!IsWholeVisitLogLine(event.bytes))
        Fail("visit log", Who(event.pid) + " appended a piece that is no whole line: " +
                              event.bytes.substr(0, 120));
    }
    if (!shared_.count(event.path)) return;
    const std::string lock = LockOf(event.path);
    auto holder = holder_.find(lock);
    bool stopped_after_check = false;
    if (holder == holder_.end() || holder->second.pid != event.pid) {
      std::string what = event.kind == TraceKind::kDelete ? "deleted " : "wrote ";
      auto late = late_take_writes_.find({event.pid, lock});
      if (!displaced_.count({event.pid, lock})) {
        Fail("locks", Who(event.pid) + " " + what + Short(event.path) + " without holding " + Short(lock));
      } else if (late != late_take_writes_.end()) {
        late->second.push_back(Who(event.pid) + " " + what + Short(event.path) +
                               " after its lock was taken over");
      } else if (StoppedSinceLastEvent(event)) {
        // Stopped after its last look at the lock: either the write was
        // made before the stop and only its line comes late, or the stop
        // fell between the check and the write (the one moment a lock file
        // cannot guard). The trace cannot tell which.
        stopped_after_check = true;
        ++stopped_after_check_;
      } else {
        Fail("lost update", Who(event.pid) + " " + what + Short(event.path) + " after its lock was taken over");
      }
    }
    if (event.path == run_.files.database && !stopped_after_check) DatabaseEvent(event);
    if (event.path == run_.files.database && stopped_after_check) {
      ResolveBackups(event);
      // Where that write landed, the trace cannot tell: before the stop, after
      // it, or in a database replaced meanwhile (its descriptor was opened
      // before the stop). The next backup shows the database as it is.
      database_uncertain_ = true;
    }
    if (event.path == run_.files.backup && event.kind == TraceKind::kReplace && !stopped_after_check &&
        !displaced_.count({event.pid, LockOf(run_.files.database)})) {
      std::optional<std::string>& database = files_[run_.files.database];
      if (database_uncertain_) {
        database = event.bytes;
        database_uncertain_ = false;
      } else if (event.bytes != database.value_or("")) {
        if (AnyNodeStoppedAt(event.ns))
          unexplained_backups_.push_back({event.pid, event.ns, database, event.bytes});
        else
          Fail("database", Who(event.pid) + " wrote a backup that is not the database as it stands");
      }
    }
    if (event.path == run_.files.news && event.kind == TraceKind::kAppend) {
      ++news_entries_;
      if (!IsWholeNewsEntry(event.bytes))
        Fail("news", Who(event.pid) + " appended a piece that is no whole entry");
    }
    if (event.path == run_.files.news && event.kind != TraceKind::kAppend)
      news_gaps_.clear();  // deleted or replaced whole: an entry lost before is moot
    ApplyToFile(files_[event.path], event);
    if (event.path == run_.files.database && event.kind != TraceKind::kWrite && !stopped_after_check)
      database_uncertain_ = false;  // deleted or replaced whole: known again
  }

  // A write by a holder stopped after its last lock check may have been made
  // before the stop, its line coming only after the resume: then the backups
  // that others wrote meanwhile hold it. Such a backup waits for that write,
  // and is a fault only if none comes that explains it.
  void ResolveBackups(const TraceEvent& write) {
    auto last = last_event_ns_.find(write.pid);
    const int64_t since = last == last_event_ns_.end() ? 0 : last->second;
    std::erase_if(unexplained_backups_, [&](UnexplainedBackup& backup) {
      if (backup.ns < since) return false;
      ApplyToFile(backup.database, write);
      return backup.database.value_or("") == backup.bytes;
    });
  }

  bool AnyNodeStoppedAt(int64_t ns) const {
    for (const auto& [actor, faults] : faults_of_)
      if (StoppedAt(actor, ns)) return true;
    return false;
  }

  void DatabaseEvent(const TraceEvent& event) {
    const std::optional<std::string>& before = files_[run_.files.database];
    if (event.kind == TraceKind::kDelete) {
      ++deletes_;
      after_delete_ = true;
      deleted_at_ns_ = event.ns;
      return;
    }
    if (event.kind == TraceKind::kReplace && event.bytes.empty()) {  // a new day
      counted_.clear();
      after_delete_ = false;
      return;
    }
    const Visit* visit = VisitOf(event.pid);
    VisitFacts* facts = FactsOf(event.pid);
    if (!visit || !facts) {
      Fail("database", "a write of the database by unknown " + Who(event.pid));
      return;
    }
    const std::string name = NameOf(*visit);
    const std::string backup_lock = LockOf(run_.files.backup);
    const bool holds_backup = holder_.count(backup_lock) && holder_.at(backup_lock).pid == event.pid;
    if (event.kind == TraceKind::kReplace && facts->entered && backup_uncertain_ && holds_backup) {
      files_[run_.files.backup] = event.bytes;  // the restore shows the backup as it is
      backup_uncertain_ = false;
    }
    if (event.kind == TraceKind::kReplace && facts->entered &&
        event.bytes == files_[run_.files.backup].value_or("")) {  // restored from the backup
      ++restores_;
      counted_.clear();
      for (const VisitorRecord& record : DecodeVisitorRecords(event.bytes))
        counted_[record.RealName] = record.VisitsToday;
      after_delete_ = false;
      return;
    }
    if (after_delete_ && !before && event.kind == TraceKind::kWrite &&
        FullDiskRanDuring(deleted_at_ns_, event.ns)) {
      // Found empty: a node on a full disk began a new day. An empty file
      // needs no room, so its making went through where its trace line
      // could not.
      counted_.clear();
      files_[run_.files.database] = std::string();
    } else if (after_delete_) {
      Fail("database", Who(event.pid) + " wrote into a deleted database instead of restoring it");
    }
    after_delete_ = false;
    std::optional<std::string> after = before;
    ApplyToFile(after, event);
    std::optional<VisitorRecord> written;
    if (event.kind == TraceKind::kWrite && event.bytes.size() == kVisitorRecordSize)
      written = DecodeVisitorRecord(event.bytes);
    else if (after)
      written = RecordNamed(*after, name);
    if (!written || written->RealName != name) {
      Fail("database", Who(event.pid) + " wrote a database record that is not its player's");
      return;
    }
    if (!facts->entered) {
      facts->entered = true;
      ++entries_;
      std::optional<VisitorRecord> old = before ? RecordNamed(*before, name) : std::nullopt;
      int expected = std::min(255, (old ? old->VisitsToday : 0) + 1);
      facts->entry_visits = written->VisitsToday;
      if (written->VisitsToday != expected && !database_uncertain_)
        Fail("lost update", "the entry of " + Who(event.pid) + " counted " +
                                std::to_string(written->VisitsToday) + " visits over " +
                                std::to_string(old ? old->VisitsToday : 0) + " in the file");
      counted_[name] = std::min(255, counted_[name] + 1);
    } else {
      ++saves_;
      if (written->VisitsToday != facts->entry_visits)
        Fail("lost update", "the save of " + Who(event.pid) + " wrote " +
                                std::to_string(written->VisitsToday) + " visits, its entry counted " +
                                std::to_string(facts->entry_visits));
      // A visit that entered before the database started again brings its
      // count into the new one.
      counted_[name] = facts->entry_visits;
    }
  }

  // --- after the trace ---

  // Whether the news file on disk is the replay with, at some of the places
  // a holder was killed (`gaps` from `next` on, `shift` bytes inserted so
  // far), the whole entry it appended before its trace line.
  bool NewsWithUntracedEntries(const std::string& replay, const std::string& disk, size_t next,
                               size_t shift) const {
    if (next == news_gaps_.size()) return replay == disk;
    const size_t at = news_gaps_[next] + shift;
    if (NewsWithUntracedEntries(replay, disk, next + 1, shift)) return true;
    if (at > replay.size() || disk.compare(0, at, replay, 0, at) != 0) return false;
    for (size_t end = disk.find("\r\n", at); end != std::string::npos; end = disk.find("\r\n", end + 2)) {
      const std::string entry = disk.substr(at, end + 2 - at);
      if (!IsWholeNewsEntry(entry)) continue;
      std::string with_entry = replay;
      with_entry.insert(at, entry);
      return NewsWithUntracedEntries(with_entry, disk, next + 1, shift + entry.size());
    }
    return false;
  }

  void CheckReplay() {
    for (const auto& [path, final_bytes] : run_.files.final) {
      auto replayed = files_.find(path);
      std::optional<std::string> want = replayed == files_.end() ? std::nullopt : replayed->second;
      if (path == run_.files.news && want && final_bytes && want != final_bytes &&
          NewsWithUntracedEntries(*want, *final_bytes, 0, 0)) {
        ++untraced_news_entries_;
        continue;
      }
      if (want != final_bytes)
        Fail("replay", Short(path) + " is not what the trace replays to: " + FirstDifference(want, final_bytes));
    }
    Summary("files replayed from the trace", run_.files.final.size(), "");
  }

  void CheckPlayers() {
    const std::optional<std::string>& start = run_.files.start.at(run_.files.player_file);
    const std::optional<std::string>& end = run_.files.final.at(run_.files.player_file);
    if (!start || !end || start->size() != end->size()) {
      Fail("players", "PLAYER.DAT changed its size");
      return;
    }
    std::set<int> visited;
    for (const Visit& visit : run_.visits) visited.insert(visit.player);
    size_t records = start->size() / kHostRecordSize;
    for (size_t record = 0; record < records; ++record)
      for (size_t byte = 0; byte < kHostRecordSize; ++byte) {
        size_t at = record * kHostRecordSize + byte;
        if ((*start)[at] == (*end)[at]) continue;
        if (!HostRecordFieldByte(byte))
          Fail("players", "record " + std::to_string(record) + ": carried-through byte " +
                              std::to_string(byte) + " changed");
        else if (!visited.count(static_cast<int>(record)))
          Fail("players", "record " + std::to_string(record) + " changed, but nobody played it");
      }
    Summary("player records checked byte by byte", records, "");
  }

  void CheckDatabaseEnd() {
    const std::optional<std::string>& end = run_.files.final.at(run_.files.database);
    std::vector<VisitorRecord> records = end ? DecodeVisitorRecords(*end) : std::vector<VisitorRecord>{};
    std::set<std::string> names(run_.real_names.begin(), run_.real_names.end());
    std::map<std::string, int> seen;
    for (const VisitorRecord& record : records) {
      if (++seen[record.RealName] == 2) Fail("database", "two records of " + record.RealName);
      if (!names.count(record.RealName)) Fail("database", "a record of nobody: " + record.RealName);
      auto counted = counted_.find(record.RealName);
      int expected = counted == counted_.end() ? -1 : counted->second;
      if (record.VisitsToday != expected)
        Fail("database", record.RealName + " has " + std::to_string(record.VisitsToday) +
                             " visits today, its entries and saves since the database started give " +
                             std::to_string(expected));
    }
    for (const auto& [name, count] : counted_)
      if (!seen.count(name)) Fail("database", name + " entered " + std::to_string(count) + " times and has no record");
    Summary("visitor records at the end", records.size(), "");
    Summary("entries / saves / database restores / deletes", entries_, "/ " + std::to_string(saves_) + " / " +
                std::to_string(restores_) + " / " + std::to_string(deletes_));
    Summary("news entries appended", news_entries_, "");
    if (!run_.visit_log.empty()) Summary("visit log lines appended", visit_log_lines_, "");
    if (untraced_news_entries_ > 0)
      Summary("news files holding an entry of a node killed before tracing it", untraced_news_entries_, "");
  }

  void CheckRecovery() {
    ExpireEarlyTakes(-1);
    for (const UnexplainedBackup& backup : unexplained_backups_)
      Fail("database", Who(backup.pid) + " wrote a backup that is not the database as it stands");
    size_t killed_in_hold = 0;
    for (const auto& [lock, hold] : holder_) {
      if (KilledAt(hold.pid))
        Fail("recovery", Short(lock) + " of killed " + Who(hold.pid) + " never taken over");
      else
        Fail("locks", Short(lock) + " still held by " + Who(hold.pid) + " when the trace ends");
    }
    // A late take never released held nothing: what it wrote was lost.
    for (const auto& [key, writes] : late_take_writes_)
      for (const std::string& write : writes) Fail("lost update", write);
    for (const auto& [pid, lock] : displaced_)
      if (KilledAt(pid)) ++killed_in_hold;
    kills_in_hold_ = killed_in_hold;
    Summary("kills inside a lock hold, recovered", killed_in_hold,
            "(each lock taken over within " + std::to_string(run_.recovery_limit_ms) +
                " ms of the kill, or of the taker's take of the lock it waited under)");
  }

  void CheckVisits() {
    size_t killed = 0, stopped = 0, full = 0, ended_by_signal = 0, hung_up = 0;
    for (size_t i = 0; i < run_.visits.size(); ++i) {
      const Visit& visit = run_.visits[i];
      const VisitFacts& facts = visits_[i];
      std::set<FaultKind> faults;
      const pid_t actor = static_cast<pid_t>(i + 1);
      auto at = faults_of_.find(actor);
      if (at != faults_of_.end())
        for (const Fault& fault : at->second) faults.insert(fault.kind);
      const std::string who = Who(actor);
      killed += faults.count(FaultKind::kKill);
      stopped += faults.count(FaultKind::kStop);
      full += faults.count(FaultKind::kFileSize);
      ended_by_signal += faults.count(FaultKind::kTerminate) + faults.count(FaultKind::kHangUpSignal);
      hung_up += faults.count(FaultKind::kHangUp);
      if (visit.hung) Fail("health", who + " hung; screen ends: " + visit.screen_tail);
      for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
        if (visit.errors.find(marker) != std::string::npos)
          Fail("health", who + " sanitizer report: " + visit.errors.substr(0, 400));
      const int status = visit.wait_status;
      if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) != SIGKILL || (!faults.count(FaultKind::kKill) && !visit.hung))
          Fail("health", who + " died of signal " + std::to_string(WTERMSIG(status)));
      } else if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        bool may_fail = faults.count(FaultKind::kFileSize) || facts.displaced;
        if (code == 2 && !may_fail)
          Fail("health", who + " ended with a file error: " + visit.errors.substr(0, 300));
        else if (code > 2)
          Fail("health", who + " ended with exit code " + std::to_string(code));
        if (faults.count(FaultKind::kFileSize) &&
            (code != 2 || visit.errors.find("File too large") == std::string::npos))
          Fail("full disk", who + " did not report the refused write (exit " + std::to_string(code) +
                                "): " + visit.errors.substr(0, 300));
      }
      if (!run_.visit_log.empty()) {
        const bool ended_by_itself = WIFEXITED(status) && !faults.count(FaultKind::kFileSize) &&
                                     !faults.count(FaultKind::kKill) && !facts.displaced;
        if (facts.log_lines > 1 || (ended_by_itself && facts.log_lines != 1))
          Fail("visit log", who + " logged " + std::to_string(facts.log_lines) + " lines (exit " +
                                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
      }
      if (visit.entry_on_screen && !facts.entered && !faults.count(FaultKind::kFileSize))
        Fail("database", who + " showed the house but its entry is not in the trace");
      if (visit.follows_kill && !faults.count(FaultKind::kKill) &&
          (!facts.entered || !WIFEXITED(status) || WEXITSTATUS(status) > 1))
        Fail("recovery", "the visit after a kill, " + who + ", did not get through");
    }
    Summary("visits", run_.visits.size(), "");
    Summary("SIGKILLs / SIGSTOPs / full disks / SIGTERM+SIGHUP / hang-ups", killed,
            "/ " + std::to_string(stopped) + " / " + std::to_string(full) + " / " +
                std::to_string(ended_by_signal) + " / " + std::to_string(hung_up));
    Summary("lock takes / take-overs / refused writes (lost)", takes_,
            "/ " + std::to_string(takeovers_) + " / " + std::to_string(lost_));
    Summary("writes by a holder stopped after its last lock check, lock taken over meanwhile",
            stopped_after_check_, "");
    Summary("releases traced by a holder stopped after its last look, lock taken over meanwhile",
            late_releases_, "");
  }

  void Figures() {
    report_.figures.push_back({"soak.visits", static_cast<double>(run_.visits.size()), "visits"});
    report_.figures.push_back({"soak.hold_p999_ms", Percentile(hold_ms_, 99.9), "ms"});
    report_.figures.push_back(
        {"soak.hold_max_ms", hold_ms_.empty() ? 0 : *std::max_element(hold_ms_.begin(), hold_ms_.end()), "ms"});
    double recovery_max = 0;
    for (int64_t ns : recovery_ns_) recovery_max = std::max(recovery_max, static_cast<double>(ns) / kNsPerMs);
    report_.figures.push_back({"soak.recovery_max_ms", recovery_max, "ms"});
    report_.figures.push_back({"soak.takeovers", static_cast<double>(takeovers_), "locks"});
    report_.figures.push_back({"soak.kills_in_hold", static_cast<double>(kills_in_hold_), "kills"});
    report_.figures.push_back(
        {"soak.stopped_after_check", static_cast<double>(stopped_after_check_), "writes"});
    report_.figures.push_back({"soak.failures", static_cast<double>(report_.failure_count), "failures"});
    Summary("lock holds timed", hold_ms_.size(),
            "(longest " + std::to_string(static_cast<int>(longest_hold_ms_)) + " ms: " + longest_hold_ + ")");
    std::string by_lock;
    size_t long_holds = 0;
    for (const auto& [lock, count] : long_holds_) {
      by_lock += (by_lock.empty() ? "" : ", ") + lock + " " + std::to_string(count);
      long_holds += count;
    }
    Summary("holds of " + std::to_string(static_cast<int>(kLongHoldMs)) + " ms or more", long_holds,
            by_lock.empty() ? "" : "(" + by_lock + ")");
  }

  struct Hold {
    pid_t pid;
    int64_t since;
    int64_t made_after;  // the holder's last event before its take
    bool waited_out = false;
  };

  const SoakRun& run_;
  std::map<std::string, std::optional<std::string>> files_;
  std::map<pid_t, std::vector<size_t>> visits_of_pid_;
  std::map<pid_t, std::vector<Fault>> faults_of_;
  std::set<std::string> shared_;
  std::vector<VisitFacts> visits_;
  std::map<std::string, Hold> holder_;
  std::set<std::pair<pid_t, std::string>> displaced_;
  // Takes traced after a take-over of their lock, until their release shows
  // them real: the writes made under each meanwhile.
  std::map<std::pair<pid_t, std::string>, std::vector<std::string>> late_take_writes_;
  struct EarlyTake {
    std::string lock;
    pid_t taker, holder;
    int64_t ns;
  };
  std::vector<EarlyTake> early_take_;
  // By lock: when a hold that waited on a stopped or dead node last ended.
  std::map<std::string, int64_t> stalled_until_;
  std::map<std::string, int64_t> untraced_takeover_;  // by lock: its time
  std::map<pid_t, int64_t> last_event_ns_;
  double longest_hold_ms_ = 0;
  std::string longest_hold_;
  std::map<std::string, size_t> long_holds_;  // by lock
  std::map<std::string, int> counted_;  // visits counted since the database started
  bool after_delete_ = false;
  int64_t deleted_at_ns_ = 0;
  // Where, in the news file as replayed, a node killed in its hold of the
  // news lock may have appended an entry without tracing it.
  std::vector<size_t> news_gaps_;
  size_t untraced_news_entries_ = 0;
  size_t visit_log_lines_ = 0;
  bool database_uncertain_ = false;
  bool backup_uncertain_ = false;
  struct UnexplainedBackup {
    pid_t pid;
    int64_t ns;
    std::optional<std::string> database;  // as the trace had it then
    std::string bytes;
  };
  std::vector<UnexplainedBackup> unexplained_backups_;
  std::vector<double> hold_ms_;
  std::vector<int64_t> recovery_ns_;
  size_t takes_ = 0, takeovers_ = 0, lost_ = 0, entries_ = 0, saves_ = 0,
         restores_ = 0, deletes_ = 0, stopped_after_check_ = 0, late_releases_ = 0, torn_lines_ = 0, news_entries_ = 0, kills_in_hold_ = 0;
  std::map<std::string, int> failures_in_;
  SoakReport report_;
};

}  // namespace

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The small allowance keeps 99.9 % of 1000 at rank 999 despite rounding.
  size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()) / 100.0 - 1e-9));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

SoakReport CheckSoak(const SoakRun& run, std::istream& trace) { return Checker(run).Check(trace); }

std::string FormatReport(const SoakReport& report) {
  std::ostringstream text;
  text << "soak summary\n";
  for (const std::string& line : report.summary) text << "  " << line << "\n";
  for (const Figure& figure : report.figures) {
    char value[32];
    std::snprintf(value, sizeof value, "%.3g", figure.value);
    if (figure.value == std::floor(figure.value) && std::fabs(figure.value) < 1e12)
      std::snprintf(value, sizeof value, "%.0f", figure.value);
    text << "FIGURE\t" << figure.key << "\t" << value << "\t" << figure.unit << "\n";
  }
  if (report.failure_count == 0) {
    text << "all invariants held\n";
  } else {
    text << report.failure_count << " failure(s), " << report.failures.size() << " shown:\n";
    for (const std::string& failure : report.failures) text << "  FAIL " << failure << "\n";
  }
  return text.str();
}

}  // namespace kw::soak
