// --help and --version of both programs: what they print, and that they
// answer before anything of the program starts (no terminal, no file), as a
// package test or a script needs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/start.h"
#include "editor/editor.h"
#include "tests/harness/pty_program.h"
#include "visit/version.h"
#include "platform/information.h"
#include "program/entry.h"
#include "sysop/commands.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;
  std::string output, errors;
};

// Runs `program` in `directory` with standard input from /dev/null and its
// output and errors into files (so neither can fill a pipe), with a lock
// trace asked for: a program that started its services would write it.
Finished RunWithoutTerminal(const std::string& program, const std::vector<std::string>& args,
                            const fs::path& directory, const char* output_to = nullptr) {
  const fs::path out = directory.parent_path() / "out", err = directory.parent_path() / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("KELWICK_TRACE", (directory / "trace").c_str(), 1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int to = ::open(output_to ? output_to : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(to, 1);
    ::dup2(errors, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Finished finished;
  finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  if (!output_to) finished.output = slurp(out);
  finished.errors = slurp(err);
  return finished;
}

class Information : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kelwick-information-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(run_dir());
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path run_dir() const { return root_ / "run"; }
  bool RunDirectoryEmpty() const { return fs::is_empty(run_dir()); }

  fs::path root_;
};

std::string VersionNumber() {
  std::string text = kVersionText;
  return text.substr(text.find('v') + 1);
}

struct WordCase {
  const char* program;
  const char* word;
  std::string expected;  // the whole output
};

TEST_F(Information, EachWordPrintsItsTextAndTouchesNothing) {
  const std::vector<WordCase> cases = {
      {KELWICK_BINARY, "--help", LinuxUsage()},
      {KELWICK_BINARY, "-h", LinuxUsage()},
      {KELWICK_BINARY, "--version", VersionLine()},
      {KELWICK_BINARY, "-V", VersionLine()},
      {KELWEDIT_BINARY, "--help", EditorUsage()},
      {KELWEDIT_BINARY, "-h", EditorUsage()},
      {KELWEDIT_BINARY, "--version", EditorVersionLine()},
      {KELWEDIT_BINARY, "-V", EditorVersionLine()},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.word);
    // Words after it change nothing: the first word alone decides.
    const Finished run = RunWithoutTerminal(c.program, {c.word, "INSTALL"}, run_dir());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, c.expected);
    EXPECT_EQ(run.errors, "");
    // No lock trace, no KELWEDIT.CFG, no settings file: nothing started.
    EXPECT_TRUE(RunDirectoryEmpty());
  }
}

TEST_F(Information, TheTextsArePlainAndFitAnEightyColumnTerminal) {
  for (const std::string& text : {LinuxUsage(), VersionLine(), EditorUsage(), EditorVersionLine()}) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
      for (unsigned char byte : line) EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << line;
    }
  }
}

TEST(InformationText, TheVersionLinesCarryTheModulesVersion) {
  EXPECT_EQ(VersionLine(), "kelwick (Kelwick's House) " + VersionNumber() + "\n");
  EXPECT_EQ(EditorVersionLine().rfind("kelwedit (Kelwick's House) " + VersionNumber() + ", ", 0), 0u)
      << EditorVersionLine();
}

// Every row of the two tables reaches --help, so a new command word or
// switch shows there without a second list to keep.
TEST(InformationText, KelwickUsageListsEveryCommandAndSwitchOfTheTables) {
  const std::string usage = LinuxUsage();
  for (const SysopCommand& command : SysopCommands()) {
    SCOPED_TRACE(command.word);
    const size_t at = usage.find("\n  " + std::string(command.word) + " ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = usage.substr(at + 1, usage.find('\n', at + 1) - at - 1);
    // The phrase without the DOS screen's brackets around it.
    const std::string phrase = line.substr(line.find_first_not_of(' ', 2 + command.word.size()));
    EXPECT_NE(phrase.front(), '(') << line;
    EXPECT_NE(phrase.back(), ')') << line;
    EXPECT_EQ(phrase.find(");"), std::string::npos) << line;
    EXPECT_NE(phrase.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << line;
    EXPECT_EQ(line.find("needs a terminal") != std::string::npos,
              command.needs == SysopCommand::Needs::kTerminal)
        << line;
  }
  for (const DoorSwitch& entry : DoorSwitches()) {
    SCOPED_TRACE(entry.letter);
    const std::string name = "/" + std::string(1, entry.letter) + std::string(entry.value);
    EXPECT_NE(usage.find("\n  " + name + " "), std::string::npos);
    EXPECT_NE(usage.find(std::string(entry.help)), std::string::npos);
  }
}

// The manual page holds every command word and switch of the tables, so it
// says what the program does (a new row needs its lines in man/kelwick.1.in).
TEST(InformationText, TheManualPageHoldsEveryCommandAndSwitch) {
  std::ifstream file(std::string(KELWICK_MAN_DIR) + "/kelwick.1");
  ASSERT_TRUE(file) << KELWICK_MAN_DIR;
  std::stringstream text;
  text << file.rdbuf();
  const std::string page = text.str();
  auto page_names = [&page](const std::string& roff) {
    return page.find("\n" + roff + "\n") != std::string::npos ||
           page.find("\n" + roff + " ") != std::string::npos;
  };
  for (const SysopCommand& command : SysopCommands())
    EXPECT_TRUE(page_names(".B " + std::string(command.word))) << command.word;
  for (const DoorSwitch& entry : DoorSwitches()) {
    const std::string letter(1, entry.letter);
    EXPECT_TRUE(page_names(".B /" + letter) || page_names(".BI /" + letter)) << letter;
  }
  for (const char* key : {"F1", "F2", "F4", "F5", "F7", "F8", "F10", "Ctrl\\-X", "Ctrl\\-W", "Ctrl\\-Y"})
    EXPECT_NE(page.find(key), std::string::npos) << key;
}

TEST_F(Information, AnOutputThatCannotBeWrittenEndsWithTwo) {
  for (const char* program : {KELWICK_BINARY, KELWEDIT_BINARY}) {
    SCOPED_TRACE(program);
    const Finished run = RunWithoutTerminal(program, {"--help"}, run_dir(), "/dev/full");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.errors.find("cannot write to standard output"), std::string::npos) << run.errors;
  }
}

// On a terminal the text arrives as on a pipe: nothing of the local screen
// (no clear, no hidden cursor, no alternate screen) comes before or after it.
TEST_F(Information, OnATerminalThePlainTextAlone) {
  PtyProgram program({KELWICK_BINARY, {"--version"}, run_dir().string()});
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.output().find("\x1b[?1049"), std::string::npos) << program.output();
  EXPECT_EQ(program.Row(1), VersionLine().substr(0, VersionLine().size() - 1));
  EXPECT_EQ(program.Row(2), "");
  EXPECT_TRUE(RunDirectoryEmpty());
}

// Words that only look like the options stay the program's own.
TEST(InformationWord, OnlyTheExactFirstWord) {
  struct Case {
    std::vector<const char*> argv;
    InformationWord expected;
  };
  const std::vector<Case> cases = {
      {{"kelwick"}, InformationWord::kNone},
      {{"kelwick", "--help"}, InformationWord::kHelp},
      {{"kelwick", "-h"}, InformationWord::kHelp},
      {{"kelwick", "--version"}, InformationWord::kVersion},
      {{"kelwick", "-V"}, InformationWord::kVersion},
      {{"kelwick", "-H3"}, InformationWord::kNone},  // the door's socket switch
      {{"kelwick", "-H"}, InformationWord::kNone},
      {{"kelwick", "-v"}, InformationWord::kNone},
      {{"kelwick", "/?"}, InformationWord::kNone},  // the door's own list
      {{"kelwick", "--HELP"}, InformationWord::kNone},
      {{"kelwick", "/N1", "--help"}, InformationWord::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv.back() : "(none)");
    EXPECT_EQ(InformationWordOf(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
  }
}

}  // namespace
}  // namespace kw
