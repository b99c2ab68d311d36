// A local terminal that sysops' consoles may watch: everything goes to the
// terminal it wraps, and while it offers the node's console socket it also
// serves the consoles (a ConsoleHub over non-blocking sockets).
//
// Before Offer and after Withdraw it is the wrapped terminal and nothing
// more. While offering, the listening socket and every console are in one
// epoll set (ServiceFd), on which the door's pauses and its wait for the
// caller to take output wake; InputFd is a second one holding that set and
// the wrapped terminal's keyboard, so the door's key wait still waits on one
// descriptor for the local keys, and a key typed at the node's own keyboard
// during a pause waits for the next key wait without waking the pause. A console never makes the node wait: what its socket cannot
// take at once is kept only up to the end of the frame being written, and
// the frames after it are lost until it drains.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/local_terminal.h"
#include "watch/console_hub.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {

class WatchedTerminal final : public LocalTerminal {
 public:
  // At most this many consoles at once; one more is closed as it connects.
  static constexpr size_t kMostConsoles = 8;

  WatchedTerminal(LocalTerminal& inner, Clock& clock);
  ~WatchedTerminal() override;
  WatchedTerminal(const WatchedTerminal&) = delete;
  WatchedTerminal& operator=(const WatchedTerminal&) = delete;

  // Begins serving consoles that connect to `listener` (null: only those
  // given to AddConsole), greeting each with `summary`'s answer (the pid is
  // filled in here). False, with the reason, when the epoll descriptor
  // cannot be made; the terminal then stays a plain pass-through.
  bool Offer(std::unique_ptr<Listener> listener, ConsoleHub::Summary summary, std::string& error);
  // A console already connected (what the listener accepts comes here).
  void AddConsole(Descriptor socket);
  // Tells the consoles the run is over, closes them and removes the socket.
  void Withdraw();

  bool Offering() const { return service_epoll_.get() >= 0; }
  size_t Consoles() const { return consoles_.size(); }
  const ConsoleHub* hub() const { return hub_.get(); }
  LocalTerminal& inner() { return inner_; }

  bool Attached() const override { return inner_.Attached(); }
  void Present(const LocalScreen& screen) override;
  int InputFd() const override { return Offering() ? input_epoll_.get() : inner_.InputFd(); }
  std::optional<LocalKey> PollKey(int64_t now_ms) override;
  int64_t PendingEscapeDeadline() const override;
  void ReportToSysop(std::string_view line) override;
  void Restore() override { inner_.Restore(); }
  void Detach() override;
  int ServiceFd() const override { return Offering() ? service_epoll_.get() : inner_.ServiceFd(); }
  int64_t Serve(int64_t now_ms) override;

 private:
  struct Console {
    ConsoleHub::Id id;
    Descriptor socket;
    uint32_t interest = 0;  // the epoll events asked for
  };
  Console* Find(ConsoleHub::Id id);
  void Drop(ConsoleHub::Id id);
  void AcceptWaiting(int64_t now_ms);
  // Milliseconds until Serve is due with nothing readable, -1 for never.
  int64_t NextServeMs(int64_t now_ms) const;
  void ReadFrom(ConsoleHub::Id id);
  // Writes what the socket takes; false when it is gone.
  bool Flush(Console& console);
  void FlushAll();
  void UpdateInterest(Console& console);
  void FollowInnerFd();

  LocalTerminal& inner_;
  Clock& clock_;
  Descriptor service_epoll_;  // the listener and the consoles
  Descriptor input_epoll_;    // the service set and the wrapped keyboard
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<ConsoleHub> hub_;
  std::vector<Console> consoles_;
  int inner_fd_ = -1;  // the wrapped terminal's descriptor as in the epoll set
  // Out of descriptors, a console left waiting would keep the listener
  // readable, and every wait woken: the listener is left out of the set
  // until then.
  std::optional<int64_t> accept_again_ms_;
};

}  // namespace kw::watch
