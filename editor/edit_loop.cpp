/*
 * Turns each key of the record screen into paging, a search, a new day or a field edit. Paging
 * moves CurrentIndex, then loads the record before drawing it.
 */
#include "editor/edit_loop.h"

#include "editor/field_prompts.h"
#include "editor/new_day.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"
#include "editor/search.h"

namespace kw::editor {

void NextRecord(EditorRun& run) {
  ++run.CurrentIndex;
  // Counted again at each key, so a file that has grown or shrunk still wraps at its present end.
  if (run.CurrentIndex > CountRecords(run) - 1) run.CurrentIndex = 0;
  LoadCurrent(run);
  DrawRecordScreen(run);
}

void PreviousRecord(EditorRun& run) {
  run.CurrentIndex = run.CurrentIndex == 0 ? CountRecords(run) - 1 : run.CurrentIndex - 1;
  // With no records the count less one is -1; the index must not go below 0.
  if (run.CurrentIndex < 0) run.CurrentIndex = 0;
  LoadCurrent(run);
  DrawRecordScreen(run);
}

void EditLoop(EditorRun& run) {
  DrawRecordScreen(run);
  for (;;) {
    const char key = run.console.GetKeyFrom(kRecordScreenKeys);
    switch (key) {
      case 'Q':
        return;
      case '3':
        PlayerNumberKey(run);
        break;
      case 'X':
        SearchPlayer(run);
        break;
      case ']':
        NextRecord(run);
        break;
      case '[':
        PreviousRecord(run);
        break;
      case '*':
        NewDayForPlayer(run);
        SaveCurrent(run);
        DrawRecordScreen(run);
        break;
      default:
        EditField(run, key);
        break;
    }
  }
}

}  // namespace kw::editor
