// The real kelwick offering its console: a visit with its caller on pipes
// listens for node 1 in the module directory, greets a console with its
// summary and screen, takes its keys, and leaves no socket behind when it
// ends; one killed leaves a stale socket that refuses. Real time, each wait
// bounded by a few seconds: the program is a process of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/child_process.h"
#include "tests/visit/visit_world.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr milliseconds kLimit{10000};

class Node {
 public:
  Node() : world({PlayerSpec{"`%Sir Test", "Test Caller", nullptr}}) {
    world.WriteConfig(5);
    world.WriteHandOff(1, 0, 60);
    program_ = world.module_dir() + "kelwick";
    std::filesystem::copy_file(KELWICK_BINARY, program_);
  }
  ~Node() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_, errors_})
      if (fd >= 0) ::close(fd);
  }

  void Start() {
    // The visit need not take real seconds.
    const ChildProcess child = StartChild(
        {program_, {"/N1", "/G" + world.host_dir(), "/E437"}, world.module_dir(),
         EnvironmentWith({"LANG=C", "KELWICK_TEST_PAUSE_MS=0"})});
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
    errors_ = child.errors;
  }

  // Reads the caller's output until it holds `text`.
  bool CallerSees(const std::string& text) {
    const auto deadline = SteadyClock::now() + kLimit;
    while (output_text_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) return false;
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_text_.append(buffer, static_cast<size_t>(got));
    }
    return true;
  }
  void HangUp() {
    ::close(input_);
    input_ = -1;
  }
  int ExitCode() {
    const auto deadline = SteadyClock::now() + kLimit;
    while (SteadyClock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Keep the caller's side read, so the node never waits on it.
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 10) > 0) {
        char buffer[4096];
        if (::read(output_, buffer, sizeof buffer) <= 0) ::usleep(10000);
      }
    }
    return -1;
  }
  pid_t pid() const { return pid_; }

  VisitWorld world;

 private:
  std::string program_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int input_ = -1, output_ = -1;
  int errors_ = -1;  // kept open, so the node's messages never meet a closed pipe
  std::string output_text_;
};

// Reads messages from a console's socket until `done` says so.
template <typename Done>
bool ReadUntil(int fd, MessageReader& reader, std::vector<Message>& messages, Done done) {
  const auto deadline = SteadyClock::now() + kLimit;
  while (!done(messages)) {
    if (auto message = reader.Next()) {
      messages.push_back(std::move(*message));
      continue;
    }
    if (reader.Failed()) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[8192];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    reader.Feed(std::string_view(buffer, static_cast<size_t>(got)));
  }
  return true;
}

bool SendAll(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

TEST(NodeProcess, AVisitOffersItsConsoleAndTakesItAwayWhenItEnds) {
  Node node;
  node.Start();
  ASSERT_TRUE(node.CallerSees("MORE"));
  const auto found = FindSockets(node.world.module_dir(), HostTag());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].node, 1);
  struct stat st {};
  ASSERT_EQ(::lstat(found[0].path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::string error;
  bool refused = false;
  auto socket = Connect(found[0].path, error, refused);
  ASSERT_TRUE(socket) << error;
  MessageReader reader;
  std::vector<Message> messages;
  ASSERT_TRUE(ReadUntil(socket->get(), reader, messages, [](auto& m) { return !m.empty(); }));
  const auto* summary = std::get_if<NodeSummary>(&messages[0]);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->node, 1);
  EXPECT_EQ(summary->pid, node.pid());
  EXPECT_EQ(summary->game_name, "`%Sir Test");
  EXPECT_GT(summary->minutes_left, 50);
  EXPECT_FALSE(summary->keys_taken);

  ASSERT_TRUE(SendAll(socket->get(), Encode(Attach{true})));
  ASSERT_TRUE(ReadUntil(socket->get(), reader, messages, [](auto& m) {
    return std::holds_alternative<ScreenFrame>(m.back());
  }));
  LocalScreen screen;
  screen.SetCells(std::get<ScreenFrame>(messages.back()).cells);
  EXPECT_NE(screen.Picture().find("MORE"), std::string::npos) << screen.Picture();

  // The console's Enter answers the MORE prompt as the node's own key would.
  ASSERT_TRUE(SendAll(socket->get(), Encode(KeyPress{LocalKey{'\r', 0}})));
  ASSERT_TRUE(ReadUntil(socket->get(), reader, messages, [](auto& m) {
    return std::holds_alternative<ChangesFrame>(m.back());
  }));
  ASSERT_TRUE(SendAll(socket->get(), Encode(Detach{})));

  node.HangUp();
  EXPECT_EQ(node.ExitCode(), 1);
  EXPECT_FALSE(std::filesystem::exists(found[0].path));
}

TEST(NodeProcess, SigtermWithAConsoleAttachedEndsTheRunAndRemovesTheSocket) {
  Node node;
  node.Start();
  ASSERT_TRUE(node.CallerSees("MORE"));
  const auto found = FindSockets(node.world.module_dir(), HostTag());
  ASSERT_EQ(found.size(), 1u);
  std::string error;
  bool refused = false;
  auto socket = Connect(found[0].path, error, refused);
  ASSERT_TRUE(socket) << error;
  ASSERT_TRUE(SendAll(socket->get(), Encode(Attach{true})));
  MessageReader reader;
  std::vector<Message> messages;
  ASSERT_TRUE(ReadUntil(socket->get(), reader, messages, [](auto& m) {
    return !m.empty() && std::holds_alternative<ScreenFrame>(m.back());
  }));
  ASSERT_EQ(::kill(node.pid(), SIGTERM), 0);
  EXPECT_EQ(node.ExitCode(), 1);
  EXPECT_FALSE(std::filesystem::exists(found[0].path));
  // The console was told, then hung up on.
  EXPECT_FALSE(ReadUntil(socket->get(), reader, messages, [](auto&) { return false; }));
  bool told = false;
  for (const Message& message : messages)
    if (const auto* notice = std::get_if<Notice>(&message)) told |= notice->text == "The node's run is over.";
  EXPECT_TRUE(told);
}

TEST(NodeProcess, AKilledNodesSocketRefusesAndIsRemovedAsStale) {
  Node node;
  node.Start();
  ASSERT_TRUE(node.CallerSees("MORE"));
  ASSERT_EQ(::kill(node.pid(), SIGKILL), 0);
  EXPECT_EQ(node.ExitCode(), 128 + SIGKILL);
  const auto found = FindSockets(node.world.module_dir(), HostTag());
  ASSERT_EQ(found.size(), 1u);
  std::string error;
  bool refused = false;
  EXPECT_FALSE(Connect(found[0].path, error, refused));
  EXPECT_TRUE(refused);
  RemoveStale(found[0]);
  EXPECT_TRUE(FindSockets(node.world.module_dir(), HostTag()).empty());
}

}  // namespace
}  // namespace kw::watch
