// A console on the local screen whose key waits answer at once and keep a
// picture of the screen as it was at each wait, plus helpers for visitor
// database files in a temporary module directory.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <stdexcept>

#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "ui/local_device.h"
#include "platform/files.h"
#include "tests/harness/harness.h"
#include "visitors/database.h"
#include "visitors/notices.h"
#include "visitors/visitor_record.h"

namespace kw {

class PagedDevice final : public ConsoleDevice {
 public:
  explicit PagedDevice(VirtualClock& clock)
      : clock_(clock), terminal_(clock, TerminalMode::kDetached), local_(screen_, &terminal_, clock) {}

  void Write(std::string_view text) override { local_.Write(text); }
  void WriteLn(std::string_view text) override { local_.WriteLn(text); }
  void WriteChar(char character) override { local_.WriteChar(character); }
  void NewLine() override { local_.NewLine(); }
  void GotoXY(int column, int row) override { local_.GotoXY(column, row); }
  void ClearScreen() override { local_.ClearScreen(); }
  void ClearEol() override { local_.ClearEol(); }
  void Foreground(int colour) override { local_.Foreground(colour); }
  void Background(int colour) override { local_.Background(colour); }
  void Color(int foreground, int background) override { local_.Color(foreground, background); }
  void WriteCodes(std::string_view text) override { local_.WriteCodes(text); }
  int CursorColumn() const override { return local_.CursorColumn(); }
  int CursorRow() const override { return local_.CursorRow(); }
  int CurrentForeground() const override { return local_.CurrentForeground(); }
  int CurrentBackground() const override { return local_.CurrentBackground(); }
  Key ReadKey() override {
    pictures_at_keys_.push_back(screen_.Picture());
    return Key::Character(' ');
  }
  bool KeyPending() override { return false; }
  void Pause(int milliseconds) override {
    pauses_.push_back(milliseconds);
    clock_.SleepMs(milliseconds);
  }
  void RefreshStatus() override {}

  const LocalScreen& screen() const { return screen_; }
  const std::vector<std::string>& pictures_at_keys() const { return pictures_at_keys_; }
  const std::vector<int>& pauses() const { return pauses_; }
  // Every row of the screen now, trailing blanks removed, rows joined by '\n'.
  std::string Text() const {
    std::string text;
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      std::string line = screen_.RowText(row);
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + "\n";
    }
    return text;
  }

 private:
  VirtualClock& clock_;
  LocalScreen screen_;
  ScriptedTerminal terminal_;
  LocalDevice local_;
  std::vector<std::string> pictures_at_keys_;
  std::vector<int> pauses_;
};

// A fresh directory, removed with everything in it.
class ModuleDirectory {
 public:
  ModuleDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-visitors-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~ModuleDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ModuleDirectory(const ModuleDirectory&) = delete;
  ModuleDirectory& operator=(const ModuleDirectory&) = delete;
  // Ends in '/'.
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& contents) const {
    std::string full = path_ + name;
    WriteFileAtomic(full, contents);
    return full;
  }

 private:
  std::string path_;
};

// A module directory with a console on a paged device.
struct VisitorWorld {
  VirtualClock clock;
  PagedDevice device{clock};
  Console console{device};
  ModuleDirectory directory;
  VisitorFiles files = VisitorFilesIn(directory.path());

  VisitorWorld() { console.SetBacktickCodesOn(true); }

  std::string Bytes(const std::string& path) const {
    auto bytes = ReadWholeFile(path);
    return bytes ? *bytes : std::string();
  }
  std::vector<VisitorRecord> Records() const { return DecodeVisitorRecords(Bytes(files.database)); }
  void WriteRecords(const std::vector<VisitorRecord>& records) const {
    std::string bytes;
    for (const VisitorRecord& record : records) bytes += EncodeVisitorRecord(record);
    directory.Write("KELWPLAY.DAT", bytes);
  }
  void WriteDate(DatabaseDate date) const {
    directory.Write("KELWTIME.DAT", EncodeDatabaseDate(date));
  }
  // Enters as the given player and returns the state of the visit.
  VisitorState Enter(const VisitorIdentity& visitor) {
    VisitorState state;
    ShowVisitorNotices(console, files, EnterVisitor(clock, files, visitor, state));
    console.Pause(3000);
    console.BlankLines(1);
    return state;
  }
  // Saves the visitor's record and shows what the database has to say.
  void Save(const VisitorIdentity& visitor, VisitorState& state) {
    ShowVisitorNotices(console, files, SaveVisitorRecord(clock, files, visitor, state));
  }
  // Leaves a lock file whose modification time lies `age_seconds` back.
  std::string LeaveLock(const std::string& name, int age_seconds) const {
    std::string path = directory.Write(name, "");
    struct utimbuf times;
    times.actime = times.modtime = std::time(nullptr) - age_seconds;
    ::utime(path.c_str(), &times);
    return path;
  }
};

inline VisitorRecord RecordOf(std::string real_name, std::string lord_name, uint8_t player_number,
                              uint8_t visits) {
  VisitorRecord record;
  record.RealName = std::move(real_name);
  record.LordName = std::move(lord_name);
  record.PlayerNumber = player_number;
  record.VisitsToday = visits;
  return record;
}

}  // namespace kw
