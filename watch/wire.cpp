#include "watch/wire.h"

#include <algorithm>
#include <type_traits>

namespace kw::watch {
namespace {

constexpr size_t kHeaderSize = 5;  // kind, 4 bytes of length
constexpr int kColumns = LocalScreen::kColumns;
constexpr int kRows = LocalScreen::kRows;
// Runs of one row are joined across fewer unchanged cells than this.
constexpr int kJoinGap = 4;

class Writer {
 public:
  void U8(uint32_t value) { out_.push_back(static_cast<char>(value & 0xFF)); }
  void U16(uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void I64(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    U32(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    U32(static_cast<uint32_t>(bits >> 32));
  }
  void Bool(bool value) { U8(value ? 1 : 0); }
  void Text(std::string_view text) {
    text = text.substr(0, kLongestText);
    U16(static_cast<uint32_t>(text.size()));
    out_.append(text);
  }
  void CellBytes(const Cell& cell) {
    U8(cell.character);
    U8(cell.attribute);
  }
  void CursorBytes(const Cursor& cursor) {
    U8(static_cast<uint32_t>(std::clamp(cursor.column, 1, kColumns)));
    U8(static_cast<uint32_t>(std::clamp(cursor.row, 1, kRows)));
    Bool(cursor.visible);
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Reads a payload; any read past its end, or a value out of range, marks it
// bad and reads zeros from then on.
class Parser {
 public:
  explicit Parser(std::string_view payload) : in_(payload) {}
  bool Good() const { return good_; }
  bool AtEnd() const { return at_ == in_.size(); }
  void Fail() { good_ = false; }

  uint32_t U8() {
    if (!good_ || at_ >= in_.size()) {
      good_ = false;
      return 0;
    }
    return static_cast<uint8_t>(in_[at_++]);
  }
  uint32_t U16() {
    const uint32_t low = U8();
    return low | (U8() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | (U16() << 16);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() {
    const uint64_t low = U32();
    return static_cast<int64_t>(low | (static_cast<uint64_t>(U32()) << 32));
  }
  bool Bool() {
    const uint32_t value = U8();
    if (value > 1) good_ = false;
    return value == 1;
  }
  std::string Text() {
    const uint32_t length = U16();
    if (!good_ || length > kLongestText || length > in_.size() - at_) {
      good_ = false;
      return {};
    }
    std::string text(in_.substr(at_, length));
    at_ += length;
    return text;
  }
  Cell CellBytes() {
    Cell cell;
    cell.character = static_cast<uint8_t>(U8());
    cell.attribute = static_cast<uint8_t>(U8());
    return cell;
  }
  Cursor CursorBytes() {
    Cursor cursor;
    cursor.column = static_cast<int>(U8());
    cursor.row = static_cast<int>(U8());
    cursor.visible = Bool();
    if (cursor.column < 1 || cursor.column > kColumns || cursor.row < 1 || cursor.row > kRows)
      good_ = false;
    return cursor;
  }
  size_t Left() const { return in_.size() - at_; }

 private:
  std::string_view in_;
  size_t at_ = 0;
  bool good_ = true;
};

Kind KindOf(const Message& message) {
  return std::visit(
      [](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, NodeSummary>) return Kind::kHello;
        else if constexpr (std::is_same_v<T, ScreenFrame>) return Kind::kScreen;
        else if constexpr (std::is_same_v<T, ChangesFrame>) return Kind::kChanges;
        else if constexpr (std::is_same_v<T, Notice>) return Kind::kNotice;
        else if constexpr (std::is_same_v<T, Attach>) return Kind::kAttach;
        else if constexpr (std::is_same_v<T, KeyPress>) return Kind::kKey;
        else return Kind::kDetach;
      },
      message);
}

void EncodePayload(Writer& w, const NodeSummary& s) {
  w.I32(s.node);
  w.I32(s.pid);
  w.Text(s.caller_name);
  w.Text(s.game_name);
  w.I32(s.minutes_left);
  w.Text(s.place);
  w.I64(s.since_unix);
  w.Bool(s.keys_taken);
}
void EncodePayload(Writer& w, const ScreenFrame& frame) {
  for (const auto& row : frame.cells)
    for (const Cell& cell : row) w.CellBytes(cell);
  w.CursorBytes(frame.cursor);
}
void EncodePayload(Writer& w, const ChangesFrame& frame) {
  // Only runs that fit the screen go out; DiffScreens makes no other kind.
  std::vector<const CellRun*> runs;
  for (const CellRun& run : frame.runs) {
    if (run.row >= 1 && run.row <= kRows && run.column >= 1 && !run.cells.empty() &&
        run.column + static_cast<int>(run.cells.size()) - 1 <= kColumns)
      runs.push_back(&run);
  }
  w.U16(static_cast<uint32_t>(runs.size()));
  for (const CellRun* run : runs) {
    w.U8(static_cast<uint32_t>(run->row));
    w.U8(static_cast<uint32_t>(run->column));
    w.U8(static_cast<uint32_t>(run->cells.size()));
    for (const Cell& cell : run->cells) w.CellBytes(cell);
  }
  w.CursorBytes(frame.cursor);
  w.U32(frame.bells);
}
void EncodePayload(Writer& w, const Notice& notice) { w.Text(notice.text); }
void EncodePayload(Writer& w, const Attach& attach) { w.Bool(attach.wants_keys); }
void EncodePayload(Writer& w, const KeyPress& press) {
  const uint8_t length = std::min<uint8_t>(press.key.typed_length, LocalKey::kLongestTyped);
  w.U8(press.key.character);
  w.U8(press.key.scan);
  w.U8(length);
  for (uint8_t i = 0; i < length; ++i) w.U8(static_cast<uint8_t>(press.key.typed[i]));
}
void EncodePayload(Writer&, const Detach&) {}

std::optional<Message> DecodeHello(Parser& p) {
  NodeSummary s;
  s.node = p.I32();
  s.pid = p.I32();
  s.caller_name = p.Text();
  s.game_name = p.Text();
  s.minutes_left = p.I32();
  s.place = p.Text();
  s.since_unix = p.I64();
  s.keys_taken = p.Bool();
  return s;
}
std::optional<Message> DecodeScreen(Parser& p) {
  if (p.Left() != static_cast<size_t>(kRows) * kColumns * 2 + 3) return std::nullopt;
  ScreenFrame frame;
  for (auto& row : frame.cells)
    for (Cell& cell : row) cell = p.CellBytes();
  frame.cursor = p.CursorBytes();
  return frame;
}
std::optional<Message> DecodeChanges(Parser& p) {
  ChangesFrame frame;
  const uint32_t count = p.U16();
  // Each run takes at least five bytes: no count can make a huge vector.
  if (count > p.Left() / 5) return std::nullopt;
  frame.runs.reserve(count);
  for (uint32_t i = 0; i < count && p.Good(); ++i) {
    CellRun run;
    run.row = static_cast<int>(p.U8());
    run.column = static_cast<int>(p.U8());
    const auto length = static_cast<int>(p.U8());
    if (run.row < 1 || run.row > kRows || run.column < 1 || length < 1 ||
        run.column + length - 1 > kColumns || static_cast<size_t>(length) * 2 > p.Left())
      return std::nullopt;
    run.cells.resize(static_cast<size_t>(length));
    for (Cell& cell : run.cells) cell = p.CellBytes();
    frame.runs.push_back(std::move(run));
  }
  frame.cursor = p.CursorBytes();
  frame.bells = p.U32();
  return frame;
}
std::optional<Message> DecodeKey(Parser& p) {
  KeyPress press;
  press.key.character = static_cast<uint8_t>(p.U8());
  press.key.scan = static_cast<uint8_t>(p.U8());
  const uint32_t length = p.U8();
  if (length > LocalKey::kLongestTyped) return std::nullopt;
  press.key.typed_length = static_cast<uint8_t>(length);
  for (uint32_t i = 0; i < length; ++i) press.key.typed[i] = static_cast<char>(p.U8());
  return press;
}

std::optional<Message> Decode(Kind kind, std::string_view payload) {
  Parser p(payload);
  std::optional<Message> message;
  switch (kind) {
    case Kind::kHello: message = DecodeHello(p); break;
    case Kind::kScreen: message = DecodeScreen(p); break;
    case Kind::kChanges: message = DecodeChanges(p); break;
    case Kind::kNotice: message = Notice{p.Text()}; break;
    case Kind::kAttach: message = Attach{p.Bool()}; break;
    case Kind::kKey: message = DecodeKey(p); break;
    case Kind::kDetach: message = Detach{}; break;
    default: return std::nullopt;
  }
  if (!message || !p.Good() || !p.AtEnd()) return std::nullopt;
  return message;
}

bool KnownKind(uint8_t kind) {
  switch (static_cast<Kind>(kind)) {
    case Kind::kHello:
    case Kind::kScreen:
    case Kind::kChanges:
    case Kind::kNotice:
    case Kind::kAttach:
    case Kind::kKey:
    case Kind::kDetach:
      return true;
  }
  return false;
}

}  // namespace

std::string Encode(const Message& message) {
  Writer w;
  w.U8(static_cast<uint8_t>(KindOf(message)));
  w.U32(0);
  std::visit([&w](const auto& m) { EncodePayload(w, m); }, message);
  std::string& out = w.out();
  const auto length = static_cast<uint32_t>(out.size() - kHeaderSize);
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return std::move(out);
}

std::vector<CellRun> DiffScreens(const LocalScreen::Grid& before, const LocalScreen::Grid& after) {
  std::vector<CellRun> runs;
  for (int r = 0; r < kRows; ++r) {
    const auto& old_row = before[r];
    const auto& new_row = after[r];
    int start = -1;  // first column of the open run
    int last = -1;   // last changed column in it
    auto close = [&] {
      if (start < 0) return;
      CellRun run;
      run.row = r + 1;
      run.column = start + 1;
      run.cells.assign(new_row.begin() + start, new_row.begin() + last + 1);
      runs.push_back(std::move(run));
      start = -1;
    };
    for (int c = 0; c < kColumns; ++c) {
      if (old_row[c] == new_row[c]) continue;
      if (start >= 0 && c - last - 1 >= kJoinGap) close();
      if (start < 0) start = c;
      last = c;
    }
    close();
  }
  return runs;
}

void ApplyRuns(const std::vector<CellRun>& runs, LocalScreen::Grid& grid) {
  for (const CellRun& run : runs) {
    if (run.row < 1 || run.row > kRows || run.column < 1) continue;
    auto& row = grid[run.row - 1];
    const size_t room = static_cast<size_t>(kColumns - (run.column - 1));
    const size_t count = std::min(room, run.cells.size());
    std::copy_n(run.cells.begin(), count, row.begin() + (run.column - 1));
  }
}

void MessageReader::Feed(std::string_view bytes) {
  if (failed_) return;
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Message> MessageReader::Next() {
  if (failed_) return std::nullopt;
  const size_t available = buffer_.size() - start_;
  if (available < 1) return std::nullopt;
  const auto kind = static_cast<uint8_t>(buffer_[start_]);
  if (!KnownKind(kind)) {
    failed_ = true;
    return std::nullopt;
  }
  if (available < kHeaderSize) return std::nullopt;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(static_cast<uint8_t>(buffer_[start_ + 1 + i])) << (8 * i);
  if (length > kLongestPayload) {
    failed_ = true;
    return std::nullopt;
  }
  if (available - kHeaderSize < length) return std::nullopt;
  std::optional<Message> message =
      Decode(static_cast<Kind>(kind), std::string_view(buffer_).substr(start_ + kHeaderSize, length));
  if (!message) {
    failed_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  start_ += kHeaderSize + length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return message;
}

}  // namespace kw::watch
