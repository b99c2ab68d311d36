// KELWEDIT.CFG: one line in the sysop's current directory naming the module
// directory where KELWPLAY.DAT lies. Asked for and written when missing.
#pragma once

#include <stdexcept>
#include <string>

#include "editor/editor_run.h"
#include "visitors/data_files.h"

namespace kw::editor {

// The directory line is read up to this length.
inline constexpr size_t kLongestDatabaseDir = 80;
inline constexpr size_t kLongestTypedDir = 60;

// The directory line holds a byte no directory name is written with (a NUL
// or another control byte): the setting is named as the bad one instead of
// being used as a path the system would cut short at the NUL.
class BadEditorSetting : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The module directory from the file's first line (empty: the current
// directory), in its own case; BadEditorSetting for a line holding a
// control byte. When the file is missing, the sysop is asked
// for the directory, which is written as the file's only line and read back.
std::string ReadEditorConfig(EditorRun& run, const std::string& current_dir);

}  // namespace kw::editor
