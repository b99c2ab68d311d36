// The record loop: one key of the record screen at a time, until Q.
#pragma once

#include "editor/editor_run.h"

namespace kw::editor {

inline constexpr const char* kRecordScreenKeys = "1234567890ABCDEFGHIJKLMNOPQX][*";

// ] and [ page through the records, wrapping at either end.
void NextRecord(EditorRun& run);
void PreviousRecord(EditorRun& run);

// Draws the record screen and acts on each key; returns at Q. Every change
// has been saved when it was made.
void EditLoop(EditorRun& run);

}  // namespace kw::editor
