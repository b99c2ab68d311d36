// What consoles send a node, as the node's hub takes it: frames of any kind
// and any garbage, cut into reads anywhere, from one to four consoles at once,
// while the screen changes and sockets fill. The first byte chooses how:
// bits 0 to 5 the size of each read (0: one read of everything), bits 6 and
// 7 the number of consoles less one; the reads go to the consoles in turn.
//
// Whatever comes in, the node's output to each console reads back whole,
// holds no more than one frame and its notices, and draws the node's
// screen once it is out; one console at most has the keys; with a single
// console, the keys the node takes are the keys it sent after asking for
// them, in order, up to whatever ended it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "watch/console_hub.h"
#include "watch/wire.h"

namespace {

using kw::watch::ConsoleHub;

// The console's side of what the node sent it.
struct Shadow {
  ConsoleHub::Id id = 0;
  bool gone = false;
  kw::watch::MessageReader from_node;
  kw::LocalScreen::Grid grid{};
  bool screen_seen = false;
  // The console's own stream as the node should understand it.
  kw::watch::MessageReader reference;
  bool attached = false;
  bool wants_keys = false;
  bool ended = false;
  std::vector<kw::LocalKey> keys_sent;
};

// The keys a lone console's stream hands the node: those after its attach
// with keys, until anything that ends it.
void FollowReference(Shadow& shadow, std::string_view bytes) {
  if (shadow.ended) return;
  shadow.reference.Feed(bytes);
  while (auto message = shadow.reference.Next()) {
    if (const auto* attach = std::get_if<kw::watch::Attach>(&*message)) {
      if (shadow.attached) {
        shadow.ended = true;
        return;
      }
      shadow.attached = true;
      shadow.wants_keys = attach->wants_keys;
    } else if (const auto* key = std::get_if<kw::watch::KeyPress>(&*message)) {
      if (!shadow.attached) {
        shadow.ended = true;
        return;
      }
      if (shadow.wants_keys) shadow.keys_sent.push_back(key->key);
    } else {
      shadow.ended = true;
      return;
    }
  }
  if (shadow.reference.Failed()) shadow.ended = true;
}

// Takes what the node sent the console: all of it, or only `room` bytes.
void Deliver(ConsoleHub& hub, Shadow& shadow, size_t room) {
  const std::string_view outbox = hub.Outbox(shadow.id);
  // One frame (a whole screen is the biggest) and the notices it may hold.
  FUZZ_CHECK(outbox.size() <= ConsoleHub::kOutboxNotices + 8 * 1024);
  const size_t taken = std::min(room, outbox.size());
  shadow.from_node.Feed(outbox.substr(0, taken));
  hub.Sent(shadow.id, taken);
  while (auto message = shadow.from_node.Next()) {
    if (const auto* screen = std::get_if<kw::watch::ScreenFrame>(&*message)) {
      shadow.grid = screen->cells;
      shadow.screen_seen = true;
    } else if (const auto* changes = std::get_if<kw::watch::ChangesFrame>(&*message)) {
      FUZZ_CHECK(shadow.screen_seen);
      kw::watch::ApplyRuns(changes->runs, shadow.grid);
    }
  }
  FUZZ_CHECK(!shadow.from_node.Failed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t read_size = data[0] & 0x3F;
  const size_t count = static_cast<size_t>(data[0] >> 6) + 1;
  const std::string_view input = kw::fuzz::AsText(data + 1, size - 1);

  kw::watch::NodeSummary summary;
  summary.node = 3;
  summary.caller_name = "Fuzz";
  ConsoleHub hub([&summary] { return summary; });
  std::vector<Shadow> shadows(count);
  for (Shadow& shadow : shadows) shadow.id = hub.Add("pid 1, uid 1");

  kw::LocalScreen screen;
  int64_t now = 0;
  std::vector<kw::LocalKey> keys_taken;
  size_t turn = 0;
  const size_t step = read_size == 0 ? std::max<size_t>(input.size(), 1) : read_size;
  for (size_t at = 0; at < input.size(); at += step, ++turn) {
    const std::string_view piece = input.substr(at, step);
    Shadow& shadow = shadows[turn % count];
    if (!shadow.gone) {
      FollowReference(shadow, piece);
      if (hub.Received(shadow.id, piece) == ConsoleHub::Verdict::kDrop) {
        hub.Remove(shadow.id);
        shadow.gone = true;
      }
    }
    // The node goes on: time passes, the screen changes, frames go out to
    // consoles whose sockets take some or all of them.
    now += static_cast<int64_t>(static_cast<uint8_t>(piece[0]) % 40);
    screen.RenderByte(static_cast<uint8_t>(piece[piece.size() - 1]));
    hub.Presented(screen);
    hub.QueueFrames(now);
    const int64_t next = hub.MsToNextFrame(now);
    FUZZ_CHECK(next <= ConsoleHub::kFrameIntervalMs);
    for (Shadow& each : shadows)
      if (!each.gone) Deliver(hub, each, static_cast<uint8_t>(piece[0]) & 1 ? 300 : SIZE_MAX);
    while (auto key = hub.TakeKey()) keys_taken.push_back(*key);
    // At most one console has the keys, and it is one still there.
    const ConsoleHub::Id holder = hub.KeyHolder();
    if (holder != 0) {
      FUZZ_CHECK(std::any_of(shadows.begin(), shadows.end(),
                             [holder](const Shadow& s) { return !s.gone && s.id == holder; }));
    }
  }

  // Every socket drains; once the next frames are out, each attached console
  // shows the node's screen.
  for (int round = 0; round < 3; ++round) {
    now += 1000;
    hub.QueueFrames(now);
    for (Shadow& each : shadows)
      if (!each.gone) Deliver(hub, each, SIZE_MAX);
  }
  for (const Shadow& each : shadows)
    if (!each.gone && each.attached) FUZZ_CHECK(each.grid == screen.Cells());

  if (count == 1 && input.size() / 8 < ConsoleHub::kKeysKept)
    FUZZ_CHECK(keys_taken == shadows[0].keys_sent);
  return 0;
}
