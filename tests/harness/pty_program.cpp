#include "tests/harness/pty_program.h"

#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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
    Feed(utf8_ ? utf8_->Feed(output) : std::string(output));
  }
  return true;
}

void PtyProgram::Feed(std::string_view bytes) {
  // The screen's interpreter knows no private modes and sends no reports:
  // the cursor's shape (DECTCEM, "ESC [ ? 25 h" or "l") is taken out here,
  // and so is a cursor position request, answered with the cursor's row and
  // column when the launch asks; also when a read splits them.
  static constexpr std::string_view kCursorMode = "\x1b[?25";
  static constexpr std::string_view kPositionRequest = "\x1b[6n";
  constexpr size_t kNone = std::string::npos;
  std::string data = held_ + std::string(bytes);
  held_.clear();
  size_t from = 0;
  for (;;) {
    const size_t mode = data.find(kCursorMode, from);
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
    if (at + kCursorMode.size() >= data.size()) break;
    screen_.Render(std::string_view(data).substr(from, at - from));
    const char final_byte = data[at + kCursorMode.size()];
    if (final_byte == 'h' || final_byte == 'l') screen_.SetCursorVisible(final_byte == 'h');
    from = at + kCursorMode.size() + 1;
  }
  std::string_view rest = std::string_view(data).substr(from);
  // A start of either at the very end waits for the next read.
  size_t keep = 0;
  for (std::string_view sequence : {kCursorMode, kPositionRequest}) {
    if (sequence == kPositionRequest && !answers_position_requests_) continue;
    for (size_t length = std::min(rest.size(), sequence.size()); length > keep; --length)
      if (sequence.substr(0, length) == rest.substr(rest.size() - length)) {
        keep = length;
        break;
      }
  }
  held_ = std::string(rest.substr(rest.size() - keep));
  rest.remove_suffix(keep);
  screen_.Render(rest);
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

}  // namespace kw
