// KELWEDIT.CFG as the editor reads it from the directory it runs in.
#include <algorithm>
#include <string_view>

#include "editor/editor_config.h"
#include "editor/editor_run.h"
#include "fuzz_support.h"
#include "platform/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  kw::fuzz::WriteScratchFile(kw::kEditorConfigName, kw::fuzz::AsText(data, size));
  kw::fuzz::FuzzClock clock;
  kw::LocalScreen screen;
  kw::editor::EditorRun run(screen, nullptr, clock);

  const std::string_view bytes = kw::fuzz::AsText(data, size);
  // The setting: the first line, cut at 80 characters.
  const std::string_view setting =
      bytes.substr(0, std::min(bytes.find_first_of("\r\n"), kw::editor::kLongestDatabaseDir));
  const bool control_byte = std::any_of(setting.begin(), setting.end(), [](char byte) {
    return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
  });
  try {
    const std::string directory = kw::editor::ReadEditorConfig(run, kw::fuzz::ScratchDirectory());
    // The setting as it is, whatever the file holds after it.
    FUZZ_CHECK(!control_byte);
    FUZZ_CHECK(directory == setting);
  } catch (const kw::editor::BadEditorSetting& error) {
    // Named as the bad setting, never used as a path.
    FUZZ_CHECK(control_byte);
    FUZZ_CHECK(std::string_view(error.what()).find(kw::kEditorConfigName) != std::string_view::npos);
  }
  return 0;
}
