// (Header only: the test programs glob only their *_test.cpp files.)
//
// The editor in-process: a database in a temporary directory, virtual time,
// scripted local keys, and every screen shown at a key wait kept, so a test
// sees each dialog the sysop answered.
#pragma once

#include <string>
#include <vector>

#include "editor/editor_run.h"
#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"
#include "visitors/data_files.h"
#include "visitors/visitor_record.h"

namespace kw::editor {

inline bool Shows(const LocalScreen& screen, std::string_view text) {
  return screen.Picture().find(text) != std::string::npos;
}

// The scripted terminal, keeping the screen last shown when each key is taken.
class KeyScreensTerminal final : public LocalTerminal {
 public:
  explicit KeyScreensTerminal(ScriptedTerminal& inner) : inner_(inner) {}
  bool Attached() const override { return inner_.Attached(); }
  void Present(const LocalScreen& screen) override {
    inner_.Present(screen);
    shown_ = screen;
  }
  int InputFd() const override { return inner_.InputFd(); }
  std::optional<LocalKey> PollKey(int64_t now_ms) override {
    std::optional<LocalKey> key = inner_.PollKey(now_ms);
    if (key) at_keys.push_back(shown_);
    return key;
  }
  void ReportToSysop(std::string_view line) override { inner_.ReportToSysop(line); }
  void Restore() override { inner_.Restore(); }

  // Whether a screen showing `text` was waited on (a dialog the sysop answered).
  bool ShownAtAKey(std::string_view text) const;

  std::vector<LocalScreen> at_keys;

 private:
  ScriptedTerminal& inner_;
  LocalScreen shown_;
};

inline bool KeyScreensTerminal::ShownAtAKey(std::string_view text) const {
  for (const LocalScreen& screen : at_keys)
    if (Shows(screen, text)) return true;
  return false;
}

inline VisitorRecord Player(const std::string& real_name, const std::string& lord_name,
                            uint8_t player_number = 1) {
  VisitorRecord record;
  record.RealName = real_name;
  record.LordName = lord_name;
  record.PlayerNumber = player_number;
  record.VisitsToday = 1;
  return record;
}

inline std::string DatabaseBytes(const std::vector<VisitorRecord>& records) {
  std::string bytes;
  for (const VisitorRecord& record : records) bytes += EncodeVisitorRecord(record);
  return bytes;
}

// A row of the screen without its trailing blanks.
inline std::string Row(const LocalScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    run.database_name = directory.path() + kVisitorDatabaseName;
    run.database = run.database_name;
    run.console.SetBacktickCodesOn(true);  // as the program starts
  }

  void WriteDatabase(const std::vector<VisitorRecord>& records) {
    directory.Write(kVisitorDatabaseName, DatabaseBytes(records));
  }
  std::vector<VisitorRecord> Database() const {
    return DecodeVisitorRecords(ReadBytes(run.database));
  }
  bool DialogShown(std::string_view text) const { return keyboard.ShownAtAKey(text); }

  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  KeyScreensTerminal keyboard{terminal};
  TemporaryDirectory directory;
  LocalScreen screen;
  EditorRun run{screen, &keyboard, clock};
};

}  // namespace kw::editor
