// The demo world as a sysop tries the commands on it, with the real
// programs and no terminal: it holds what INSTALL needs, INSTALL from its
// options hooks the module in, and CHECK then finds it healthy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sysop/board.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

TEST(DemoWorld, TakesAScriptedInstallAndIsThenHealthy) {
  TemporaryDirectory root;
  const std::string game = root.path() + "demo/", module = root.path() + "kelwick/";
  const Finished made =
      RunProcess(KELWICK_DEMO_WORLD, {game, module}, root.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  fs::copy_file(KELWICK_BINARY, module + "kelwick");

  // Written as a module without its entry in the game's list: CHECK says so.
  const Finished before = RunProcess(module + "kelwick", {"CHECK"}, module);
  EXPECT_EQ(before.exit_code, 2);
  EXPECT_TRUE(Contains(before.out, "error   " + game + "3RDPARTY.DAT: ")) << before.out;

  const Finished install = RunProcess(
      module + "kelwick",
      {"INSTALL", "--game", "../demo", "--module", ".", "--sysop", "Demo Sysop", "--sysop-name",
       "Demo Knight", "--board", "The Demo Board", "--visits", "5"},
      module);
  EXPECT_EQ(install.exit_code, 0) << install.err;
  EXPECT_EQ(install.err, "");
  EXPECT_TRUE(
      Contains(install.out, "KELWICK INSTALL SUCCESS: Kelwick's House IGM Install Completed\n"));

  const Finished check = RunProcess(module + "kelwick", {"CHECK"}, module);
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_FALSE(Contains(check.out, "\nwarning")) << check.out;
  EXPECT_TRUE(Contains(check.out, "ok      " + game + "3RDPARTY.DAT: one entry starts this "
                                  "program: " + module + "kelwick /N* /G" +
                                  game.substr(0, game.size() - 1) + "\n"))
      << check.out;
}

}  // namespace
}  // namespace kw
