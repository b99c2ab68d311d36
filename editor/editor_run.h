// What one run of the editor works on: the local screen's console and
// dialogs, the database's name, the record shown and where it stands.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/local_terminal.h"
#include "platform/screen.h"
#include "ui/dialogs.h"
#include "ui/local_device.h"
#include "visitors/visitor_record.h"

namespace kw::editor {

inline constexpr const char* kEditorVersion = "v1.10";
// The notices written under the record screen stay this long.
inline constexpr int kNoticeDelayMs = 3000;

struct EditorRun {
  EditorRun(LocalScreen& screen, LocalTerminal* terminal, Clock& clock)
      : device(screen, terminal, clock), console(device), dialogs(device), clock(clock) {}

  LocalScreen& screen() { return device.writer().screen(); }

  LocalDevice device;
  Console console;
  Dialogs dialogs;
  Clock& clock;

  // KELWPLAY.DAT as named from KELWEDIT.CFG (shown to the sysop), and the
  // path it is opened at (relative names taken from the sysop's directory).
  std::string database_name;
  std::string database;
  bool DebugMode = false;

  // The record shown: its number from 0 (not cut to 8 bits, so a database of
  // more than 256 records is reached to its end), its contents, and the
  // RealName it held in the file when last read or written there.
  int64_t CurrentIndex = 0;
  VisitorRecord record;
  std::string loaded_as;
  // The search's own buffer.
  VisitorRecord search_record;
};

}  // namespace kw::editor
