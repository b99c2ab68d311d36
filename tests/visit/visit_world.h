// (Header only: the test programs glob only their *_test.cpp files.)
//
// A host directory and a module directory in temporary directories, with
// players in PLAYER.DAT, hand-off files and the module's settings, for whole
// visits run in-process (virtual time, a scripted caller) or as processes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/host_record.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "tests/harness/run_in_process.h"
#include "tests/harness/test_player.h"
#include "visitors/visitor_record.h"

namespace kw {

struct PlayerSpec {
  std::string name = kVisitorName;
  std::string real_name = kVisitorRealName;
  PlayerChange change;  // may be empty
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class VisitWorld {
 public:
  // `players` go into PLAYER.DAT in order; every record's bytes the module
  // does not name are filled with a pattern, so a test can see that they
  // come back unchanged.
  explicit VisitWorld(std::vector<PlayerSpec> players) {
    for (size_t i = 0; i < players.size(); ++i) {
      HostRecordBytes background;
      for (size_t b = 0; b < kHostRecordSize; ++b)
        background[b] = static_cast<uint8_t>(0xA5 ^ (b * 7 + i));
      const PlayerSpec& player = players[i];
      HostPlayerRecord record = TestPlayer(background, [&player](HostPlayerRecord& p) {
        p.Name = player.name;
        p.RealName = player.real_name;
        if (player.change) player.change(p);
      });
      HostRecordBytes bytes = EncodeHostRecord(record);
      player_file_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    host_.Write("PLAYER.DAT", player_file_);
  }

  const std::string& host_dir() const { return host_.path(); }
  const std::string& module_dir() const { return module_.path(); }

  // `igm_path` empty: the module directory as it is spelt.
  void WriteConfig(int max_visits_per_day, const std::string& bbs_name = "The Test Board",
                   const std::string& igm_path = "") const {
    module_.Write("KELWICK4.DAT",
                  CrLfLines({host_dir(), igm_path.empty() ? module_dir() : igm_path, "Test Sysop",
                             "Sysop Knight", bbs_name, std::to_string(max_visits_per_day)}));
  }
  // INFO.<node> for `record`; port 1 puts the caller on the connection.
  void WriteHandOff(int node, int record, int minutes = 60, int port = 1) const {
    HostPlayerRecord player = PlayerAtStart(record);
    host_.Write("INFO." + std::to_string(node),
                CrLfLines({std::to_string(record), "1", "RIP NO", "FAIRY NO", std::to_string(minutes),
                           player.RealName, "Test", "Caller", std::to_string(port), "38400",
                           "38400", "TEXT", "host line 13", "CLEAN MODE OFF"}));
  }

  const std::string& PlayerFileBytes() const { return player_file_; }
  HostPlayerRecord PlayerAtStart(int record) const { return Decode(player_file_, record); }
  std::string ReadHostFile(const std::string& name) const { return ReadBytes(host_dir() + name); }
  std::string ReadModuleFile(const std::string& name) const {
    return ReadBytes(module_dir() + name);
  }
  HostPlayerRecord PlayerOnDisk(int record) const { return Decode(ReadHostFile("PLAYER.DAT"), record); }
  std::vector<VisitorRecord> VisitorsOnDisk() const {
    return DecodeVisitorRecords(ReadModuleFile("KELWPLAY.DAT"));
  }

 private:
  static HostPlayerRecord Decode(const std::string& file, int record) {
    HostRecordBytes bytes{};
    std::copy_n(file.begin() + record * static_cast<long>(kHostRecordSize), kHostRecordSize,
                bytes.begin());
    return DecodeHostRecord(bytes);
  }
  TemporaryDirectory host_;
  TemporaryDirectory module_;
  std::string player_file_;
};

// The usual one-player world: Gareth, five visits a day, his hand-off file
// for node 1.
inline std::unique_ptr<VisitWorld> OnePlayerWorld(PlayerChange change = {}) {
  auto world = std::make_unique<VisitWorld>(
      std::vector<PlayerSpec>{{.change = std::move(change)}});
  world->WriteConfig(5);
  world->WriteHandOff(1, 0);
  return world;
}

// The visible text of bytes sent to the caller: escape sequences removed.
inline std::string VisibleText(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1B' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
      continue;
    }
    text += bytes[i];
  }
  return text;
}

// A terminal's side of the door's character-set probe: for each cursor
// position request ("ESC[6n") in the output that has no answer yet, the
// report of a cursor standing in `column` (4 for code page 437, 2 for UTF-8).
class ProbeAnswerer {
 public:
  explicit ProbeAnswerer(int column) : column_(column) {}
  std::string RepliesTo(const std::string& output) {
    std::string replies;
    for (size_t at = output.find("\x1b[6n", searched_); at != std::string::npos;
         at = output.find("\x1b[6n", searched_)) {
      replies += "\x1b[1;" + std::to_string(column_) + "R";
      searched_ = at + 4;
    }
    return replies;
  }

 private:
  int column_;
  size_t searched_ = 0;
};

// The caller's screen as a VT100-family terminal shows `bytes`: UTF-8 read
// back to code page 437 when `utf8`, and ESC[2J clearing the screen without
// moving the cursor (our own interpreter homes it, as the PC's driver does).
inline LocalScreen Vt100View(const std::string& bytes, bool utf8) {
  const std::string text = utf8 ? Utf8ToCp437().Feed(bytes) : bytes;
  constexpr std::string_view kErase = "\x1b[2J";
  LocalScreen screen;
  size_t from = 0;
  for (size_t at = text.find(kErase); at != std::string::npos; at = text.find(kErase, from)) {
    screen.Render(std::string_view(text).substr(from, at - from));
    const int column = screen.CursorColumn(), row = screen.CursorRow();
    screen.Render(kErase);
    screen.GotoXY(column, row);
    from = at + kErase.size();
  }
  screen.Render(std::string_view(text).substr(from));
  return screen;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The draws of a normal end that meets nothing on the way out, for a player
// without a horse: the meadow's roll of 1, the porch's roll of 1 and the
// gender of the child it did not bring. The porch then waits at one MORE
// prompt, answered by the key kPastThePorch.
inline std::vector<int32_t> ThenNothingOnTheWayOut(std::vector<int32_t> draws) {
  draws.insert(draws.end(), {0, 0, 0});
  return draws;
}
inline constexpr const char* kPastThePorch = "\r";

// One visit in-process for the player of hand-off `node`, the caller typing
// `keys` one at a time, each well after the wait before it has begun (a MORE
// prompt drops keys typed ahead of it).
struct VisitResult {
  int exit_code = -1;
  std::string transcript;             // what the caller saw, escape sequences removed
  std::vector<std::string> pictures;  // the caller's screen after each write
  std::vector<std::string> caller_writes;  // the caller's bytes, one entry a write
  std::vector<std::string> local_pictures;  // the local screen at each write
  size_t writes = 0;
  size_t sent_bytes = 0;
  int pauses = 0;  // sleeps on the clock
  std::vector<int32_t> random_asked;  // the n of every Random(n), in order
  size_t random_left = 0;             // scripted values never drawn
  int64_t virtual_ms = 0;
  std::vector<std::string> sysop_reports;  // what the sysop was told (an I/O error report)
};

struct VisitOptions {
  int node = 1;
  std::string keys;
  int64_t key_spacing_ms = 30000;
  std::function<void(Run&)> prepare;  // after the directories are set
  std::function<void(VirtualClock&)> set_clock;
  // What Random(n) returns, in order (each within 0..n-1 of its call), then a
  // fixed-seed generator.
  std::vector<int32_t> random;
  // Nonzero: the seed of the generator that follows the scripted values.
  uint64_t random_seed = 0;
  // The caller hangs up after the last key instead of typing on.
  bool hang_up_after_keys = false;
  bool keep_pictures = true;  // the benchmark measures the visit alone
  std::vector<std::string> switches;  // after /N and /G
  // The caller's terminal answers the character-set probe with this column
  // (2: UTF-8, 4: code page 437); unset: no answer.
  std::optional<int> probe_answer_column;
  // Scripts the sysop's keyboard (F8, F10) before the run starts.
  std::function<void(ScriptedTerminal&)> script_terminal;
};

inline VisitResult RunVisit(const VisitWorld& world, const VisitOptions& options) {
  std::vector<std::string> args{"/N" + std::to_string(options.node), "/G" + world.host_dir()};
  args.insert(args.end(), options.switches.begin(), options.switches.end());
  ProgramUnderTest program(args, TerminalMode::kDetached, world.module_dir());
  VisitResult result;
  program.record_screens = options.keep_pictures;
  if (options.set_clock) options.set_clock(program.clock);
  for (int32_t value : options.random) program.random.Add(value);
  if (options.random_seed != 0) program.random.SeedFallback(options.random_seed);
  if (options.script_terminal) options.script_terminal(program.terminal);
  program.prepare = [&](Run& run) {
    if (options.prepare) options.prepare(run);
  };
  program.script_caller = [&](ScriptedConnection& caller) {
    if (options.probe_answer_column) caller.AnswerPositionRequests(*options.probe_answer_column);
    if (options.keep_pictures)
      caller.script().on_write = [&](std::string_view) {
        result.local_pictures.push_back(program.screen().Picture());
      };
    const int64_t start = program.clock.MonotonicMs();
    for (size_t i = 0; i < options.keys.size(); ++i)
      caller.AddInput(std::string(1, options.keys[i]),
                      start + static_cast<int64_t>(i + 1) * options.key_spacing_ms);
    if (options.hang_up_after_keys)
      caller.HangUpAt(start + static_cast<int64_t>(options.keys.size() + 1) * options.key_spacing_ms);
  };
  result.exit_code = program.Start();
  result.sysop_reports = program.terminal.sysop_reports();
  result.random_asked = program.random.asked();
  result.random_left = program.random.values_left();
  if (!options.keep_pictures) {
    for (const std::string& write : program.writes()) result.sent_bytes += write.size();
    result.writes = program.writes().size();
    result.caller_writes = program.writes();
    result.pauses = program.clock.sleep_calls();
    result.virtual_ms = program.clock.MonotonicMs();
    if (result.exit_code != 0)
      for (const std::string& line : program.terminal.sysop_reports())
        std::fprintf(stderr, "sysop: %s\n", line.c_str());
    return result;
  }
  LocalScreen screen;
  std::string all;
  for (const std::string& write : program.writes()) {
    all += write;
    screen.Render(write);
    result.pictures.push_back(screen.Picture());
  }
  result.writes = program.writes().size();
  result.caller_writes = program.writes();
  result.sent_bytes = all.size();
  result.pauses = program.clock.sleep_calls();
  result.virtual_ms = program.clock.MonotonicMs();
  result.transcript = VisibleText(all);
  // VISIT_DUMP=1 shows what the caller saw and what the sysop was told.
  if (std::getenv("VISIT_DUMP")) {
    std::fprintf(stderr, "--- exit %d\n%s\n", result.exit_code, result.transcript.c_str());
    for (const std::string& line : program.terminal.sysop_reports())
      std::fprintf(stderr, "sysop: %s\n", line.c_str());
  }
  return result;
}

}  // namespace kw
