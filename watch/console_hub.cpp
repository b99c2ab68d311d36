#include "watch/console_hub.h"

#include <algorithm>
#include <type_traits>

namespace kw::watch {

ConsoleHub::Peer* ConsoleHub::Find(Id id) {
  for (auto& peer : peers_)
    if (peer->id == id) return peer.get();
  return nullptr;
}

const ConsoleHub::Peer* ConsoleHub::Find(Id id) const {
  for (const auto& peer : peers_)
    if (peer->id == id) return peer.get();
  return nullptr;
}

ConsoleHub::Id ConsoleHub::Add(std::string who) {
  auto peer = std::make_unique<Peer>();
  peer->id = next_id_++;
  peer->who = std::move(who);
  NodeSummary summary = summary_ ? summary_() : NodeSummary{};
  summary.keys_taken = key_holder_ != 0;
  peer->outbox = Encode(summary);
  peers_.push_back(std::move(peer));
  return peers_.back()->id;
}

void ConsoleHub::Queue(Peer& peer, std::string bytes) {
  if (peer.outbox.size() + bytes.size() > kOutboxNotices) return;
  peer.outbox += bytes;
}

ConsoleHub::Verdict ConsoleHub::Received(Id id, std::string_view bytes) {
  Peer* peer = Find(id);
  if (!peer) return Verdict::kDrop;
  peer->reader.Feed(bytes);
  while (std::optional<Message> message = peer->reader.Next()) {
    bool keep = std::visit(
        [&](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, Attach>) {
            if (peer->attached) return false;
            peer->attached = true;
            peer->needs_screen = true;
            peer->wants_keys = m.wants_keys;
            if (m.wants_keys && key_holder_ == 0) {
              key_holder_ = peer->id;
            } else if (m.wants_keys) {
              const Peer* holder = Find(key_holder_);
              Queue(*peer, Encode(watch::Notice{
                               "The keys are with another console (" +
                               (holder ? holder->who : std::string("?")) +
                               "): this one watches without them."}));
            }
            return true;
          } else if constexpr (std::is_same_v<T, KeyPress>) {
            if (!peer->attached) return false;
            if (peer->id == key_holder_ && keys_.size() < kKeysKept) keys_.push_back(m.key);
            return true;
          } else {
            // Its detach, or what only a node sends.
            return false;
          }
        },
        *message);
    if (!keep) return Verdict::kDrop;
  }
  return peer->reader.Failed() ? Verdict::kDrop : Verdict::kKeep;
}

void ConsoleHub::Remove(Id id) {
  std::erase_if(peers_, [id](const auto& peer) { return peer->id == id; });
  if (key_holder_ == id) {
    key_holder_ = 0;
    PassKeys();
  }
}

void ConsoleHub::PassKeys() {
  for (auto& peer : peers_) {
    if (peer->attached && peer->wants_keys) {
      key_holder_ = peer->id;
      Queue(*peer, Encode(watch::Notice{"This console has the keys now."}));
      return;
    }
  }
}

void ConsoleHub::Presented(const LocalScreen& screen) {
  current_ = screen.Cells();
  cursor_ = CursorOf(screen);
  bells_ = screen.BellCount();
}

bool ConsoleHub::FrameWaiting(const Peer& peer) const {
  return peer.attached && (peer.needs_screen || peer.has_cursor != cursor_ ||
                           peer.bells_told != bells_ || peer.has != current_);
}

void ConsoleHub::QueueFrames(int64_t now_ms) {
  for (auto& owned : peers_) {
    Peer& peer = *owned;
    if (!FrameWaiting(peer)) continue;
    if (!peer.outbox.empty()) {
      // Behind: this frame is lost, a whole screen follows once it drains.
      peer.needs_screen = true;
      continue;
    }
    if (peer.framed && now_ms - peer.last_frame_ms < kFrameIntervalMs) continue;
    if (peer.needs_screen) {
      peer.outbox = Encode(ScreenFrame{current_, cursor_});
    } else {
      peer.outbox = Encode(ChangesFrame{DiffScreens(peer.has, current_), cursor_,
                                        static_cast<uint32_t>(bells_ - peer.bells_told)});
    }
    peer.needs_screen = false;
    peer.has = current_;
    peer.has_cursor = cursor_;
    peer.bells_told = bells_;
    peer.last_frame_ms = now_ms;
    peer.framed = true;
  }
}

int64_t ConsoleHub::MsToNextFrame(int64_t now_ms) const {
  int64_t next = -1;
  for (const auto& peer : peers_) {
    if (!peer->outbox.empty() || !FrameWaiting(*peer)) continue;
    const int64_t due =
        peer->framed ? std::max<int64_t>(peer->last_frame_ms + kFrameIntervalMs - now_ms, 0) : 0;
    if (next < 0 || due < next) next = due;
  }
  return next;
}

void ConsoleHub::Notice(std::string_view text) {
  const std::string bytes = Encode(watch::Notice{std::string(text)});
  for (auto& peer : peers_)
    if (peer->attached) Queue(*peer, bytes);
}

std::string_view ConsoleHub::Outbox(Id id) const {
  const Peer* peer = Find(id);
  return peer ? std::string_view(peer->outbox) : std::string_view();
}

void ConsoleHub::Sent(Id id, size_t count) {
  if (Peer* peer = Find(id)) peer->outbox.erase(0, std::min(count, peer->outbox.size()));
}

bool ConsoleHub::WantsInput(Id id) const {
  return id != key_holder_ || keys_.size() < kKeysKept / 2;
}

std::optional<LocalKey> ConsoleHub::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  LocalKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::vector<ConsoleHub::Id> ConsoleHub::Ids() const {
  std::vector<Id> ids;
  for (const auto& peer : peers_) ids.push_back(peer->id);
  return ids;
}

}  // namespace kw::watch
