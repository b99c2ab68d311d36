// The sysop's console for a running node, apart from every descriptor: fed
// the node's bytes and the sysop's keys, it keeps its own copy of the node's
// local screen and cursor, says what is to go back to the node, and when the
// watch is over. console_session.h drives it over the socket and the
// terminal; tests and the fuzz target feed it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "watch/wire.h"

namespace kw::watch {

// Ctrl-] ends the watch: the local keyboard never needs it, so every other
// key can reach the node.
inline constexpr uint8_t kDetachCharacter = 0x1D;

// A notice stands over the screen's last rows (one, or up to three for a
// long one) this long, then the node's own rows (the status line) show
// again.
inline constexpr int64_t kNoticeShownMs = 5000;

// Bytes the node has not taken yet are held up to this much; keys beyond it
// are dropped, since a node that reads none of them is not worth a backlog.
inline constexpr size_t kMostHeldForNode = 16 * 1024;

class ConsoleClient {
 public:
  enum class State {
    kGreeting,   // connected, the node's hello not yet in
    kWatching,   // attached: the screen follows the node's
    kDetached,   // the sysop left; the goodbye is among the bytes for the node
    kNodeEnded,  // the node closed its end
    kBroken,     // the node sent what no node sends
  };
  // Bytes read from the node's socket, in pieces of any size.
  void FromNode(std::string_view bytes, int64_t now_ms);
  // The node's end is closed (end of file, or a reset).
  void NodeClosed();
  // One key of the sysop's: to the node, which takes it from the console
  // that holds its keys (and tells a second console that it watches
  // without them); Ctrl-] detaches.
  void SysopKey(const LocalKey& key);
  // The sysop's side went away (the terminal hung up, a termination signal):
  // leaves as Ctrl-] does.
  void Leave();

  // The bytes for the node not yet sent, and how many of them went out.
  std::string_view ForNode() const { return for_node_; }
  void SentToNode(size_t count) { for_node_.erase(0, count); }

  State state() const { return state_; }
  bool Over() const { return state_ != State::kGreeting && state_ != State::kWatching; }
  // The node's hello, once in.
  const std::optional<NodeSummary>& hello() const { return hello_; }

  // The node's screen as the sysop sees it, into `screen`: cells, cursor,
  // the bells rung since, and the notice over the last rows while it shows.
  void Draw(LocalScreen& screen, int64_t now_ms);
  // Milliseconds until the picture changes by itself (a notice goes); -1
  // when nothing is due.
  int64_t NextChangeIn(int64_t now_ms) const;

  // The line the watch ends with, for the sysop.
  std::string EndLine() const;

 private:
  void Take(Message message, int64_t now_ms);
  void Show(std::string text, int64_t now_ms);
  void Break(std::string why);
  void Queue(const Message& message);

  State state_ = State::kGreeting;
  MessageReader reader_;
  std::optional<NodeSummary> hello_;
  LocalScreen::Grid cells_{};
  Cursor cursor_;
  uint32_t bells_ = 0;  // rung on the node, not yet drawn
  std::string notice_;
  int64_t notice_until_ms_ = 0;
  std::string broken_because_;
  std::string for_node_;
};

}  // namespace kw::watch
