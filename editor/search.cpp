#include "editor/search.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "console/key.h"
#include "console/text.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "platform/ascii.h"
#include "platform/end_steps.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "ui/dialog_box.h"
#include "ui/framed_box.h"
#include "ui/painter.h"

namespace kw::editor {
namespace {

constexpr size_t kLongestSought = 50;

std::string WithoutCodes(std::string_view text) { return StripTilde(text, BacktickCodes::kOn); }

std::string CountText(int64_t count) {
  return CommaText(static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX)));
}

// A long search's progress in a small box over the record screen. It first
// shows once the search has run for kShowAfterMs, so a short search looks
// as it always did, and is redrawn at most every kRedrawEveryMs; the screen
// beneath comes back when it goes.
class SearchProgress {
 public:
  static constexpr int64_t kShowAfterMs = 500;
  static constexpr int64_t kRedrawEveryMs = 250;

  explicit SearchProgress(EditorRun& run) : run_(run), started_ms_(run.clock.MonotonicMs()) {}

  void Update(int64_t searched, int64_t records) {
    const int64_t now = run_.clock.MonotonicMs();
    if (now - started_ms_ < kShowAfterMs) return;
    if (beneath_ && now - drawn_ms_ < kRedrawEveryMs) return;
    LocalScreen& screen = run_.screen();
    if (!beneath_) beneath_ = screen.Cells();
    constexpr BoxArea kArea{13, 10, 56, 6};
    DrawFramedBox(screen, kArea, dialog_look::kBox);
    Painter(screen, dialog_look::kTitle).Text(kArea.column + 2, kArea.row, " Player Search ");
    Painter text(screen, dialog_look::kBox);
    text.Text(kArea.column + 3, kArea.row + 2,
              "Searched " + CountText(searched) + " of " + CountText(records) + " records");
    text.Text(kArea.column + 3, kArea.row + 3, "Esc stops the search.");
    run_.device.Present();
    drawn_ms_ = now;
  }

  bool Shown() const { return beneath_.has_value(); }

  // Takes the box away (nothing when it is not shown).
  void Hide() {
    if (!beneath_) return;
    run_.screen().SetCells(*beneath_);
    run_.device.Present();
    beneath_.reset();
  }

 private:
  EditorRun& run_;
  int64_t started_ms_;
  int64_t drawn_ms_ = 0;  // while shown
  std::optional<LocalScreen::Grid> beneath_;
};

// Looks at the keys typed since the last look, without waiting: true at
// Esc. The other keys mean nothing during a search and are dropped.
bool EscapePressed(EditorRun& run) {
  while (run.device.KeyPending())
    if (run.device.ReadKey() == keys::kEscape) return true;
  return false;
}

enum class SearchEnd { kTaken, kExhausted, kStopped };

// Walks the records from 0 in batches; between batches the sysop's Esc is
// looked for. Every match is put to the sysop with no lock held.
SearchEnd Walk(EditorRun& run, std::string_view sought) {
  SearchProgress progress(run);
  int64_t next = 0;
  for (;;) {
    const SearchBatch batch = ReadSearchBatch(run, next);
    if (batch.bytes.empty()) break;
    next = batch.first + static_cast<int64_t>(batch.bytes.size() / kVisitorRecordSize);
    for (size_t at = 0; at < batch.bytes.size(); at += kVisitorRecordSize) {
      run.search_record =
          DecodeVisitorRecord(std::string_view(batch.bytes).substr(at, kVisitorRecordSize));
      const VisitorRecord& found = run.search_record;
      if (!NameMatches(found, sought)) continue;
      const int64_t index = batch.first + static_cast<int64_t>(at / kVisitorRecordSize);
      progress.Hide();
      if (run.dialogs.YesNoBox("", "Are you looking for:|" + found.LordName + " known as " +
                                       WithoutCodes(found.RealName) + "?")) {
        run.CurrentIndex = index;
        LoadCurrent(run);
        DrawRecordScreen(run);
        return SearchEnd::kTaken;
      }
      // The rest of the batch is read again: it may have changed while
      // the sysop answered.
      next = index + 1;
      break;
    }
    // The count is read afresh with every batch: the module may add players
    // meanwhile.
    if (next >= batch.records_held) break;
    if (TerminationRequested()) throw ProgramEnd{1};
    progress.Update(next, batch.records_held);
    // Keys are looked at only while the box that names Esc shows, so a short
    // search leaves the keys typed ahead to what follows it.
    if (progress.Shown() && EscapePressed(run)) {
      progress.Hide();
      return SearchEnd::kStopped;
    }
  }
  progress.Hide();
  return SearchEnd::kExhausted;
}

}  // namespace

bool NameMatches(const VisitorRecord& record, std::string_view sought_upper) {
  if (sought_upper.empty()) return false;
  return UpperAscii(record.LordName).find(sought_upper) != std::string::npos ||
         UpperAscii(WithoutCodes(record.RealName)).find(sought_upper) != std::string::npos;
}

void SearchPlayer(EditorRun& run) {
  if (!FileThere(run.database)) return;
  const std::string typed = run.dialogs.TextPrompt(" Enter full or partial name: ",
                                                   " Player Search ", "", kLongestSought,
                                                   PromptCase::kAsTyped);
  const std::string sought = UpperAscii(typed);
  // An empty text occurs nowhere: no record needs reading for it.
  const SearchEnd end = sought.empty() ? SearchEnd::kExhausted : Walk(run, sought);
  if (end == SearchEnd::kExhausted)
    run.dialogs.MessageBox(" Search Error! ", "No match found for " + typed + "!");
}

}  // namespace kw::editor
