#include "watch/watched_terminal.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace kw::watch {
namespace {

// The epoll sets tell their members apart by these; a console is its id
// plus kFirstConsole. In the input set the service set has kListenerTag.
constexpr uint64_t kInnerTag = 0;
constexpr uint64_t kListenerTag = 1;
constexpr uint64_t kFirstConsole = 2;
// How long the listener rests when a console cannot be taken for want of
// descriptors.
constexpr int64_t kAcceptPauseMs = 1000;

// "pid 123, uid 1000" of a connected peer.
std::string PeerName(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return "unknown";
  return "pid " + std::to_string(credentials.pid) + ", uid " + std::to_string(credentials.uid);
}

}  // namespace

WatchedTerminal::WatchedTerminal(LocalTerminal& inner, Clock& clock)
    : inner_(inner), clock_(clock) {}

WatchedTerminal::~WatchedTerminal() { Withdraw(); }

bool WatchedTerminal::Offer(std::unique_ptr<Listener> listener, ConsoleHub::Summary summary,
                            std::string& error) {
  Withdraw();
  auto fail = [&](const char* what) {
    error = std::string(what) + ": " + std::strerror(errno);
    service_epoll_.reset();
    input_epoll_.reset();
    return false;
  };
  service_epoll_ = Descriptor(::epoll_create1(EPOLL_CLOEXEC));
  input_epoll_ = Descriptor(::epoll_create1(EPOLL_CLOEXEC));
  if (!service_epoll_ || !input_epoll_) return fail("cannot make an epoll descriptor");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kListenerTag;
  if (::epoll_ctl(input_epoll_.get(), EPOLL_CTL_ADD, service_epoll_.get(), &event) != 0)
    return fail("cannot make an epoll descriptor");
  if (listener && ::epoll_ctl(service_epoll_.get(), EPOLL_CTL_ADD, listener->Fd(), &event) != 0)
    return fail("cannot wait on the console socket");
  inner_fd_ = -1;
  FollowInnerFd();
  listener_ = std::move(listener);
  hub_ = std::make_unique<ConsoleHub>([summary = std::move(summary)] {
    NodeSummary node = summary ? summary() : NodeSummary{};
    node.pid = static_cast<int32_t>(::getpid());
    return node;
  });
  return true;
}

void WatchedTerminal::FollowInnerFd() {
  const int fd = inner_.InputFd();
  if (fd == inner_fd_) return;
  if (inner_fd_ >= 0) ::epoll_ctl(input_epoll_.get(), EPOLL_CTL_DEL, inner_fd_, nullptr);
  inner_fd_ = -1;
  if (fd < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kInnerTag;
  // A keyboard epoll cannot hold (none that is a terminal) is only waited
  // on through the wake-ups the consoles give.
  if (::epoll_ctl(input_epoll_.get(), EPOLL_CTL_ADD, fd, &event) == 0) inner_fd_ = fd;
}

void WatchedTerminal::Withdraw() {
  if (!Offering()) return;
  hub_->Notice("The node's run is over.");
  FlushAll();
  consoles_.clear();
  hub_.reset();
  if (listener_) listener_->RemoveNow();
  listener_.reset();
  accept_again_ms_.reset();
  input_epoll_.reset();
  service_epoll_.reset();
  inner_fd_ = -1;
}

WatchedTerminal::Console* WatchedTerminal::Find(ConsoleHub::Id id) {
  for (Console& console : consoles_)
    if (console.id == id) return &console;
  return nullptr;
}

void WatchedTerminal::AddConsole(Descriptor socket) {
  if (!Offering() || !socket) return;
  if (consoles_.size() >= kMostConsoles) return;  // closed as it goes
  const int flags = ::fcntl(socket.get(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) return;
  const ConsoleHub::Id id = hub_->Add(PeerName(socket.get()));
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kFirstConsole + static_cast<uint64_t>(id);
  if (::epoll_ctl(service_epoll_.get(), EPOLL_CTL_ADD, socket.get(), &event) != 0) {
    hub_->Remove(id);
    return;
  }
  consoles_.push_back(Console{id, std::move(socket), EPOLLIN});
  if (!Flush(consoles_.back())) Drop(id);
}

void WatchedTerminal::Drop(ConsoleHub::Id id) {
  // Closing the socket takes it out of the epoll set.
  std::erase_if(consoles_, [id](const Console& console) { return console.id == id; });
  hub_->Remove(id);
  // The keys may have passed to another console, with a notice.
  FlushAll();
}

bool WatchedTerminal::Flush(Console& console) {
  for (;;) {
    const std::string_view pending = hub_->Outbox(console.id);
    if (pending.empty()) break;
    const ssize_t sent =
        ::send(console.socket.get(), pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    hub_->Sent(console.id, static_cast<size_t>(sent));
  }
  UpdateInterest(console);
  return true;
}

void WatchedTerminal::FlushAll() {
  std::vector<ConsoleHub::Id> gone;
  for (Console& console : consoles_)
    if (!Flush(console)) gone.push_back(console.id);
  for (ConsoleHub::Id id : gone) {
    std::erase_if(consoles_, [id](const Console& console) { return console.id == id; });
    hub_->Remove(id);
  }
  // A console the keys passed to has a notice to take.
  if (!gone.empty()) FlushAll();
}

void WatchedTerminal::UpdateInterest(Console& console) {
  uint32_t interest = 0;
  if (hub_->WantsInput(console.id)) interest |= EPOLLIN;
  if (!hub_->Outbox(console.id).empty()) interest |= EPOLLOUT;
  if (interest == console.interest) return;
  epoll_event event{};
  event.events = interest;
  event.data.u64 = kFirstConsole + static_cast<uint64_t>(console.id);
  if (::epoll_ctl(service_epoll_.get(), EPOLL_CTL_MOD, console.socket.get(), &event) == 0)
    console.interest = interest;
}

void WatchedTerminal::AcceptWaiting(int64_t now_ms) {
  if (!listener_) return;
  // A few at a time: the rest wake the next wait.
  for (int i = 0; i < 4; ++i) {
    errno = 0;
    Descriptor socket = listener_->Accept();
    if (!socket) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        ::epoll_ctl(service_epoll_.get(), EPOLL_CTL_DEL, listener_->Fd(), nullptr);
        accept_again_ms_ = now_ms + kAcceptPauseMs;
      }
      return;
    }
    AddConsole(std::move(socket));
  }
}

int64_t WatchedTerminal::NextServeMs(int64_t now_ms) const {
  int64_t next = hub_->MsToNextFrame(now_ms);
  if (accept_again_ms_) {
    const int64_t accept = std::max<int64_t>(*accept_again_ms_ - now_ms, 0);
    if (next < 0 || accept < next) next = accept;
  }
  return next;
}

void WatchedTerminal::ReadFrom(ConsoleHub::Id id) {
  // A few reads at a turn: a console that sends without end gets no more of
  // the node's time than that.
  for (int read = 0; read < 8; ++read) {
    Console* console = Find(id);
    if (!console || !hub_->WantsInput(id)) return;
    std::array<char, ConsoleHub::kReadSize> buffer;
    const ssize_t got = ::recv(console->socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0 ||
        hub_->Received(id, std::string_view(buffer.data(), static_cast<size_t>(got))) ==
            ConsoleHub::Verdict::kDrop) {
      Drop(id);
      return;
    }
  }
  if (Console* still = Find(id)) Flush(*still);
}

int64_t WatchedTerminal::Serve(int64_t now_ms) {
  if (!Offering()) return inner_.Serve(now_ms);
  if (accept_again_ms_ && now_ms >= *accept_again_ms_) {
    accept_again_ms_.reset();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerTag;
    ::epoll_ctl(service_epoll_.get(), EPOLL_CTL_ADD, listener_->Fd(), &event);
  }
  std::array<epoll_event, 16> events;
  const int count =
      ::epoll_wait(service_epoll_.get(), events.data(), static_cast<int>(events.size()), 0);
  for (int i = 0; i < count; ++i) {
    const uint64_t tag = events[i].data.u64;
    if (tag == kListenerTag) {
      AcceptWaiting(now_ms);
      continue;
    }
    const auto id = static_cast<ConsoleHub::Id>(tag - kFirstConsole);
    Console* console = Find(id);
    if (!console) continue;
    if (events[i].events & (EPOLLERR | EPOLLHUP | EPOLLIN)) {
      ReadFrom(id);
      console = Find(id);
      // Hung up with nothing left to read: gone.
      if (console && (events[i].events & (EPOLLERR | EPOLLHUP)) && !(events[i].events & EPOLLIN)) {
        Drop(id);
        continue;
      }
    }
    if (console && (events[i].events & EPOLLOUT) && !Flush(*console)) Drop(id);
  }
  hub_->QueueFrames(now_ms);
  FlushAll();
  return NextServeMs(now_ms);
}

void WatchedTerminal::Present(const LocalScreen& screen) {
  inner_.Present(screen);
  if (!Offering()) return;
  hub_->Presented(screen);
  if (hub_->Empty()) return;
  hub_->QueueFrames(clock_.MonotonicMs());
  FlushAll();
}

std::optional<LocalKey> WatchedTerminal::PollKey(int64_t now_ms) {
  if (!Offering()) return inner_.PollKey(now_ms);
  Serve(now_ms);
  if (std::optional<LocalKey> key = inner_.PollKey(now_ms)) return key;
  std::optional<LocalKey> key = hub_->TakeKey();
  // Taking keys may let the console with the keys be read again.
  if (key) {
    if (Console* holder = Find(hub_->KeyHolder())) UpdateInterest(*holder);
  }
  return key;
}

int64_t WatchedTerminal::PendingEscapeDeadline() const {
  const int64_t escape = inner_.PendingEscapeDeadline();
  if (!Offering() || (hub_->Empty() && !accept_again_ms_)) return escape;
  const int64_t serve = NextServeMs(clock_.MonotonicMs());
  if (serve < 0) return escape;
  return escape < 0 ? serve : std::min(escape, serve);
}

void WatchedTerminal::ReportToSysop(std::string_view line) {
  inner_.ReportToSysop(line);
  if (!Offering() || hub_->Empty()) return;
  hub_->Notice(line);
  FlushAll();
}

void WatchedTerminal::Detach() {
  inner_.Detach();
  if (Offering()) FollowInnerFd();
}

}  // namespace kw::watch
