#include "platform/local_terminal.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"
#include "platform/terminal_view.h"

namespace kw {

namespace {

int64_t MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// False when the bytes could not all be written: the terminal is gone, or a
// request to stop cut short a write it would not take.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
      if (done < bytes.size() && TerminationRequested()) return false;
    } else if (count < 0 && errno == EINTR) {
      if (TerminationRequested()) return false;
    } else {
      return false;  // the sysop's terminal is gone; nothing sensible remains to do
    }
  }
  return true;
}

// The terminal the program was started in: keyboard on standard input,
// picture on standard output, messages on standard error.
class SystemTerminal final : public LocalTerminal {
 public:
  explicit SystemTerminal(bool attach)
      : encoding_(EncodingFromLocale()),
        view_(encoding_),
        decoder_(encoding_ == TerminalEncoding::kUtf8 ? TypedText::kUtf8
                                                      : TypedText::kSingleBytes) {
    if (attach && ::tcgetattr(kInput, &saved_mode_) == 0) {
      termios raw = saved_mode_;
      // Raw: keys arrive one by one, unechoed, Ctrl-C as a byte.
      ::cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      attached_ = ::tcsetattr(kInput, TCSADRAIN, &raw) == 0;
    }
  }
  ~SystemTerminal() override { Restore(); }

  bool Attached() const override { return attached_; }

  void Present(const LocalScreen& screen) override {
    if (!attached_ || stalled_) return;
    // A terminal that would not take a picture is written no more: every
    // later write would block as well.
    drawn_ = true;
    if (!WriteAll(kOutput, view_.Frame(screen))) stalled_ = true;
  }

  int InputFd() const override { return attached_ ? kInput : -1; }

  std::optional<LocalKey> PollKey(int64_t now_ms) override {
    if (!attached_) return std::nullopt;
    pollfd readable{kInput, POLLIN, 0};
    if (::poll(&readable, 1, 0) > 0) {
      char buffer[64];
      ssize_t count = ::read(kInput, buffer, sizeof buffer);
      if (count > 0) {
        std::string_view typed(buffer, static_cast<size_t>(count));
        // A UTF-8 terminal sends "é" as two bytes; the decoder makes it the
        // door's one and keeps the two for a typed path.
        decoder_.Feed(typed);
        last_byte_ms_ = now_ms;
        last_byte_system_ms_ = MonotonicNowMs();
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal hung up: stop reading it, or every wait would wake
        // at once on its hang-up and spin.
        Detach();
      }
    }
    return decoder_.Next(now_ms - last_byte_ms_);
  }

  int64_t PendingEscapeDeadline() const override {
    if (!decoder_.HoldingEscape()) return -1;
    int64_t waited = MonotonicNowMs() - last_byte_system_ms_;
    return waited >= KeyDecoder::kLoneEscapeMs ? 0 : KeyDecoder::kLoneEscapeMs - waited;
  }

  void ReportToSysop(std::string_view line) override {
    // On the terminal the message is on the screen already; standard error
    // gets it when nobody watches the screen or when it goes to a log.
    if (attached_ && ::isatty(kErrors)) return;
    WriteAll(kErrors, LogLines(line));
  }

  void PrintLine(std::string_view line) override {
    if (attached_) Detach();
    WriteAll(kOutput, LogLines(line));
  }

  void Restore() override {
    if (!attached_ || restored_) return;
    // Plain colours for the shell; the picture and the cursor stay where
    // the program left them. Nothing when nothing was drawn, so a command
    // that printed plain lines leaves them as they are (piped on, say).
    if (drawn_ && !stalled_)
      WriteAll(kOutput, std::string("\x1b[0m") + (view_.CursorHidden() ? kShowCursor : ""));
    RestoreTerminalMode(kInput, saved_mode_);
    restored_ = true;
  }

  void Detach() override {
    Restore();
    attached_ = false;
  }

 private:
  static constexpr int kInput = 0;
  static constexpr int kOutput = 1;
  static constexpr int kErrors = 2;

  bool attached_ = false;
  bool restored_ = false;
  bool stalled_ = false;
  bool drawn_ = false;
  termios saved_mode_{};
  TerminalEncoding encoding_;
  TerminalView view_;
  KeyDecoder decoder_;
  int64_t last_byte_ms_ = 0;
  int64_t last_byte_system_ms_ = 0;
};

}  // namespace

std::unique_ptr<LocalTerminal> MakeSystemTerminal(bool use_terminal) {
  bool attach = use_terminal && ::isatty(0) && ::isatty(1);
  return std::make_unique<SystemTerminal>(attach);
}

}  // namespace kw
