// Runs KELWICK's entry (kw::RunProgramOn) in-process on the harness fakes:
// virtual time, a scripted local terminal and, once the door opens it, a
// scripted caller connection that records every write.
//
//   ProgramUnderTest program({"/M"});
//   program.terminal.AddKey('x');
//   program.prepare = [](Run& run) { run.module_entry = ...; };
//   int code = program.Start();
//   program.screen().RowText(2), program.writes(), program.screens_at_keys(),
//   program.screens_presented()
//
// TemporaryDirectory makes a fresh directory for a test's files when it is
// first asked for, and removes it with everything in it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/run.h"
#include "tests/harness/harness.h"

namespace kw {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  // Ends in '/'.
  const std::string& path() const;
  // Writes a file below the directory and returns its full path.
  std::string Write(const std::string& name, const std::string& contents) const;

 private:
  mutable std::string path_;  // empty until made
};

class ProgramUnderTest {
 public:
  // Runs in `run_dir` (current and program directory, ending in '/'); when
  // empty, in `directory`, which is otherwise not made unless asked for.
  explicit ProgramUnderTest(std::vector<std::string> args,
                            TerminalMode mode = TerminalMode::kAttached,
                            const std::string& run_dir = "");
  ~ProgramUnderTest();

  // Runs the program once; returns its exit code.
  int Start();

  // Fakes, scriptable before Start.
  VirtualClock clock;
  ScriptedTerminal terminal;
  ScriptedRandom random;
  TemporaryDirectory directory;  // current directory and program directory by default
  // Called on the Run before it starts (set hooks here).
  std::function<void(Run&)> prepare;
  // Called on the caller's connection when the door opens it (script input).
  std::function<void(ScriptedConnection&)> script_caller;
  // Keep a copy of every screen shown (screens_at_keys, screens_presented);
  // benchmarks turn it off so the copies do not count as the program's work.
  bool record_screens = true;

  Run& run() { return *run_; }
  LocalScreen& screen() { return run_->screen; }
  // The caller's connection, or nullptr when the door never opened one.
  ScriptedConnection* caller() { return caller_; }
  // Every write the caller's connection received (none without a caller).
  std::vector<std::string> writes() const;
  // The local screen as the terminal last showed it when each local key was
  // taken (the page a wait stood on).
  const std::vector<LocalScreen>& screens_at_keys() const { return screens_at_keys_; }
  // Every screen the terminal was given to show, in order (one a flush).
  const std::vector<LocalScreen>& screens_presented() const { return screens_presented_; }

 private:
  class KeyPictureTerminal;
  std::unique_ptr<KeyPictureTerminal> recording_;
  Services services_;
  std::unique_ptr<Run> run_;
  ScriptedConnection* caller_ = nullptr;
  std::vector<LocalScreen> screens_at_keys_;
  std::vector<LocalScreen> screens_presented_;
};

}  // namespace kw
