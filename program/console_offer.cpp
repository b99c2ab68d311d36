// The node's console socket: while a door run has a remote caller, a
// sysop's console (`kelwick WATCH`, `kelwick NODES`) may reach the node
// through a socket in the module directory. The local terminal the door
// draws on and reads keys from is wrapped for it, and unwrapped again by the
// run's last end step.
#include <sys/resource.h>
#include <time.h>

#include <string>

#include "platform/end_steps.h"
#include "program/run.h"
#include "watch/node_socket.h"
#include "watch/watched_terminal.h"

namespace kw {
namespace {

// The console takes descriptors of its own (the socket and its directory,
// two epoll sets, up to eight consoles); they must never be the ones the
// visit's files then lack. A node allowed fewer than this offers no console.
constexpr rlim_t kLeastDescriptors = 64;

// Seconds since 1970 of the clock's local calendar time now.
int64_t UnixSecondsNow(Clock& clock) {
  const CalendarTime now = clock.Now();
  tm fields{};
  fields.tm_year = now.year - 1900;
  fields.tm_mon = now.month - 1;
  fields.tm_mday = now.day;
  fields.tm_hour = now.hour;
  fields.tm_min = now.minute;
  fields.tm_sec = now.second;
  fields.tm_isdst = -1;
  return static_cast<int64_t>(::mktime(&fields));
}

void Withdraw(Run& run) {
  if (!run.watched) return;
  run.services.terminal = &run.watched->inner();
  run.watched->Withdraw();
  run.watched.reset();
}

}  // namespace

std::string PlaceOf(const Run& run) { return std::string(run.visit.place); }

void OfferConsole(Run& run) {
  LocalTerminal* terminal = run.services.terminal;
  if (!terminal || run.watched) return;
  rlimit descriptors{};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < kLeastDescriptors)
    return;
  const DoorInfo& info = run.door.info();
  const watch::Admit admit =
      run.services.console_admits_group ? watch::Admit::kOwnerAndGroup : watch::Admit::kOwnerOnly;
  std::string error;
  std::unique_ptr<watch::Listener> listener = watch::Listen(run.ProgramDir, info.Node, admit, error);
  auto report = [terminal](const std::string& reason) {
    terminal->ReportToSysop("No console for this node: " + reason);
  };
  if (!listener) {
    report(error);
    return;
  }
  const int64_t since = UnixSecondsNow(*run.services.clock);
  auto watched = std::make_unique<watch::WatchedTerminal>(*terminal, *run.services.clock);
  const bool offered = watched->Offer(
      std::move(listener),
      [&run, since] {
        watch::NodeSummary summary;
        DoorInfo& door = run.door.info();
        summary.node = door.Node;
        summary.caller_name = door.CallerName;
        if (run.host.HostRecordLoaded) summary.game_name = run.host.record.Name;
        summary.minutes_left = run.door.MinutesLeft();
        summary.place = PlaceOf(run);
        summary.since_unix = since;
        return summary;
      },
      error);
  if (!offered) {
    report(error);
    return;
  }
  run.watched = std::move(watched);
  run.services.terminal = run.watched.get();
  // Last in the chain, so the consoles see the end steps' screens too.
  run.end_steps.Add("console socket", [&run] {
    Withdraw(run);
    return EndStepResult::kContinue;
  });
}

void WithdrawConsole(Run& run) { Withdraw(run); }

}  // namespace kw
