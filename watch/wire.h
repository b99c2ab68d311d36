// What a node and a sysop's console say to each other over the node's
// console socket. Every message is a frame: one byte of kind, four bytes of
// payload length (little-endian), the payload. Numbers in a payload are
// little-endian; a text is a 2-byte length and its bytes (code page 437).
//
// The node speaks first: on every accepted connection it sends kHello at
// once. `kelwick NODES` reads that and hangs up. `kelwick WATCH` answers
// kAttach; the node then sends kScreen (the whole screen), then kChanges at
// most every 20 ms while the screen changes, and kNotice lines; a console
// with the keys sends kKey for each key and kDetach before it goes.
//
// Pure: no descriptor is touched here, so both ends and the fuzz target feed
// bytes in and take frames out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/local_terminal.h"
#include "platform/screen.h"

namespace kw::watch {

// A frame longer than this is garbage: the peer is dropped.
inline constexpr size_t kLongestPayload = 64 * 1024;
// A longer text is cut to this many bytes when encoded, and garbage when read.
inline constexpr size_t kLongestText = 1024;

enum class Kind : uint8_t {
  // Node to console.
  kHello = 1,
  kScreen = 2,
  kChanges = 3,
  kNotice = 4,
  // Console to node.
  kAttach = 16,
  kKey = 17,
  kDetach = 18,
};

// What NODES lists of a node, and the first thing a console learns.
struct NodeSummary {
  int node = 0;
  int32_t pid = 0;
  std::string caller_name;  // the caller's name on the board
  std::string game_name;    // the player's name in the game; empty before it is known
  int minutes_left = 0;
  std::string place;        // where in the house the player is; empty outside a visit
  int64_t since_unix = 0;   // when the run began, seconds since 1970 (UTC)
  // True when another console holds the keys.
  bool keys_taken = false;
  bool operator==(const NodeSummary&) const = default;
};

struct Cursor {
  int column = 1;  // 1..80
  int row = 1;     // 1..25
  bool visible = true;
  bool operator==(const Cursor&) const = default;
};

// The whole local screen.
struct ScreenFrame {
  LocalScreen::Grid cells{};
  Cursor cursor;
  bool operator==(const ScreenFrame&) const = default;
};

// The screen's cursor (its absolute row) as a frame holds it.
inline Cursor CursorOf(const LocalScreen& screen) {
  return Cursor{screen.CursorColumn(), screen.CursorScreenRow(), screen.CursorVisible()};
}

// A run of changed cells on one row, left to right.
struct CellRun {
  int row = 1;     // 1..25
  int column = 1;  // 1..80; column + cells.size() - 1 <= 80
  std::vector<Cell> cells;
  bool operator==(const CellRun&) const = default;
};

struct ChangesFrame {
  std::vector<CellRun> runs;
  Cursor cursor;
  // Bells rung on the local screen since the last frame.
  uint32_t bells = 0;
  bool operator==(const ChangesFrame&) const = default;
};

struct Notice {
  std::string text;
  bool operator==(const Notice&) const = default;
};

// What the console asks for: to watch with the keys, or to watch only.
struct Attach {
  bool wants_keys = true;
  bool operator==(const Attach&) const = default;
};

struct KeyPress {
  LocalKey key;
  bool operator==(const KeyPress&) const = default;
};

struct Detach {
  bool operator==(const Detach&) const = default;
};

using Message =
    std::variant<NodeSummary, ScreenFrame, ChangesFrame, Notice, Attach, KeyPress, Detach>;

// The frame's bytes.
std::string Encode(const Message& message);

// The runs that turn `before` into `after`: every changed cell, cells of one
// row joined into one run when fewer than four unchanged cells lie between
// them (cheaper to resend than to start a new run).
std::vector<CellRun> DiffScreens(const LocalScreen::Grid& before, const LocalScreen::Grid& after);
// Writes the runs into `grid`; a run's cells past column 80 are left out.
void ApplyRuns(const std::vector<CellRun>& runs, LocalScreen::Grid& grid);

// Takes bytes as they arrive, in pieces of any size, and gives back whole
// messages. A frame of an unknown kind, too long, or whose payload does not
// decode whole, makes the reader fail for good: the peer is to be dropped.
// A frame's length is checked as soon as its header is in, so garbage never
// makes the reader hold more than one longest frame and one piece fed (when
// Next is called until it gives nothing after every Feed).
class MessageReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole message, if one is in.
  std::optional<Message> Next();
  bool Failed() const { return failed_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
  bool failed_ = false;
};

}  // namespace kw::watch
