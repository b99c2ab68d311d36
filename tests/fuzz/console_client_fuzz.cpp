// The sysop's console fed what a node's socket may bring, with the sysop's
// keys in between. The input: one byte for the size of the pieces the
// node's bytes arrive in, one for the number of keys, the keys (one byte
// each: a character, or an F-key for a zero), then the node's bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "watch/console_client.h"

namespace {

using kw::LocalKey;
using kw::LocalScreen;
using kw::watch::ConsoleClient;

LocalKey KeyOf(uint8_t byte) { return byte == 0 ? LocalKey{0, 59, {}, 0} : LocalKey{byte, 0, {}, 0}; }

// The picture is whole and its cursor on the screen.
LocalScreen Drawn(ConsoleClient& client, int64_t now_ms) {
  LocalScreen screen;
  const uint64_t bells = screen.BellCount();
  client.Draw(screen, now_ms);
  FUZZ_CHECK(screen.BellCount() - bells <= 2);
  FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= LocalScreen::kColumns);
  FUZZ_CHECK(screen.CursorScreenRow() >= 1 && screen.CursorScreenRow() <= LocalScreen::kRows);
  return screen;
}

// What the console owes the node: an attach first, then keys, the goodbye
// last; never more than the cap and one goodbye.
void CheckForNode(const ConsoleClient& client) {
  using namespace kw::watch;
  FUZZ_CHECK(client.ForNode().size() <= kMostHeldForNode + Encode(Detach{}).size());
  MessageReader reader;
  reader.Feed(client.ForNode());
  std::vector<Message> sent;
  while (std::optional<Message> message = reader.Next()) sent.push_back(*message);
  FUZZ_CHECK(!reader.Failed());
  for (size_t i = 0; i < sent.size(); ++i) {
    const bool first = i == 0, last = i + 1 == sent.size();
    if (std::holds_alternative<Attach>(sent[i])) FUZZ_CHECK(first);
    if (std::holds_alternative<Detach>(sent[i])) FUZZ_CHECK(last);
    FUZZ_CHECK(std::holds_alternative<Attach>(sent[i]) || std::holds_alternative<KeyPress>(sent[i]) ||
               std::holds_alternative<Detach>(sent[i]));
  }
  if (!sent.empty()) FUZZ_CHECK(std::holds_alternative<Attach>(sent[0]) && client.hello());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t piece = 1 + data[0] % 64;
  const size_t key_count = std::min<size_t>(data[1], size - 2);
  const uint8_t* keys = data + 2;
  const std::string_view stream = kw::fuzz::AsText(data + 2 + key_count, size - 2 - key_count);

  // The node's bytes in pieces, a key after each piece.
  ConsoleClient keyed;
  size_t next_key = 0;
  int64_t now_ms = 0;
  for (size_t at = 0; at < stream.size() || next_key < key_count; at += piece, now_ms += 7) {
    if (at < stream.size()) keyed.FromNode(stream.substr(at, piece), now_ms);
    if (next_key < key_count) keyed.SysopKey(KeyOf(keys[next_key++]));
    Drawn(keyed, now_ms);
    CheckForNode(keyed);
  }
  const ConsoleClient::State before = keyed.state();
  keyed.NodeClosed();
  FUZZ_CHECK(keyed.Over());
  if (before != ConsoleClient::State::kGreeting && before != ConsoleClient::State::kWatching)
    FUZZ_CHECK(keyed.state() == before);  // an end stays the end it was
  FUZZ_CHECK(!keyed.EndLine().empty());

  // Without keys, the pieces make no difference.
  ConsoleClient whole, piecewise;
  whole.FromNode(stream, 0);
  for (size_t at = 0; at < stream.size(); at += piece) piecewise.FromNode(stream.substr(at, piece), 0);
  FUZZ_CHECK(whole.state() == piecewise.state());
  const LocalScreen whole_screen = Drawn(whole, 0), piecewise_screen = Drawn(piecewise, 0);
  FUZZ_CHECK(whole_screen.Cells() == piecewise_screen.Cells());
  FUZZ_CHECK(whole_screen.CursorColumn() == piecewise_screen.CursorColumn());
  FUZZ_CHECK(whole_screen.CursorScreenRow() == piecewise_screen.CursorScreenRow());
  return 0;
}
