#include "watch/console_session.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/signals.h"

namespace kw::watch {
namespace {

enum class Link { kOpen, kClosed };

// With nothing due, the wait still ends now and then; it costs nothing.
constexpr int64_t kIdleWaitMs = 60000;
// Reads per turn of the loop: a node sending without pause still leaves
// room for the sysop's keys and the picture.
constexpr int kReadsPerTurn = 16;

// Reads what the node has sent so far, without waiting.
Link ReadFromNode(int fd, ConsoleClient& client, int64_t now_ms) {
  std::array<char, 16 * 1024> buffer;
  for (int reads = 0; reads < kReadsPerTurn && !client.Over(); ++reads) {
    const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count > 0) {
      client.FromNode(std::string_view(buffer.data(), static_cast<size_t>(count)), now_ms);
    } else if (count == 0) {
      return Link::kClosed;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return Link::kOpen;
    } else if (errno != EINTR) {
      return Link::kClosed;  // a reset: the node is gone
    }
  }
  return Link::kOpen;
}

// Writes what the node is owed as far as the socket takes it, without
// waiting (a node that does not read never holds the console).
Link WriteToNode(int fd, ConsoleClient& client) {
  while (!client.ForNode().empty()) {
    const std::string_view bytes = client.ForNode();
    const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count > 0) {
      client.SentToNode(static_cast<size_t>(count));
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return Link::kOpen;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return Link::kClosed;
    }
  }
  return Link::kOpen;
}

// The goodbye (kDetach) on its way to a node slow to read, for a moment.
void SendGoodbye(int fd, ConsoleClient& client, Clock& clock) {
  const int64_t deadline = clock.MonotonicMs() + kGoodbyeWaitMs;
  while (!client.ForNode().empty() && WriteToNode(fd, client) == Link::kOpen) {
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0 || client.ForNode().empty()) break;
    std::array<int, 1> wake{TerminationSignalFd()};
    clock.WaitForRoom(fd, wake, left);
  }
}

ConsoleEnd::How HowOf(ConsoleClient::State state) {
  switch (state) {
    case ConsoleClient::State::kNodeEnded:
      return ConsoleEnd::How::kNodeEnded;
    case ConsoleClient::State::kBroken:
      return ConsoleEnd::How::kBroken;
    default:
      return ConsoleEnd::How::kDetached;
  }
}

}  // namespace

ConsoleEnd RunConsole(Descriptor socket, LocalTerminal& terminal, LocalScreen& screen,
                      Clock& clock) {
  const int fd = socket.get();
  ConsoleClient client;
  const int64_t hello_deadline = clock.MonotonicMs() + kHelloWaitMs;
  bool terminated = false;
  for (;;) {
    const int64_t now = clock.MonotonicMs();
    if (ReadFromNode(fd, client, now) == Link::kClosed) client.NodeClosed();
    while (std::optional<LocalKey> key = terminal.PollKey(now)) client.SysopKey(*key);
    if (TerminationRequested()) {
      terminated = true;
      client.Leave();
    }
    // The sysop's terminal hung up: nobody is left to watch.
    if (!terminal.Attached()) client.Leave();
    if (WriteToNode(fd, client) == Link::kClosed) client.NodeClosed();
    if (client.state() == ConsoleClient::State::kGreeting && now >= hello_deadline)
      return {ConsoleEnd::How::kNoAnswer, "The node did not answer within " +
                                              std::to_string(kHelloWaitMs / 1000) + " seconds."};
    // Drawn also on the last turn, so the node's last picture stays on the
    // sysop's terminal.
    if (client.hello()) {
      client.Draw(screen, now);
      terminal.Present(screen);
    }
    if (client.Over()) break;

    int64_t timeout = kIdleWaitMs;
    for (int64_t due : {client.NextChangeIn(now), terminal.PendingEscapeDeadline(),
                        client.hello() ? int64_t{-1} : hello_deadline - now})
      if (due >= 0) timeout = std::min(timeout, due);
    const std::array<int, 3> wake{fd, terminal.InputFd(), TerminationSignalFd()};
    if (client.ForNode().empty())
      clock.WaitForInput(wake, timeout);
    else
      clock.WaitForRoom(fd, wake, timeout);
  }

  SendGoodbye(fd, client, clock);
  if (terminated) return {ConsoleEnd::How::kTerminated, client.EndLine()};
  return {HowOf(client.state()), client.EndLine()};
}

}  // namespace kw::watch
