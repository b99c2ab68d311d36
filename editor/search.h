// Key X: finds a player's record by a part of the name in the game (colour
// codes and all) or of the real name (colour codes removed), from record 0.
#pragma once

#include <string_view>

#include "editor/editor_run.h"

namespace kw::editor {

// True when the upper-cased text occurs in the record's names; an empty
// text occurs nowhere.
bool NameMatches(const VisitorRecord& record, std::string_view sought_upper);

void SearchPlayer(EditorRun& run);

}  // namespace kw::editor
