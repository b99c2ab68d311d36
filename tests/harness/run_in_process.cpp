#include "tests/harness/run_in_process.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kw {

TemporaryDirectory::TemporaryDirectory() = default;

const std::string& TemporaryDirectory::path() const {
  if (path_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelwick-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  return path_;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::Write(const std::string& name, const std::string& contents) const {
  const std::string full = path() + name;
  std::ofstream file(full, std::ios::binary);
  file << contents;
  if (!file) throw std::runtime_error("cannot write " + full);
  return full;
}

// Forwards to the scripted terminal and keeps the screen it last showed at
// the moment each key is taken, so a test can see every page a wait stood on.
class ProgramUnderTest::KeyPictureTerminal final : public LocalTerminal {
 public:
  KeyPictureTerminal(ScriptedTerminal& inner, std::vector<LocalScreen>& at_keys,
                     std::vector<LocalScreen>& presented, const bool& record)
      : inner_(inner), screens_(at_keys), presented_(presented), record_(record) {}

  bool Attached() const override { return inner_.Attached(); }
  void Present(const LocalScreen& screen) override {
    inner_.Present(screen);
    if (!record_) return;
    last_shown_ = screen;
    presented_.push_back(screen);
  }
  int InputFd() const override { return inner_.InputFd(); }
  std::optional<LocalKey> PollKey(int64_t now_ms) override {
    std::optional<LocalKey> key = inner_.PollKey(now_ms);
    if (key && record_) screens_.push_back(last_shown_);
    return key;
  }
  int64_t PendingEscapeDeadline() const override { return inner_.PendingEscapeDeadline(); }
  void ReportToSysop(std::string_view line) override { inner_.ReportToSysop(line); }
  void PrintLine(std::string_view line) override { inner_.PrintLine(line); }
  void Restore() override { inner_.Restore(); }
  void Detach() override { inner_.Detach(); }

 private:
  ScriptedTerminal& inner_;
  std::vector<LocalScreen>& screens_;
  std::vector<LocalScreen>& presented_;
  const bool& record_;
  LocalScreen last_shown_;
};

ProgramUnderTest::ProgramUnderTest(std::vector<std::string> args, TerminalMode mode,
                                   const std::string& run_dir)
    : terminal(clock, mode),
      recording_(std::make_unique<KeyPictureTerminal>(terminal, screens_at_keys_,
                                                        screens_presented_, record_screens)) {
  services_.clock = &clock;
  services_.random = &random;
  services_.terminal = recording_.get();
  const std::string& dir = run_dir.empty() ? directory.path() : run_dir;
  services_.current_dir = dir;
  services_.program_path = dir + "kelwick";
  services_.args = std::move(args);
  services_.open_connection = [this](const CallerLine& line) -> std::unique_ptr<Connection> {
    auto connection = std::make_unique<ScriptedConnection>(
        clock, line.arrival == CallerArrival::kSocket ? LineProtocol::kTelnet : LineProtocol::kRaw);
    caller_ = connection.get();
    if (script_caller) script_caller(*connection);
    return connection;
  };
  run_ = std::make_unique<Run>(services_);
}

ProgramUnderTest::~ProgramUnderTest() = default;

int ProgramUnderTest::Start() {
  if (prepare) prepare(*run_);
  return RunProgramOn(*run_);
}

std::vector<std::string> ProgramUnderTest::writes() const {
  return caller_ ? caller_->writes() : std::vector<std::string>{};
}

}  // namespace kw
