// The prompts behind the record screen's field keys: a text or number
// prompt, or a flag turned over, then the record saved and its value
// rewritten in place; and key 3, the player number, shown only.
#pragma once

#include "editor/editor_run.h"

namespace kw::editor {

// Keys 1, 2, 4 to 9, 0 and A to P. The record is written also when the
// prompt is cancelled or nothing changed.
void EditField(EditorRun& run, char key);

// Key 3: says the player number is display-only; started with /DEBUG, asks
// for it after all. The screen is redrawn either way.
void PlayerNumberKey(EditorRun& run);

}  // namespace kw::editor
