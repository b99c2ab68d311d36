// Key *: the "New Day For Player" reset of the record shown, in memory: each
// total put back to 0 with an advisory box, the player number kept within
// the game's players, and the ten daily flags cleared. The record loop saves
// it afterwards.
#pragma once

#include "editor/editor_run.h"

namespace kw::editor {

void NewDayForPlayer(EditorRun& run);

}  // namespace kw::editor
