// The node's side of the talk with the consoles that watch it, without a
// descriptor: bytes from a console go in, the bytes due to each console come
// out of its outbox, and the caller of the hub moves them over the sockets.
//
// Every console is greeted with the node's summary. One that attaches gets
// the whole screen, then the changes at most every kFrameIntervalMs. A frame
// due while the console's outbox still holds the last one (its socket was
// full) is lost; the console gets a whole screen once the outbox is empty
// again. One console at a time has the keys: the first that asks for them;
// when it goes they pass to the next that asked. Whatever a console sends,
// the most the hub keeps for it is one frame and a few notices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "watch/wire.h"

namespace kw::watch {

class ConsoleHub {
 public:
  static constexpr int64_t kFrameIntervalMs = 20;
  // Keys kept for the node to take. The console holding the keys is not
  // read while half of them are waiting, so a read never brings more.
  static constexpr size_t kKeysKept = 256;
  // Bytes of one read from a console (no read brings more keys than fit).
  static constexpr size_t kReadSize = 512;
  // An outbox holding this much takes no more notices.
  static constexpr size_t kOutboxNotices = 16 * 1024;

  using Id = int;
  using Summary = std::function<NodeSummary()>;

  explicit ConsoleHub(Summary summary) : summary_(std::move(summary)) {}

  // A console connected; `who` names it in the notices (its pid and uid).
  // Its outbox holds the greeting.
  Id Add(std::string who);
  enum class Verdict { kKeep, kDrop };
  // Bytes the console sent. kDrop: garbage, a message only a node sends, a
  // key or a second attach out of turn, or its detach; the caller then
  // closes it and calls Remove.
  Verdict Received(Id id, std::string_view bytes);
  // The console is gone; the keys pass on if it had them.
  void Remove(Id id);

  // The local screen as the terminal was last given it.
  void Presented(const LocalScreen& screen);
  // Puts every frame that is due at `now_ms` into its console's outbox.
  void QueueFrames(int64_t now_ms);
  // Milliseconds until the next frame falls due (0: now); -1 when none is
  // waiting, or only for consoles that are behind (their socket's room
  // wakes them).
  int64_t MsToNextFrame(int64_t now_ms) const;
  // A line to every attached console.
  void Notice(std::string_view text);

  std::string_view Outbox(Id id) const;
  // The socket took the first `count` bytes of the outbox.
  void Sent(Id id, size_t count);
  // False while the console with the keys has half of kKeysKept waiting:
  // it is not read until the node takes them.
  bool WantsInput(Id id) const;

  // The next key from the console with the keys.
  std::optional<LocalKey> TakeKey();

  bool Empty() const { return peers_.empty(); }
  size_t Count() const { return peers_.size(); }
  std::vector<Id> Ids() const;
  // The console with the keys, 0 when none has them.
  Id KeyHolder() const { return key_holder_; }

 private:
  struct Peer {
    Id id = 0;
    std::string who;
    MessageReader reader;
    std::string outbox;
    bool attached = false;
    bool wants_keys = false;
    bool needs_screen = true;
    LocalScreen::Grid has{};  // what the console shows once its outbox is out
    Cursor has_cursor;
    uint64_t bells_told = 0;
    int64_t last_frame_ms = 0;
    bool framed = false;  // a frame went out already
  };
  Peer* Find(Id id);
  const Peer* Find(Id id) const;
  bool FrameWaiting(const Peer& peer) const;
  void Queue(Peer& peer, std::string bytes);
  void PassKeys();

  Summary summary_;
  std::vector<std::unique_ptr<Peer>> peers_;
  Id next_id_ = 1;
  Id key_holder_ = 0;
  std::deque<LocalKey> keys_;
  LocalScreen::Grid current_{};
  Cursor cursor_;
  uint64_t bells_ = 0;
};

}  // namespace kw::watch
