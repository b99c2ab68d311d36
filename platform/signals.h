// Termination requests from the board: SIGHUP (the caller hung up) and
// SIGTERM (the board shuts the node down). The handlers only note the signal
// and make a descriptor readable, so a key wait blocked in poll wakes at once
// and ends the run through the end steps; SIGPIPE is ignored so that a write
// to a closed connection fails with EPIPE instead of killing the process,
// and SIGXFSZ so that a write past the file size limit (a full quota) fails
// with EFBIG and is reported like any other failed write.
//
// A signal handler has no context to reach, so the note is process-wide; it
// is installed by TerminationSignals, which the program's top level owns for
// the run. Without one (tests in-process), nothing is ever requested and the
// descriptor is -1.
#pragma once

#include <termios.h>

namespace kw {

class TerminationSignals {
 public:
  // What becomes of SIGHUP and SIGTERM when the run is over: the previous
  // handlers back (tests in-process), or ignored while the process winds
  // down, so a board's signal after the end steps cannot turn a finished
  // run's exit code into a death by signal.
  enum class Afterwards { kRestore, kIgnore };
  explicit TerminationSignals(Afterwards afterwards = Afterwards::kRestore);  // installs the handlers
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  Afterwards afterwards_;
};

// True once SIGHUP or SIGTERM arrived.
bool TerminationRequested();
// The signal that asked (SIGHUP or SIGTERM), or 0.
int TerminationSignalNumber();
// Readable once a termination is requested (stays readable); -1 when no
// handlers are installed.
int TerminationSignalFd();

// Puts a terminal's mode back at the end of a run: after its output has
// drained, or at once when a termination was requested (a caller who stopped
// reading would never let it drain). Retried when a signal interrupts it.
void RestoreTerminalMode(int fd, const termios& mode);

}  // namespace kw
