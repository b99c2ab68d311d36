// The record screen: every field of the record shown with the key that
// changes it, the record's number and the database's count, and the keys
// that page and search; and the in-place update of one value after a change.
#pragma once

#include <string>

#include "editor/editor_run.h"
#include "editor/fields.h"

namespace kw::editor {

// Clears the screen and draws the whole record screen.
void DrawRecordScreen(EditorRun& run);

// Blanks the field's old value (`old_text`, colour-coded, as it was shown)
// and writes its value from the edited record in its place.
void ShowFieldValue(EditorRun& run, const EditorField& field, const std::string& old_text);

}  // namespace kw::editor
