#include "editor/editor_config.h"

#include <optional>
#include <vector>

#include "console/text.h"
#include "platform/files.h"

namespace kw::editor {

std::string ReadEditorConfig(EditorRun& run, const std::string& current_dir) {
  const std::string name = JoinPath(current_dir, kEditorConfigName);
  if (!FileThere(name)) {
    // Cancel gives the empty preset: the current directory. The path goes to
    // the file as the terminal sent it.
    const std::string typed = run.dialogs
                                  .PathPrompt("Enter directory path to Kelwick's House IGM",
                                              " Installation ", kLongestTypedDir)
                                  .value_or("");
    WriteFileAtomic(name, WithBackslash(typed) + "\r\n");
  }
  const std::optional<std::vector<std::string>> lines = ReadLeadingLines(name, 1);
  if (!lines || lines->empty()) return "";
  return lines->front().substr(0, kLongestDatabaseDir);
}

}  // namespace kw::editor
