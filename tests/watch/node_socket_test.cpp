#include "watch/node_socket.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/harness/harness.h"

namespace kw::watch {
namespace {

class NodeSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelwick-watch-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::unique_ptr<Listener> MustListen(const std::string& dir, int node,
                                       Admit admit = Admit::kOwnerOnly) {
    std::string error;
    auto listener = Listen(dir, node, admit, error);
    EXPECT_NE(listener, nullptr) << error;
    return listener;
  }

  // A socket left behind by a node that died: bound, never listened on.
  static void MakeStaleSocket(const std::string& path) {
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode;
  }

  static bool Reaches(const std::string& path) {
    std::string error;
    bool refused = false;
    return Connect(path, error, refused).has_value();
  }

  std::string dir_;
};

TEST_F(NodeSocketTest, SocketIsPrivateFromBindEvenUnderAnOpenUmask) {
  const mode_t old_mask = ::umask(0);
  auto listener = MustListen(dir_, 3);
  auto group = MustListen(dir_, 4, Admit::kOwnerAndGroup);
  ::umask(old_mask);
  ASSERT_TRUE(listener && group);

  EXPECT_EQ(listener->Path(), dir_ + SocketName(3, HostTag()));
  EXPECT_TRUE(S_ISSOCK(ModeOf(listener->Path())));
  EXPECT_EQ(ModeOf(listener->Path()) & 07777, 0600u);
  EXPECT_EQ(ModeOf(group->Path()) & 07777, 0660u);
  // The umask is the process's own again.
  const mode_t now = ::umask(old_mask);
  EXPECT_EQ(now, old_mask);
}

TEST_F(NodeSocketTest, AcceptsItsOwnUserAndIsGoneWhenDestroyed) {
  auto listener = MustListen(dir_, 1);
  ASSERT_TRUE(listener);
  const std::string path = listener->Path();
  EXPECT_FALSE(listener->Accept());  // nobody waits: no block, nothing

  std::string error;
  bool refused = true;
  auto console = Connect(path, error, refused);
  ASSERT_TRUE(console) << error;
  EXPECT_FALSE(refused);
  Descriptor peer = listener->Accept();
  ASSERT_TRUE(peer);
  EXPECT_TRUE(::fcntl(peer.get(), F_GETFL) & O_NONBLOCK);
  ASSERT_EQ(::write(console->get(), "k", 1), 1);
  char byte = 0;
  EXPECT_EQ(::read(peer.get(), &byte, 1), 1);

  listener.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NodeSocketTest, RemoveNowFromAnEndStepAndNotFromAForkedChild) {
  auto listener = MustListen(dir_, 2);
  ASSERT_TRUE(listener);
  const std::string path = listener->Path();
  const pid_t child = ::fork();
  if (child == 0) {
    listener->RemoveNow();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(std::filesystem::exists(path));
  listener->RemoveNow();
  EXPECT_FALSE(std::filesystem::exists(path));
  listener->RemoveNow();  // and again, as the destructor does: harmless
}

TEST_F(NodeSocketTest, ALongModuleDirectoryIsReachedThroughItsDescriptor) {
  std::string long_dir = dir_;
  while (long_dir.size() < 200) long_dir += "a-rather-long-folder-name/";
  std::filesystem::create_directories(long_dir);
  auto listener = MustListen(long_dir, 9);
  ASSERT_TRUE(listener);
  const std::string path = long_dir + SocketName(9, HostTag());
  EXPECT_EQ(listener->Path(), path);
  EXPECT_EQ(ModeOf(path) & 07777, 0600u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(path)));

  const auto found = FindSockets(long_dir, HostTag());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].node, 9);
  EXPECT_EQ(found[0].path, path);
  EXPECT_TRUE(Reaches(path));
  EXPECT_TRUE(listener->Accept());

  // A second node there sees the first live and leaves it.
  std::string error;
  EXPECT_EQ(Listen(long_dir, 9, Admit::kOwnerOnly, error), nullptr);
  EXPECT_TRUE(Reaches(path));

  listener.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NodeSocketTest, StaleIsReplacedLiveAndForeignAreLeft) {
  const std::string host = HostTag();
  // Node 1's socket is stale; node 2's is live; node 3's name holds a file.
  MakeStaleSocket(dir_ + SocketName(1, host));
  auto live = MustListen(dir_, 2);
  std::ofstream(dir_ + SocketName(3, host)) << "not a socket";

  auto replaced = MustListen(dir_, 1);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(Reaches(replaced->Path()));

  std::string error;
  EXPECT_EQ(Listen(dir_, 2, Admit::kOwnerOnly, error), nullptr);
  EXPECT_NE(error.find(SocketName(2, host)), std::string::npos) << error;
  EXPECT_TRUE(Reaches(live->Path()));
  EXPECT_TRUE(live->Accept());

  error.clear();
  EXPECT_EQ(Listen(dir_, 3, Admit::kOwnerOnly, error), nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + SocketName(3, host)));
}

// A node killed between its bind and putting its socket in place leaves the
// socket's temporary name; the next start of that node removes it when its
// process is gone, and only then.
TEST_F(NodeSocketTest, ATemporaryNameLeftByAKilledStartGoes) {
  const std::string name = SocketName(4, HostTag());
  const std::string gone = dir_ + "." + name + "." + std::to_string(GoneProcessId()) + ".new";
  const std::string running = dir_ + "." + name + "." + std::to_string(::getppid()) + ".new";
  MakeStaleSocket(gone);
  MakeStaleSocket(running);
  auto listener = MustListen(dir_, 4);
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(running));
  // Nothing but the socket and the one still in the making.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST_F(NodeSocketTest, PointerFilesLeadToTheirSocketsAndStaleOnesGo) {
  const std::string host = HostTag();
  const std::string elsewhere = dir_ + "runtime/";
  std::filesystem::create_directory(elsewhere);
  // Node 6 is reached through a pointer file to a live socket, node 7's
  // pointer leads to a dead one.
  auto six = MustListen(elsewhere, 6);
  ASSERT_TRUE(six);
  std::ofstream(dir_ + SocketName(6, host) + ".where") << six->Path() << "\n";
  MakeStaleSocket(elsewhere + "seven.sock");
  std::ofstream(dir_ + SocketName(7, host) + ".where") << elsewhere << "seven.sock\n";

  auto found = FindSockets(dir_, host);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].node, 6);
  EXPECT_EQ(found[0].path, six->Path());
  EXPECT_EQ(found[0].entry_path, dir_ + SocketName(6, host) + ".where");
  EXPECT_TRUE(Reaches(found[0].path));
  EXPECT_EQ(found[1].node, 7);

  std::string error;
  bool refused = false;
  EXPECT_FALSE(Connect(found[1].path, error, refused));
  EXPECT_TRUE(refused);
  RemoveStale(found[1]);
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "seven.sock"));
  EXPECT_FALSE(std::filesystem::exists(found[1].entry_path));

  // A node that starts where a live pointer file is leaves it; a stale
  // pointer file is cleared for the new socket.
  EXPECT_EQ(Listen(dir_, 6, Admit::kOwnerOnly, error), nullptr);
  MakeStaleSocket(elsewhere + "eight.sock");
  std::ofstream(dir_ + SocketName(8, host) + ".where") << elsewhere << "eight.sock\n";
  auto eight = MustListen(dir_, 8);
  ASSERT_TRUE(eight);
  EXPECT_FALSE(std::filesystem::exists(dir_ + SocketName(8, host) + ".where"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "eight.sock"));
}

TEST_F(NodeSocketTest, TheRuntimeDirectoryFallbackLeavesAPointerFileAndCleansUpBoth) {
  const std::string runtime = dir_ + "run/";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  const std::string pointer = dir_ + SocketName(5, HostTag()) + ".where";
  std::string error;
  auto listener = ListenInRuntimeDirectory(dir_, runtime, 5, Admit::kOwnerOnly, error);
  ASSERT_TRUE(listener) << error;
  EXPECT_EQ(listener->Path().rfind(runtime, 0), 0u) << listener->Path();
  EXPECT_EQ(ModeOf(listener->Path()) & 07777, 0600u);
  EXPECT_EQ(ModeOf(pointer) & 07777, 0600u);

  const auto found = FindSockets(dir_, HostTag());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, listener->Path());
  EXPECT_EQ(found[0].entry_path, pointer);
  EXPECT_TRUE(Reaches(found[0].path));
  EXPECT_TRUE(listener->Accept());
  // Live: a second node 5 leaves it, through Listen or the fallback.
  EXPECT_EQ(Listen(dir_, 5, Admit::kOwnerOnly, error), nullptr);
  EXPECT_EQ(ListenInRuntimeDirectory(dir_, runtime, 5, Admit::kOwnerOnly, error), nullptr);

  const std::string path = listener->Path();
  listener.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(pointer));

  // A runtime directory others may write to is refused.
  ASSERT_EQ(::chmod(runtime.c_str(), 0777), 0);
  EXPECT_EQ(ListenInRuntimeDirectory(dir_, runtime, 5, Admit::kOwnerOnly, error), nullptr);
  EXPECT_NE(error.find(runtime), std::string::npos) << error;
}

TEST_F(NodeSocketTest, FindListsThisHostsNodesInOrderAndRemoveStaleTakesOnlySockets) {
  const std::string host = HostTag();
  auto twelve = MustListen(dir_, 12);
  auto three = MustListen(dir_, 3);
  MakeStaleSocket(dir_ + SocketName(5, host));
  // None of these is one of this host's node sockets.
  MakeStaleSocket(dir_ + SocketName(4, host + "x"));
  MakeStaleSocket(dir_ + "kelwick-node07." + host + ".sock");
  MakeStaleSocket(dir_ + "kelwick-node." + host + ".sock");
  std::ofstream(dir_ + SocketName(8, host)) << "a file";
  // A pointer file that points at a file that is no socket: never removed.
  std::ofstream(dir_ + "victim") << "keep me";
  std::ofstream(dir_ + SocketName(9, host) + ".where") << dir_ << "victim\n";

  const auto found = FindSockets(dir_, host);
  std::vector<int> nodes;
  for (const auto& f : found) nodes.push_back(f.node);
  EXPECT_EQ(nodes, (std::vector<int>{3, 5, 9, 12}));

  for (const auto& f : found) {
    std::string error;
    bool refused = false;
    const bool reached = Connect(f.path, error, refused).has_value();
    EXPECT_EQ(reached, f.node == 3 || f.node == 12) << f.node;
    if (refused) RemoveStale(f);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + SocketName(5, host)));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "victim"));
  EXPECT_TRUE(std::filesystem::exists(three->Path()));
  EXPECT_TRUE(std::filesystem::exists(twelve->Path()));
  EXPECT_TRUE(std::filesystem::exists(dir_ + SocketName(4, host + "x")));
}

// Connects to `path` as "nobody" (with `gid` as its group) in a child and
// says whether the node let it stay: true when the node accepted it.
class OtherUserTest : public NodeSocketTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    nobody_ = ::getpwnam("nobody");
    if (!nobody_) GTEST_SKIP() << "no user nobody";
    NodeSocketTest::SetUp();
    ASSERT_EQ(::chmod(dir_.c_str(), 0711), 0);
  }

  // The child's connect: 0 connected, else its errno.
  int ConnectAs(const std::string& path, gid_t gid, Listener& listener, bool& accepted) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      int result = 0;
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(nobody_->pw_uid) != 0)
        ::_exit(100);
      std::string error;
      bool refused = false;
      auto fd = Connect(path, error, refused);
      result = fd ? 0 : errno;
      (void)!::write(ready[1], &result, sizeof result);
      if (fd) {
        // Waits for the node's verdict: a closed connection reads as the end.
        char byte;
        const ssize_t n = ::read(fd->get(), &byte, 1);
        ::_exit(n == 1 ? 1 : 2);
      }
      ::_exit(3);
    }
    ::close(ready[1]);
    int result = -1;
    EXPECT_EQ(::read(ready[0], &result, sizeof result), static_cast<ssize_t>(sizeof result));
    ::close(ready[0]);
    accepted = false;
    if (result == 0) {
      Descriptor peer = listener.Accept();
      accepted = static_cast<bool>(peer);
      if (peer) {
        EXPECT_EQ(::write(peer.get(), "y", 1), 1);
      }
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (result == 0) {
      EXPECT_EQ(WEXITSTATUS(status), accepted ? 1 : 2);
    }
    return result;
  }

  passwd* nobody_ = nullptr;
};

TEST_F(OtherUserTest, AnotherUserIsRefusedByTheFileModeAndByItsCredentials) {
  auto listener = MustListen(dir_, 1);
  ASSERT_TRUE(listener);
  bool accepted = true;
  EXPECT_EQ(ConnectAs(listener->Path(), nobody_->pw_gid, *listener, accepted), EACCES);

  // With the file opened wide, the peer's credentials still keep it out.
  ASSERT_EQ(::chmod(listener->Path().c_str(), 0666), 0);
  EXPECT_EQ(ConnectAs(listener->Path(), nobody_->pw_gid, *listener, accepted), 0);
  EXPECT_FALSE(accepted);
  // The node goes on accepting its own.
  EXPECT_TRUE(Reaches(listener->Path()));
  EXPECT_TRUE(listener->Accept());
}

TEST_F(OtherUserTest, TheDirectorysGroupMayAttachWhenAdmitted) {
  const gid_t group = nobody_->pw_gid;
  ASSERT_EQ(::chown(dir_.c_str(), static_cast<uid_t>(-1), group), 0);
  auto listener = MustListen(dir_, 1, Admit::kOwnerAndGroup);
  ASSERT_TRUE(listener);
  struct stat st {};
  ASSERT_EQ(::lstat(listener->Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, group);
  bool accepted = false;
  EXPECT_EQ(ConnectAs(listener->Path(), group, *listener, accepted), 0);
  EXPECT_TRUE(accepted);
  // Another group is kept out.
  const gid_t other = group == 0 ? 1 : group + 1;
  ASSERT_EQ(::chmod(listener->Path().c_str(), 0666), 0);
  EXPECT_EQ(ConnectAs(listener->Path(), other, *listener, accepted), 0);
  EXPECT_FALSE(accepted);

  auto owner_only = MustListen(dir_, 2, Admit::kOwnerOnly);
  ASSERT_EQ(::chmod(owner_only->Path().c_str(), 0666), 0);
  EXPECT_EQ(ConnectAs(owner_only->Path(), group, *owner_only, accepted), 0);
  EXPECT_FALSE(accepted);
}

}  // namespace
}  // namespace kw::watch
