// A Door as DoorStart leaves it (30 minutes, started at 12:00:00, white on
// blue status line) on virtual time, with a scripted caller and a scripted
// sysop keyboard, for tests of key waits, the status line and the chat.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/end_steps.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "tests/harness/harness.h"
#include "tests/harness/run_in_process.h"

namespace kw {

enum class CallerMode { kRemote, kLocal };

inline Key Char(char c) { return Key::Character(static_cast<uint8_t>(c)); }

// Forwards to the scripted keyboard and keeps a copy of the local screen at
// the moment each key is taken.
class PicturingTerminal final : public LocalTerminal {
 public:
  PicturingTerminal(ScriptedTerminal& inner, const LocalScreen& screen)
      : inner_(inner), screen_(screen) {}
  bool Attached() const override { return inner_.Attached(); }
  void Present(const LocalScreen& screen) override { inner_.Present(screen); }
  int InputFd() const override { return inner_.InputFd(); }
  std::optional<LocalKey> PollKey(int64_t now_ms) override {
    auto key = inner_.PollKey(now_ms);
    if (key) pictures.push_back(screen_);
    return key;
  }
  void ReportToSysop(std::string_view line) override { inner_.ReportToSysop(line); }
  void Restore() override { inner_.Restore(); }

  std::vector<LocalScreen> pictures;

 private:
  ScriptedTerminal& inner_;
  const LocalScreen& screen_;
};

struct KeyOutcome {
  std::optional<Key> key;
  std::optional<int> exit_code;
};

struct InputFixture {
  explicit InputFixture(CallerMode mode = CallerMode::kRemote, int style = 0)
      : terminal(clock, TerminalMode::kAttached), picturing(terminal, screen) {
    services.clock = &clock;
    services.random = &random;
    services.terminal = &picturing;
    services.current_dir = directory.path();
    services.open_connection = [this](const CallerLine&) {
      auto connection = std::make_unique<ScriptedConnection>(clock);
      caller = connection.get();
      return connection;
    };
    door = std::make_unique<Door>(services, screen);
    DoorInfo& info = door->info();
    info.LocalMode = mode == CallerMode::kLocal;
    if (mode == CallerMode::kRemote) door->OpenConnection();
    info.StartTime = {12, 0, 0};
    info.StartMinutes = 30;
    info.MinMinutes = 1;
    info.InactivityLimit = 4;
    info.StatusStyle = static_cast<uint8_t>(style);
    info.StatusFore = 15;
    info.StatusBack = 1;
    info.CallerName = "Jo Caller";
    info.Location = "Oslo";
    info.Email = "jo@example.org";
    info.Alias = "JC";
    info.SecurityLevel = 50;
    info.Node = 3;
    info.PortBaud = 38400;
    info.ProgramName = "Kelwick's House v4.30";
    info.ProgramVersion = " v4.30";
    info.AuthorName = "Ann Author";
    info.DoorSysopName = "Sam Sysop";
  }

  DoorInfo& info() { return door->info(); }

  // DoorReadKey, or the exit code of the run it ended.
  KeyOutcome ReadKey() {
    try {
      return {door->DoorReadKey(), std::nullopt};
    } catch (const ProgramEnd& end) {
      return {std::nullopt, end.exit_code};
    }
  }

  // Everything the caller received so far.
  std::string Sent() {
    door->FlushOutput();
    return caller ? caller->Output() : std::string();
  }

  // Seconds of virtual time since the start.
  double Seconds() { return static_cast<double>(clock.MonotonicMs()) / 1000.0; }

  TemporaryDirectory directory;
  VirtualClock clock;
  ScriptedRandom random;
  ScriptedTerminal terminal;
  LocalScreen screen;
  PicturingTerminal picturing;
  Services services;
  ScriptedConnection* caller = nullptr;
  std::unique_ptr<Door> door;
};

// Row text of a screen with trailing blanks cut, for readable expectations.
inline std::string Trimmed(const LocalScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace kw
