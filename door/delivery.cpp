// Output handed to the caller. The connection never waits for the caller;
// this is where the door waits for room, on the injected clock, keeping the
// rules of a key wait meanwhile: a caller who takes no byte for longer than
// the inactivity limit, whose time runs out, or whose node the board asks to
// stop is given up as a lost carrier. Output is dropped from then on (the end
// steps never wait for that caller again), and the next key wait ends the
// run as it does after a hang-up: records saved, exit code 1.
#include <algorithm>
#include <array>

#include "door/door.h"
#include "platform/signals.h"

namespace kw {

void Door::SendToCaller(std::string_view bytes) {
  connection_->Send(bytes);
  // A caller who keeps up never gets here: a full buffer has gone out.
  if (connection_->Buffered() > Connection::kBufferSize) DeliverToCaller();
}

void Door::DeliverToCaller() {
  // A wait for room runs nothing that writes to the caller; should it ever,
  // the bytes join the buffer this wait is emptying.
  if (!connection_ || delivering_) return;
  Connection& caller = *connection_;
  delivering_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done_delivering{delivering_};

  bool presented = false;
  bool room = true;       // worth a write
  bool reported = false;  // the last wait said so
  for (;;) {
    const uint64_t taken_before = caller.BytesTaken();
    const bool all_taken = room && caller.Flush();
    if (!caller.Carrier()) return;
    const bool took = caller.BytesTaken() != taken_before;
    if (caller.BytesTaken() != taken_bytes_) {
      taken_bytes_ = caller.BytesTaken();
      taken_minutes_ = MinutesLeft();
    }
    if (all_taken) return;

    const int16_t now = MinutesLeft();
    if (!taken_minutes_) taken_minutes_ = now;
    if (TerminationRequested() || now < static_cast<int>(info_.MinMinutes) ||
        *taken_minutes_ - now > info_.InactivityLimit) {
      caller.DropCarrier();
      return;
    }
    // The sysop sees what the caller is being sent while the node waits.
    if (!presented && services_.terminal) services_.terminal->Present(screen_);
    presented = true;
    // A console watching the node is served while the caller catches up.
    LocalTerminal* terminal = services_.terminal;
    int64_t to_next_second = std::max<int64_t>(1000 - services_.clock->Now().hundredths * 10, 1);
    int service_fd = -1;
    if (terminal && (service_fd = terminal->ServiceFd()) >= 0) {
      const int64_t again = terminal->Serve(services_.clock->MonotonicMs());
      if (again >= 0) to_next_second = std::clamp<int64_t>(again, 1, to_next_second);
    }
    const std::array<int, 2> wake{TerminationSignalFd(), service_fd};
    if (reported && !took) {
      // Room was reported, yet nothing was taken: try again next second
      // rather than spin on a descriptor that keeps saying yes.
      services_.clock->WaitForInput(wake, to_next_second);
      room = true;
      reported = false;
    } else {
      room = reported = services_.clock->WaitForRoom(caller.OutputFd(), wake, to_next_second);
    }
  }
}

}  // namespace kw
