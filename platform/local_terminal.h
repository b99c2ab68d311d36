// The local screen's terminal and keyboard (in place of the PC text screen).
//
// An attached terminal (local mode, the sysop commands, the editor) draws the
// LocalScreen, redrawing only changed cells, on the terminal's alternate
// screen from its first picture on, in raw mode; every way out restores the
// mode and puts the sysop's own screen back. It decodes its key sequences
// into PC keys. A detached one (a caller on standard input and output) draws
// nothing and writes the sysop's messages as plain lines to standard error.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/sysop_log.h"

namespace kw {

// A key of the local keyboard as the PC reports it: an ordinary character, or
// an extended key (character 0) with its scan code (F1..F10 are 59..68; up 72,
// down 80, right 77, left 75; Alt+letter its Alt scan code).
// A character typed on a UTF-8 terminal also keeps the bytes it came as, so
// a typed path reaches the file system as the terminal sent it.
struct LocalKey {
  static constexpr size_t kLongestTyped = 4;  // a UTF-8 sequence

  uint8_t character = 0;
  uint8_t scan = 0;
  // The bytes of a character a UTF-8 terminal sent as more than one byte;
  // none otherwise (the character is its own byte).
  std::array<char, kLongestTyped> typed{};
  uint8_t typed_length = 0;
  bool extended() const { return character == 0; }
  bool operator==(const LocalKey&) const = default;
};

class LocalTerminal {
 public:
  virtual ~LocalTerminal() = default;
  // True when a real terminal shows the local screen and has a keyboard.
  virtual bool Attached() const = 0;
  // Draws what changed since the last call.
  virtual void Present(const LocalScreen& screen) = 0;
  // Descriptor to wait on for keys; -1 when there is no keyboard.
  virtual int InputFd() const = 0;
  // Next decoded key without blocking; `now_ms` (monotonic) times the lone-ESC
  // wait.
  virtual std::optional<LocalKey> PollKey(int64_t now_ms) = 0;
  // Milliseconds until a held-back ESC counts as a lone ESC; -1 when none.
  virtual int64_t PendingEscapeDeadline() const { return -1; }
  // A message for the sysop's eyes (start-up errors, help, I/O error report):
  // written to standard error, as plain UTF-8 lines (LogLines), when detached
  // or when standard error is no terminal (a board's log). When the terminal
  // shows the local screen and standard error alike, the screen shows it and
  // the terminal holds it for WriteHeldReports, since that screen goes at
  // the end.
  virtual void ReportToSysop(std::string_view line) = 0;
  // A dialog's message the same way, one report per line of its text.
  void ReportDialogToSysop(std::string_view title, std::string_view text) {
    for (const std::string& line : DialogTextLines(title, text)) ReportToSysop(line);
  }
  // A plain line of a command that shows no screen (a health check's
  // findings, a set-up run from its options) on standard output, written as
  // LogLines writes it, so bytes read from a file cannot steer the sysop's
  // terminal. An attached terminal is detached first, so the picture never
  // draws over the lines. A terminal with nothing but a screen drops it.
  virtual void PrintLine(std::string_view line) { (void)line; }
  // What the terminal serves besides the keyboard (a sysop's console that
  // watches the node) is served in the door's other waits too: its pauses
  // and the wait for the caller to take output wake on ServiceFd (-1: there
  // is nothing to serve) and call Serve, which never blocks; keys that
  // arrive meanwhile are kept for PollKey. Serve returns the milliseconds
  // until it wants to be called again with nothing readable, -1 for never.
  virtual int ServiceFd() const { return -1; }
  virtual int64_t Serve(int64_t now_ms) {
    (void)now_ms;
    return -1;
  }
  // Restores the terminal's mode and the sysop's screen, and draws no more
  // (idempotent).
  virtual void Restore() = 0;
  // Writes the messages ReportToSysop held to standard error, for the sysop
  // to read once the local screen has gone: the program's way out calls it
  // after Restore.
  virtual void WriteHeldReports() {}
  // Stops drawing and reading keys for good: a caller holds standard output.
  // Restores the mode and the sysop's screen before the caller's first byte;
  // the sysop's messages, held ones first, then go to standard error.
  virtual void Detach() {}
};

// Set while the terminal shows the alternate screen: a crash handler, which
// can reach no object, then leaves it with one write of
// kLeaveAlternateScreen.
using AlternateScreenNote = volatile std::sig_atomic_t;

// The real terminal on descriptors 0 and 1 (messages on 2): attached when
// both are terminals and `use_terminal` is true. `note`, when given, is kept
// up to date for the whole life of the terminal.
std::unique_ptr<LocalTerminal> MakeSystemTerminal(bool use_terminal,
                                                  AlternateScreenNote* note = nullptr);

}  // namespace kw
