#include "watch/console_client.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kw::watch {
namespace {

// The notice row's colours: black on light grey, unlike any status line.
constexpr uint8_t kNoticeAttribute = 0x70;
// A terminal rings two bells a frame at most (TerminalView); a node that
// reports more rang them faster than anyone hears.
constexpr uint32_t kMostBellsDrawn = 2;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool RunFits(const CellRun& run) {
  return run.row >= 1 && run.row <= LocalScreen::kRows && run.column >= 1 &&
         run.column <= LocalScreen::kColumns &&
         run.cells.size() <= static_cast<size_t>(LocalScreen::kColumns - run.column + 1);
}

Cursor Clamped(Cursor cursor) {
  cursor.column = std::clamp(cursor.column, 1, LocalScreen::kColumns);
  cursor.row = std::clamp(cursor.row, 1, LocalScreen::kRows);
  return cursor;
}

// A notice in lines of at most 78 characters, broken at blanks where it
// can, on three rows at most (a longer one is cut: the node caps its texts,
// but not to what fits).
std::vector<std::string> NoticeLines(std::string_view text) {
  constexpr size_t kWidth = LocalScreen::kColumns - 2;
  constexpr size_t kMostLines = 3;
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < kMostLines) {
    size_t cut = text.size() <= kWidth ? text.size() : text.rfind(' ', kWidth);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(text.size(), kWidth);
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

std::string NodeName(const std::optional<NodeSummary>& hello) {
  return hello ? "node " + std::to_string(hello->node) : "the node";
}

}  // namespace

void ConsoleClient::FromNode(std::string_view bytes, int64_t now_ms) {
  if (Over()) return;
  reader_.Feed(bytes);
  while (!Over()) {
    std::optional<Message> message = reader_.Next();
    if (!message) break;
    Take(std::move(*message), now_ms);
  }
  if (!Over() && reader_.Failed()) Break("a frame that does not decode");
}

void ConsoleClient::Take(Message message, int64_t now_ms) {
  if (state_ == State::kGreeting && !std::holds_alternative<NodeSummary>(message)) {
    Break("its screen before its hello");
    return;
  }
  std::visit(Overloaded{
                 [&](NodeSummary& summary) {
                   const bool first = !hello_;
                   hello_ = std::move(summary);
                   if (!first) return;  // a later one only brings the node's news
                   state_ = State::kWatching;
                   // Asked for also when another console has them: they
                   // pass to this one when that one goes.
                   Queue(Attach{true});
                 },
                 [&](ScreenFrame& frame) {
                   cells_ = frame.cells;
                   cursor_ = Clamped(frame.cursor);
                 },
                 [&](ChangesFrame& changes) {
                   if (!std::all_of(changes.runs.begin(), changes.runs.end(), RunFits)) {
                     Break("a change outside the screen");
                     return;
                   }
                   ApplyRuns(changes.runs, cells_);
                   cursor_ = Clamped(changes.cursor);
                   bells_ =
                       std::min(bells_ + std::min(changes.bells, kMostBellsDrawn), kMostBellsDrawn);
                 },
                 [&](Notice& notice) { Show(std::move(notice.text), now_ms); },
                 [&](auto&) { Break("a message only a console sends"); },
             },
             message);
}

void ConsoleClient::NodeClosed() {
  if (!Over()) state_ = State::kNodeEnded;
}

void ConsoleClient::SysopKey(const LocalKey& key) {
  if (Over()) return;
  if (!key.extended() && key.character == kDetachCharacter) {
    Leave();
    return;
  }
  if (state_ != State::kWatching) return;
  Queue(KeyPress{key});
}

void ConsoleClient::Leave() {
  if (Over()) return;
  // Before the hello nothing was asked of the node: it only sees the
  // connection close.
  if (state_ == State::kWatching) Queue(Detach{});
  state_ = State::kDetached;
}

void ConsoleClient::Queue(const Message& message) {
  std::string frame = Encode(message);
  // The goodbye always goes; keys beyond the cap are dropped.
  if (!std::holds_alternative<Detach>(message) &&
      for_node_.size() + frame.size() > kMostHeldForNode)
    return;
  for_node_ += frame;
}

void ConsoleClient::Show(std::string text, int64_t now_ms) {
  notice_ = std::move(text);
  notice_until_ms_ = now_ms + kNoticeShownMs;
}

void ConsoleClient::Break(std::string why) {
  broken_because_ = std::move(why);
  state_ = State::kBroken;
}

void ConsoleClient::Draw(LocalScreen& screen, int64_t now_ms) {
  screen.SetCells(cells_);
  if (!notice_.empty() && now_ms < notice_until_ms_) {
    const std::vector<std::string> lines = NoticeLines(notice_);
    int row_number = LocalScreen::kRows - static_cast<int>(lines.size()) + 1;
    for (const std::string& line : lines) {
      LocalScreen::Row row;
      row.fill(Cell{' ', kNoticeAttribute});
      for (size_t i = 0; i < line.size(); ++i) row[i + 1].character = static_cast<uint8_t>(line[i]);
      screen.SetRow(row_number++, row);
    }
  }
  screen.SetWindow(1, LocalScreen::kRows);
  screen.GotoXY(cursor_.column, cursor_.row);
  screen.SetCursorVisible(cursor_.visible);
  for (; bells_ > 0; --bells_) screen.PutByte('\a');
}

int64_t ConsoleClient::NextChangeIn(int64_t now_ms) const {
  if (notice_.empty() || now_ms >= notice_until_ms_) return -1;
  return notice_until_ms_ - now_ms;
}

std::string ConsoleClient::EndLine() const {
  const std::string node = NodeName(hello_);
  switch (state_) {
    case State::kGreeting:
    case State::kWatching:
      break;
    case State::kDetached:
      if (!hello_) return "Left before " + node + " answered.";
      return "Detached from " + node + "; its run goes on.";
    case State::kNodeEnded:
      if (!hello_)
        return "The node closed the connection without a word (it admits only its own user, "
               "root and perhaps its group).";
      return "Node " + std::to_string(hello_->node) + " has ended its run.";
    case State::kBroken:
      return "WATCH ends: " + node + " sent " + broken_because_ + ".";
  }
  return "";
}

}  // namespace kw::watch
