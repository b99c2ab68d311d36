#include "platform/system.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/caller_line.h"
#include "platform/local_terminal.h"
#include "platform/lock_trace.h"
#include "platform/signals.h"
#include "platform/terminal_view.h"

namespace kw {

namespace {

// The standard input's terminal mode as the program found it, put back by
// an exit() that bypasses the normal ways out and by a crash. Process-wide
// because atexit and signal handlers take no context.
termios startup_mode;
bool startup_mode_saved = false;
// Standard output was a terminal at start, so a full-screen tool may have
// hidden its cursor.
bool output_on_terminal = false;
// The terminal shows the alternate screen: kept up to date by the terminal.
AlternateScreenNote alternate_screen_shown = 0;

// Puts the sysop's screen back after a crash: leaves the alternate screen
// when the program switched to it, else shows the cursor again (a no-op on
// a terminal that never hid it); the normal ways out do it when they restore
// the terminal. Only write(), so it is safe in a signal handler.
void PutScreenBack() {
  if (!output_on_terminal) return;
  constexpr std::string_view kCursorShown = kShowCursor;
  const std::string_view bytes = alternate_screen_shown ? kLeaveAlternateScreen : kCursorShown;
  [[maybe_unused]] ssize_t ignored = ::write(1, bytes.data(), bytes.size());
}

// At exit: the mode as found, and the sysop's screen when an exit() cut the
// run short before the terminal was restored.
void RestoreStartupMode() {
  if (alternate_screen_shown) PutScreenBack();
  if (startup_mode_saved) RestoreTerminalMode(0, startup_mode);
}

// A crash, or a SIGINT or SIGQUIT sent from outside (the keys do not make
// them in raw mode), leaves the sysop's shell usable: the mode goes back at
// once (tcsetattr is safe in a signal handler), then the signal is raised
// again under its default action, so the process still dies of it as it
// would have (core dump included).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGQUIT};

void RestoreModeAndDie(int signal_number) {
  PutScreenBack();
  if (startup_mode_saved) ::tcsetattr(0, TCSANOW, &startup_mode);
  ::raise(signal_number);
}

void SaveStartupMode() {
  if (startup_mode_saved || !::isatty(0) || ::tcgetattr(0, &startup_mode) != 0) return;
  startup_mode_saved = true;
  output_on_terminal = ::isatty(1) != 0;
  std::atexit(RestoreStartupMode);
  struct sigaction crash{};
  crash.sa_handler = RestoreModeAndDie;
  sigemptyset(&crash.sa_mask);
  // Reset to the default action on entry, and not blocked while handled,
  // so the raise in the handler ends the process there and then.
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal_number : kCrashSignals) ::sigaction(signal_number, &crash, nullptr);
}

}  // namespace

int64_t TestPauseCapMs(const char* value) {
  if (value == nullptr || *value == '\0') return -1;
  char* end = nullptr;
  errno = 0;
  long long cap = std::strtoll(value, &end, 10);
  if (errno != 0 || *end != '\0' || cap < 0) return -1;
  return cap;
}

std::string ExecutablePath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}

int RunSystemProgram(int argc, char** argv, const std::function<int(Services&)>& entry) {
  TerminationSignals signals(TerminationSignals::Afterwards::kIgnore);
  SaveStartupMode();
  SystemClock clock;
  // A test setting: KELWICK_TRACE names the file the lock layer records to.
  std::unique_ptr<LockTrace> lock_trace = LockTraceFromEnvironment();
  clock.set_lock_trace(lock_trace.get());
  StandardRandom random;
  random.Seed(static_cast<uint64_t>(clock.MonotonicMs()) ^
              (static_cast<uint64_t>(::getpid()) << 32));
  // Attached when the program runs in a terminal; a caller on standard input
  // and output detaches it when the door opens the connection.
  std::unique_ptr<LocalTerminal> terminal = MakeSystemTerminal(true, &alternate_screen_shown);

  Services services;
  services.clock = &clock;
  services.random = &random;
  services.terminal = terminal.get();
  services.open_connection = [&terminal](const CallerLine& line) {
    // Standard output belongs to the caller now; the terminal's raw mode is
    // undone first so the connection saves (and later restores) the real one.
    if (line.arrival == CallerArrival::kStandardIo) terminal->Detach();
    return OpenCallerLink(line);
  };
  services.program_path = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) services.args.emplace_back(argv[i]);
  services.test_pause_cap_ms = TestPauseCapMs(std::getenv("KELWICK_TEST_PAUSE_MS"));
  const char* console_group = std::getenv("KELWICK_CONSOLE_GROUP");
  services.console_admits_group = console_group && std::string_view(console_group) == "1";
  char cwd[PATH_MAX];
  services.current_dir = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : "./";

  // The sysop's screen back first, then what only the local screen told the
  // sysop, so it stays in view once the program has gone.
  auto leave_terminal = [&terminal] {
    terminal->Restore();
    terminal->WriteHeldReports();
  };
  int exit_code = 2;
  try {
    exit_code = entry(services);
  } catch (...) {
    leave_terminal();
    throw;
  }
  leave_terminal();
  return exit_code;
}

}  // namespace kw
