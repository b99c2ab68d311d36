/*
 * Walks the database from record 0, loading one record at a time into the search buffer and asking
 * the sysop about each match. A yes makes that record the current one and redraws the screen; a no
 * carries the walk on. The edited record stays untouched until a match is accepted.
 */
#include "editor/search.h"

#include "console/text.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "platform/files.h"

namespace kw::editor {
namespace {

constexpr size_t kLongestSought = 50;

std::string WithoutCodes(std::string_view text) { return StripTilde(text, /*backtick_codes=*/true); }

}  // namespace

bool NameMatches(const VisitorRecord& record, std::string_view sought_upper) {
  // Finding an empty text succeeds at position 0, so without this test it would match every
  // record.
  if (sought_upper.empty()) return false;
  return UpText(record.LordName).find(sought_upper) != std::string::npos ||
         UpText(WithoutCodes(record.RealName)).find(sought_upper) != std::string::npos;
}

void SearchPlayer(EditorRun& run) {
  if (!FileThere(run.database)) return;
  const std::string typed = run.dialogs.TextPrompt(" Enter full or partial name: ",
                                                   " Player Search ", "", kLongestSought,
                                                   PromptCase::kAsTyped);
  // The upper-cased copy is for comparing; the text as typed is kept for the closing message.
  const std::string sought = UpText(typed);
  // The count is read afresh at every record: the module may add players
  // while the sysop answers.
  for (int64_t index = 0; index < CountRecords(run); ++index) {
    // The database can shrink between the count and this read; the search then ends as if nothing
    // had matched.
    if (!LoadForSearch(run, index)) break;
    const VisitorRecord& found = run.search_record;
    if (!NameMatches(found, sought)) continue;
    if (run.dialogs.YesNoBox("", "Are you looking for:|" + found.LordName + " known as " +
                                     WithoutCodes(found.RealName) + "?")) {
      // Must be set before LoadCurrent, which reads the record at this index.
      run.CurrentIndex = index;
      LoadCurrent(run);
      DrawRecordScreen(run);
      return;
    }
  }
  // Also reached when the sysop has said no to each match.
  run.dialogs.MessageBox(" Search Error! ", "No match found for " + typed + "!");
}

}  // namespace kw::editor
