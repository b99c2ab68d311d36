#include "platform/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kw {

namespace {

// Process-wide by necessity: a signal handler can reach nothing else.
volatile std::sig_atomic_t requested_signal = 0;
int pipe_read_end = -1;
int pipe_write_end = -1;
struct sigaction previous_hangup, previous_terminate, previous_pipe, previous_file_size;

void NoteTermination(int signal_number) {
  int saved_errno = errno;
  requested_signal = signal_number;
  if (pipe_write_end >= 0) {
    char byte = 1;
    // Non-blocking: a full pipe already wakes every wait.
    [[maybe_unused]] ssize_t ignored = ::write(pipe_write_end, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(Afterwards afterwards) : afterwards_(afterwards) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    pipe_read_end = ends[0];
    pipe_write_end = ends[1];
  }
  struct sigaction note{};
  note.sa_handler = NoteTermination;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a write blocked on a caller who stopped reading returns
  // with EINTR, so the run can give the caller up and still save.
  note.sa_flags = 0;
  ::sigaction(SIGHUP, &note, &previous_hangup);
  ::sigaction(SIGTERM, &note, &previous_terminate);
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous_pipe);
  ::sigaction(SIGXFSZ, &ignore, &previous_file_size);
}

TerminationSignals::~TerminationSignals() {
  if (afterwards_ == Afterwards::kIgnore) {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGHUP, &ignore, nullptr);
    ::sigaction(SIGTERM, &ignore, nullptr);
  } else {
    ::sigaction(SIGHUP, &previous_hangup, nullptr);
    ::sigaction(SIGTERM, &previous_terminate, nullptr);
  }
  ::sigaction(SIGPIPE, &previous_pipe, nullptr);
  ::sigaction(SIGXFSZ, &previous_file_size, nullptr);
  if (pipe_read_end >= 0) ::close(pipe_read_end);
  if (pipe_write_end >= 0) ::close(pipe_write_end);
  pipe_read_end = pipe_write_end = -1;
  requested_signal = 0;
}

bool TerminationRequested() { return requested_signal != 0; }

int TerminationSignalNumber() { return requested_signal; }

int TerminationSignalFd() { return pipe_read_end; }

void RestoreTerminalMode(int fd, const termios& mode) {
  const int when = TerminationRequested() ? TCSANOW : TCSADRAIN;
  while (::tcsetattr(fd, when, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace kw
