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

// True when the terminal has room for a few bytes now: after a picture that
// was cut short, the way back is written only so, never waited for.
bool TakesBytesNow(int fd) {
  pollfd writable{fd, POLLOUT, 0};
  return ::poll(&writable, 1, 0) > 0 && (writable.revents & POLLOUT) != 0;
}

// The terminal the program was started in: keyboard on standard input,
// picture on standard output, messages on standard error.
class SystemTerminal final : public LocalTerminal {
 public:
  SystemTerminal(bool attach, AlternateScreenNote* note)
      : note_(note),
        encoding_(EncodingFromLocale()),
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
    if (!attached_ || stalled_ || restored_) return;
    std::string bytes;
    // The first picture goes to the alternate screen, so the sysop's own is
    // kept; a run that never draws never switches.
    if (!on_alternate_screen_) {
      bytes = kEnterAlternateScreen;
      NoteAlternateScreen(true);
    }
    bytes += view_.Frame(screen);
    // A terminal that would not take a picture (or a stop request cut the
    // write short) is drawn on no more: every later picture would block as
    // well.
    if (!WriteAll(kOutput, bytes)) stalled_ = true;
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
    // Standard error gets it at once when nobody watches the screen or when
    // it goes to a log. On the terminal the message is on the screen, which
    // goes at the end: it is held for the sysop's own screen afterwards, in
    // the terminal's encoding.
    if (attached_ && !restored_ && ::isatty(kErrors)) {
      std::string lines = LogLines(line);
      held_reports_ += encoding_ == TerminalEncoding::kUtf8 ? lines : Utf8ToCp437().Feed(lines);
      return;
    }
    WriteAll(kErrors, LogLines(line));
  }

  void PrintLine(std::string_view line) override {
    if (attached_) Detach();
    WriteAll(kOutput, LogLines(line));
  }

  void Restore() override {
    if (!attached_ || restored_) return;
    // After a picture, plain colours, the cursor and the sysop's screen back
    // as they were. Nothing when nothing was drawn, so a command that
    // printed plain lines leaves them as they are (piped on, say).
    if (on_alternate_screen_ && CanWrite(kOutput)) WriteAll(kOutput, kLeaveAlternateScreen);
    NoteAlternateScreen(false);
    RestoreTerminalMode(kInput, saved_mode_);
    restored_ = true;
  }

  void WriteHeldReports() override {
    if (held_reports_.empty()) return;
    if (CanWrite(kErrors)) WriteAll(kErrors, held_reports_);
    held_reports_.clear();
  }

  void Detach() override {
    Restore();
    WriteHeldReports();
    attached_ = false;
  }

 private:
  static constexpr int kInput = 0;
  static constexpr int kOutput = 1;
  static constexpr int kErrors = 2;

  bool attached_ = false;
  bool restored_ = false;
  bool stalled_ = false;
  bool on_alternate_screen_ = false;
  AlternateScreenNote* note_;
  // The sysop's messages the local screen showed, as lines for standard
  // error.
  std::string held_reports_;
  termios saved_mode_{};
  TerminalEncoding encoding_;
  TerminalView view_;
  KeyDecoder decoder_;
  int64_t last_byte_ms_ = 0;
  int64_t last_byte_system_ms_ = 0;

  // After a stall only what the terminal takes at once.
  bool CanWrite(int fd) const { return !stalled_ || TakesBytesNow(fd); }

  void NoteAlternateScreen(bool shown) {
    on_alternate_screen_ = shown;
    if (note_) *note_ = shown ? 1 : 0;
  }
};

}  // namespace

std::unique_ptr<LocalTerminal> MakeSystemTerminal(bool use_terminal, AlternateScreenNote* note) {
  bool attach = use_terminal && ::isatty(0) && ::isatty(1);
  return std::make_unique<SystemTerminal>(attach, note);
}

}  // namespace kw
