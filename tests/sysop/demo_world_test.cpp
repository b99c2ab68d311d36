// The demo world as a sysop tries the commands on it, with the real
// programs and no terminal: it holds what INSTALL needs, INSTALL from its
// options hooks the module in, and CHECK then finds it healthy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;
  std::string out, err;
};

// Runs `program` with `args` in `directory`, standard input from /dev/null,
// its two outputs kept in files beside it.
Finished RunProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& directory, const std::string& outputs) {
  const std::string out = outputs + "out", err = outputs + "err";
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out_fd < 0 || err_fd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Finished finished;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    finished.exit_code = WEXITSTATUS(status);
  finished.out = ReadBytes(out);
  finished.err = ReadBytes(err);
  return finished;
}

TEST(DemoWorld, TakesAScriptedInstallAndIsThenHealthy) {
  TemporaryDirectory root, outputs;
  const std::string game = root.path() + "demo/", module = root.path() + "kelwick/";
  const Finished made =
      RunProgram(KELWICK_DEMO_WORLD, {game, module}, root.path(), outputs.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  fs::copy_file(KELWICK_BINARY, module + "kelwick");

  // Written as a module without its entry in the game's list: CHECK says so.
  const Finished before = RunProgram(module + "kelwick", {"CHECK"}, module, outputs.path());
  EXPECT_EQ(before.exit_code, 2);
  EXPECT_TRUE(Contains(before.out, "error   " + game + "3RDPARTY.DAT: ")) << before.out;

  const Finished install = RunProgram(
      module + "kelwick",
      {"INSTALL", "--game", "../demo", "--module", ".", "--sysop", "Demo Sysop", "--sysop-name",
       "Demo Knight", "--board", "The Demo Board", "--visits", "5"},
      module, outputs.path());
  EXPECT_EQ(install.exit_code, 0) << install.err;
  EXPECT_EQ(install.err, "");
  EXPECT_TRUE(
      Contains(install.out, "KELWICK INSTALL SUCCESS: Kelwick's House IGM Install Completed\n"));

  const Finished check = RunProgram(module + "kelwick", {"CHECK"}, module, outputs.path());
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_FALSE(Contains(check.out, "\nwarning")) << check.out;
  EXPECT_TRUE(Contains(check.out, "ok      " + game + "3RDPARTY.DAT: one entry starts this "
                                  "program: " + module + "kelwick /N* /G" +
                                  game.substr(0, game.size() - 1) + "\n"))
      << check.out;
}

}  // namespace
}  // namespace kw
