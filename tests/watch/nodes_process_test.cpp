// `kelwick NODES` as a board's script runs it, without a terminal: its lines
// on standard output, against nodes the test plays, one of them killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/harness/child_process.h"
#include "tests/harness/run_in_process.h"
#include "tests/watch/fake_node.h"
#include "watch/node_socket.h"

namespace kw::watch {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A process that listened as node `node` and died of SIGKILL: its socket
// stays behind, nobody listening on it.
void NodeKilledWhileListening(const std::string& module_dir, int node) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string error;
    std::unique_ptr<Listener> listener = Listen(module_dir, node, Admit::kOwnerOnly, error);
    if (!listener) ::_exit(1);
    (void)!::write(ready[1], "l", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char listening = 0;
  EXPECT_EQ(::read(ready[0], &listening, 1), 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The silent node makes NODES wait out its two seconds for a hello: this
// test takes that long in real time.
TEST(NodesProcess, ListsWhoAnswersAndWhoIsSilentAndRemovesAKilledNodesSocket) {
  TemporaryDirectory module;
  const std::string program = module.path() + "kelwick";
  std::filesystem::copy_file(KELWICK_BINARY, program);
  const std::string killed_socket = module.path() + SocketName(5, HostTag());
  NodeKilledWhileListening(module.path(), 5);
  ASSERT_TRUE(Exists(killed_socket));
  FakeNode answering(module.path(), 2);
  FakeNode wedged(module.path(), 7);  // never accepts

  const ChildProcess nodes = StartChild({program, {"NODES"}, module.path(), {"LANG=C"}});
  ASSERT_TRUE(answering.Accept());
  const ChildEnd end = FinishChild(nodes);

  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.errors, "");
  const std::string since = "since ";
  ASSERT_NE(end.output.find(since), std::string::npos) << end.output;
  const size_t line_end = end.output.find('\n');
  EXPECT_EQ(end.output.substr(0, end.output.find(since)),
            "Node 2: Test Caller, playing Sir Test, 57 minutes left, in Kitchen, ");
  EXPECT_EQ(end.output.substr(line_end + 1), "Node 7: no answer within 2 seconds\n");
  EXPECT_FALSE(Exists(killed_socket));
}

TEST(NodesProcess, NoNodeRunning) {
  TemporaryDirectory module;
  const std::string program = module.path() + "kelwick";
  std::filesystem::copy_file(KELWICK_BINARY, program);
  const ChildEnd end = FinishChild(StartChild({program, {"nodes"}, module.path(), {"LANG=C"}}));
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.output, "No node is running.\n");
}

}  // namespace
}  // namespace kw::watch
