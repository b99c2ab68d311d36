// (Header only: the test programs glob only their *_test.cpp files.)
//
// The editor in-process: a database in a temporary directory, virtual time,
// scripted local keys, and every screen shown at a key wait kept, so a test
// sees each dialog the sysop answered.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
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
    if (!watch_for.empty() && Shows(screen, watch_for)) ++presented_watched;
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
  // How many screens presented showed `watch_for` (when set).
  std::string watch_for;
  int presented_watched = 0;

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

// A database of `records` records that is sparse (all zero, taking no disk)
// but for the records placed at their numbers; returns its path.
inline std::string WriteSparseDatabase(
    const std::string& path, int64_t records,
    const std::vector<std::pair<int64_t, VisitorRecord>>& placed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(::ftruncate(fd, records * static_cast<off_t>(kVisitorRecordSize)), 0);
  for (const auto& [number, record] : placed)
    EXPECT_EQ(::pwrite(fd, EncodeVisitorRecord(record).data(), kVisitorRecordSize,
                       number * static_cast<off_t>(kVisitorRecordSize)),
              static_cast<ssize_t>(kVisitorRecordSize));
  ::close(fd);
  return path;
}

// The soak's limits for a lock hold (bench/figures.tsv, soak.hold_max_ms and
// soak.hold_p999_ms): the longest under 500 ms, 99.9 % under 10 ms.
inline constexpr double kLongestHoldMs = 500;
inline constexpr double kUsualHoldMs = 10;

// The holds of the lock file named `lock_name` in a lock trace (every node
// together), in milliseconds from each take to its release.
inline std::vector<double> LockHoldsMs(const std::string& trace, std::string_view lock_name) {
  std::map<std::string, int64_t> taken_ns;  // by process
  std::vector<double> holds;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string pid, event, path;
    int64_t ns = 0;
    fields >> pid >> ns >> event >> path;
    if (!path.ends_with("/" + std::string(lock_name))) continue;
    if (event == "take") taken_ns[pid] = ns;
    if (event == "release" && taken_ns.contains(pid))
      holds.push_back(static_cast<double>(ns - taken_ns[pid]) / 1e6);
  }
  return holds;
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
