#include "editor/editor_config.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "console/text.h"
#include "platform/files.h"

namespace kw::editor {

namespace {

bool IsControlByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

}  // namespace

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
  std::string directory = lines->front().substr(0, kLongestDatabaseDir);
  const auto control = std::find_if(directory.begin(), directory.end(), IsControlByte);
  if (control != directory.end()) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(*control));
    const std::string at = std::to_string(control - directory.begin() + 1);
    throw BadEditorSetting("ERROR: the module directory set in " + ResolveDosName(name) +
                           " holds the control byte " + byte + " at character " + at +
                           "; write the directory there as plain text, or delete the file to "
                           "be asked for it again.");
  }
  return directory;
}

}  // namespace kw::editor
