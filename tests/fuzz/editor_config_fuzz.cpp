// KELWEDIT.CFG as the editor reads it from the directory it runs in.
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

  const std::string directory = kw::editor::ReadEditorConfig(run, kw::fuzz::ScratchDirectory());
  // One line of at most 80 characters, whatever the file holds after it.
  FUZZ_CHECK(directory.size() <= kw::editor::kLongestDatabaseDir);
  FUZZ_CHECK(directory.find_first_of("\r\n") == std::string::npos);
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  FUZZ_CHECK(bytes.substr(0, directory.size()) == directory);
  return 0;
}
