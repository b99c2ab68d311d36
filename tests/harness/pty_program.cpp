#include "tests/harness/pty_program.h"

#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {

namespace {
using SteadyClock = std::chrono::steady_clock;
}  // namespace

PtyProgram::PtyProgram(const PtyLaunch& launch) {
  winsize size{};
  size.ws_row = LocalScreen::kRows;
  size.ws_col = LocalScreen::kColumns;
  // Looked up before the fork: the child calls only what is safe there.
  const passwd* nobody = launch.run_as == RunAs::kUnprivileged && ::geteuid() == 0
                             ? ::getpwnam("nobody")
                             : nullptr;
  const uid_t uid = nobody ? nobody->pw_uid : 0;
  const gid_t gid = nobody ? nobody->pw_gid : 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (launch.lang.find("UTF-8") != std::string::npos) utf8_.emplace();
  answers_position_requests_ = launch.position_requests == PtyLaunch::PositionRequests::kAnswered;
  screen_.Render(launch.shell_screen);
  child_ = ::forkpty(&controller_, nullptr, nullptr, &size);
  if (child_ == 0) {
    ::setenv("LANG", launch.lang.c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    for (const std::string& variable : launch.environment)
      ::putenv(const_cast<char*>(variable.c_str()));
    if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) ::_exit(126);
    if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
      ::_exit(125);
    ::execv(launch.program.c_str(), argv.data());
    ::_exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (child_ > 0 && !reaped_) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (controller_ >= 0) ::close(controller_);
}

template <typename Done>
bool PtyProgram::ReadUntil(Done done, std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  char buffer[4096];
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd wait{controller_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::read(controller_, buffer, sizeof buffer);
    if (got <= 0) return done();  // EIO: the program closed its side
    const std::string_view output(buffer, static_cast<size_t>(got));
    output_ += output;
    Feed(utf8_ ? utf8_->Feed(output) : std::string(output));
  }
  return true;
}

void PtyProgram::Feed(std::string_view bytes) {
  // The screen's interpreter knows no private modes and sends no reports:
  // the private modes (the cursor's shape "ESC [ ? 25 h" or "l", the
  // alternate screen "ESC [ ? 1049 h" or "l") are taken out here, and so is
  // a cursor position request, answered with the cursor's row and column
  // when the launch asks; also when a read splits them.
  static constexpr std::string_view kPrivateMode = "\x1b[?";
  static constexpr std::string_view kPositionRequest = "\x1b[6n";
  constexpr size_t kNone = std::string::npos;
  std::string data = held_ + std::string(bytes);
  held_.clear();
  size_t from = 0;
  for (;;) {
    const size_t mode = data.find(kPrivateMode, from);
    const size_t request = answers_position_requests_ ? data.find(kPositionRequest, from) : kNone;
    const size_t at = std::min(mode, request);
    if (at == kNone) break;
    if (at == request) {
      screen_.Render(std::string_view(data).substr(from, at - from));
      Type("\x1b[" + std::to_string(screen_.CursorScreenRow()) + ";" +
           std::to_string(screen_.CursorColumn()) + "R");
      from = at + kPositionRequest.size();
      continue;
    }
    const size_t number = at + kPrivateMode.size();
    const size_t final_at = data.find_first_not_of("0123456789", number);
    if (final_at == kNone) break;  // the rest waits for the next read
    screen_.Render(std::string_view(data).substr(from, at - from));
    const char final_byte = data[final_at];
    if (final_byte == 'h' || final_byte == 'l')
      SetPrivateMode(std::string_view(data).substr(number, final_at - number), final_byte == 'h');
    from = final_at + 1;
  }
  std::string_view rest = std::string_view(data).substr(from);
  // A start of a sequence at the very end waits for the next read.
  const size_t last_escape = rest.rfind('\x1b');
  if (last_escape != std::string_view::npos) {
    const std::string_view tail = rest.substr(last_escape);
    const bool open_mode = tail.size() <= kPrivateMode.size()
                               ? kPrivateMode.substr(0, tail.size()) == tail
                               : tail.starts_with(kPrivateMode) &&
                                     tail.find_first_not_of("0123456789", kPrivateMode.size()) ==
                                         std::string_view::npos;
    const bool open_request = answers_position_requests_ &&
                              tail.size() < kPositionRequest.size() &&
                              kPositionRequest.starts_with(tail);
    if (open_mode || open_request) {
      held_ = std::string(tail);
      rest.remove_suffix(tail.size());
    }
  }
  screen_.Render(rest);
}

void PtyProgram::SetPrivateMode(std::string_view number, bool set) {
  if (number == "25") {
    screen_.SetCursorVisible(set);
  } else if (number == "1049") {
    // As xterm does: the cursor and colours saved with the screen, the
    // alternate screen blank when entered.
    if (set && !hidden_) {
      hidden_ = Hidden{screen_.Cells(), screen_.CursorColumn(), screen_.CursorScreenRow(),
                       screen_.Attribute()};
      screen_.SetCells(LocalScreen::Grid{});
    } else if (!set && hidden_) {
      screen_.SetCells(hidden_->cells);
      screen_.GotoXY(hidden_->column, hidden_->row);
      screen_.SetAttribute(hidden_->attribute);
      hidden_.reset();
    }
  }
}

bool PtyProgram::WaitFor(std::string_view text, std::chrono::milliseconds limit) {
  return ReadUntil([&] { return ScreenHolds(text); }, limit);
}

bool PtyProgram::WaitForGone(std::string_view text, std::chrono::milliseconds limit) {
  return ReadUntil([&] { return !ScreenHolds(text); }, limit);
}

void PtyProgram::Type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t put = ::write(controller_, keys.data(), keys.size());
    if (put <= 0) return;
    keys.remove_prefix(static_cast<size_t>(put));
  }
}

int PtyProgram::ExitCode(std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  int status = 0;
  while (SteadyClock::now() < deadline) {
    if (::waitpid(child_, &status, WNOHANG) == child_) {
      reaped_ = true;
      // What it wrote last may still wait in the terminal: read it to the
      // end (the closed side then reports EIO).
      ReadUntil([] { return false; }, std::chrono::seconds(2));
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Keep draining, so a full terminal buffer cannot stall the program.
    ReadUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  return -1;
}

bool PtyProgram::ScreenHolds(std::string_view text) const {
  return screen_.Picture().find(text) != std::string::npos;
}

std::string PtyProgram::Row(int row) const {
  const std::string text = screen_.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

::testing::AssertionResult DrewOnTheAlternateScreenOnly(std::string_view output) {
  static constexpr std::string_view kEnter = "\x1b[?1049h", kLeave = "\x1b[?1049l";
  auto count = [output](std::string_view what) {
    int found = 0;
    for (size_t at = output.find(what); at != std::string_view::npos; at = output.find(what, at + 1))
      ++found;
    return found;
  };
  const size_t entered = output.find(kEnter), left = output.rfind(kLeave);
  if (count(kEnter) != 1 || count(kLeave) != 1 || left < entered)
    return ::testing::AssertionFailure() << count(kEnter) << " switches to the alternate screen, "
                                         << count(kLeave) << " back";
  if (output.substr(0, entered).find('\x1b') != std::string_view::npos)
    return ::testing::AssertionFailure() << "drawn before the switch: " << output.substr(0, entered);
  const std::string_view after = output.substr(left + kLeave.size());
  if (after.find('\x1b') != std::string_view::npos)
    return ::testing::AssertionFailure() << "drawn after leaving: " << after;
  const std::string_view drawn = output.substr(0, left);
  const size_t hidden = drawn.rfind("\x1b[?25l"), shown = drawn.rfind("\x1b[?25h");
  if (hidden != std::string_view::npos && (shown == std::string_view::npos || shown < hidden))
    return ::testing::AssertionFailure() << "left with the cursor hidden";
  return ::testing::AssertionSuccess();
}

}  // namespace kw
