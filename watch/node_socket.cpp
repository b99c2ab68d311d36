#include "watch/node_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace kw::watch {
namespace {

constexpr std::string_view kPrefix = "kelwick-node";
constexpr std::string_view kSuffix = ".sock";
constexpr std::string_view kPointerSuffix = ".where";
constexpr int kBacklog = 8;
// A pointer file holds one path; anything longer is not one of ours.
constexpr size_t kLongestPointer = 4096;

std::string Reason(int error) { return std::strerror(error); }

std::string Hex(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

std::string WithSlash(std::string directory) {
  if (directory.empty()) return "./";
  if (directory.back() != '/') directory.push_back('/');
  return directory;
}

bool FitsAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un::sun_path); }

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// A path a socket call can take for `name` in the directory open as
// `dir_fd`, whose path is `directory`: the path itself when it fits, or
// through the descriptor's entry in /proc when it does not.
std::string ReachablePath(const std::string& directory, int dir_fd, const std::string& name) {
  const std::string direct = directory + name;
  if (FitsAddress(direct)) return direct;
  return "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
}

Descriptor OpenDirectory(const std::string& directory) {
  return Descriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// What is at `path` now: nobody listens (connection refused, or nothing
// there), somebody does, or it cannot be told.
enum class Liveness { kGone, kLive, kUnknown };
Liveness Probe(const std::string& path) {
  std::string error;
  bool refused = false;
  if (Connect(path, error, refused)) return Liveness::kLive;
  return refused ? Liveness::kGone : Liveness::kUnknown;
}

// The pointer file's path, read with no link followed and bounded in size.
std::optional<std::string> ReadPointer(int dir_fd, const std::string& name) {
  Descriptor file(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) return std::nullopt;
  std::string text(kLongestPointer + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(file.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.size() > kLongestPointer || text.front() != '/' ||
      text.find('\0') != std::string::npos || text.find('\n') != std::string::npos)
    return std::nullopt;
  return text;
}

// Removes `path` when it is a socket (never anything else a pointer file or
// a directory entry could name).
void UnlinkSocket(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
}

// The short directory of this user's runtime files: $XDG_RUNTIME_DIR, or
// /tmp/kelwick-<uid>/ made 0700. Either must be a real directory of ours
// that nobody else may write; "" when there is none.
// A real directory (no link) of this user that nobody else may write to,
// or (`private_only`) even read.
bool OurDirectory(const std::string& dir, bool private_only) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  return private_only ? (st.st_mode & 0077) == 0 : (st.st_mode & 0022) == 0;
}

std::string RuntimeDirectory(std::string& error) {
  const uid_t uid = ::geteuid();
  auto ours = OurDirectory;
  if (const char* xdg = ::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    const std::string dir = WithSlash(xdg);
    if (dir.size() < 64 && ours(dir, false)) return dir;
  }
  const std::string dir = "/tmp/kelwick-" + std::to_string(uid) + "/";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + dir + ": " + Reason(errno);
    return "";
  }
  if (!ours(dir, true)) {
    error = dir + " is not a private directory of this user";
    return "";
  }
  return dir;
}

// Binds `fd` at `path` with the socket's file made with `mode` and no
// wider: the socket's own mode is set before bind and the umask masks the
// rest while bind makes the file.
bool BindPrivately(int fd, const std::string& path, mode_t mode, int& error) {
  if (!FitsAddress(path)) {
    error = ENAMETOOLONG;
    return false;
  }
  if (::fchmod(fd, mode) != 0) {
    error = errno;
    return false;
  }
  const sockaddr_un address = AddressOf(path);
  const mode_t old_mask = ::umask(static_cast<mode_t>(~mode & 0777));
  const int result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  error = errno;
  ::umask(old_mask);
  return result == 0;
}

// What Publish did: the socket is listening under its name, bind failed
// (`bind_error` says why: the caller may try elsewhere), or a later step
// failed (`error` says which).
enum class Published { kListening, kBindFailed, kFailed };
constexpr gid_t kNoGroup = static_cast<gid_t>(-1);

// The name a socket is bound under before it listens: hidden, so no search
// for node sockets finds it.
std::string TemporaryNameOf(const std::string& name, pid_t pid) {
  return "." + name + "." + std::to_string(pid) + ".new";
}

// Removes what a node killed between its bind and its rename left beside
// `name`: the temporary names of processes that no longer run (the name
// holds this machine's host, so their process ids are this machine's).
void RemoveLeftoverTemporaries(const std::string& directory, int dir_fd, const std::string& name) {
  const std::string prefix = "." + name + ".";
  std::vector<std::string> leftovers;
  {
    DirectoryStream entries(directory);
    if (!entries.is_open()) return;
    while (const char* entry = entries.Next()) {
      std::string_view left(entry);
      if (!left.starts_with(prefix) || !left.ends_with(".new")) continue;
      left.remove_prefix(prefix.size());
      left.remove_suffix(4);
      pid_t pid = 0;
      const auto [end, failure] = std::from_chars(left.data(), left.data() + left.size(), pid);
      if (failure != std::errc() || end != left.data() + left.size() || pid <= 0) continue;
      if (!ProcessRuns(pid)) leftovers.emplace_back(entry);
    }
  }
  for (const std::string& leftover : leftovers) {
    struct stat st {};
    if (::fstatat(dir_fd, leftover.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
      ::unlinkat(dir_fd, leftover.c_str(), 0);
  }
}

// Binds `fd` under a temporary name beside `name` in the directory `dir_fd`
// (`directory` is its path, for the socket address and the messages),
// listens, gives the socket `group` unless it is kNoGroup, and only then
// renames it to `name`: the name never stands for a socket that refuses, so
// a NODES run never takes a starting node's socket for a stale one. `bound`
// is the socket file's identity.
Published Publish(int fd, const std::string& directory, int dir_fd, const std::string& name,
                  mode_t mode, gid_t group, struct stat& bound, int& bind_error,
                  std::string& error) {
  const std::string temporary = TemporaryNameOf(name, ::getpid());
  RemoveLeftoverTemporaries(directory, dir_fd, name);
  if (!BindPrivately(fd, ReachablePath(directory, dir_fd, temporary), mode, bind_error))
    return Published::kBindFailed;
  const auto fail = [&](const std::string& what) {
    error = what + directory + name + ": " + Reason(errno);
    ::unlinkat(dir_fd, temporary.c_str(), 0);
    return Published::kFailed;
  };
  if (::fstatat(dir_fd, temporary.c_str(), &bound, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::listen(fd, kBacklog) != 0)
    return fail("cannot listen on ");
  if (group != kNoGroup && ::fchownat(dir_fd, temporary.c_str(), static_cast<uid_t>(-1), group,
                                      AT_SYMLINK_NOFOLLOW) != 0)
    return fail("cannot give the directory's group to ");
  if (::renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0)
    return fail("cannot put in place ");
  return Published::kListening;
}

class SocketListener final : public Listener {
 public:
  SocketListener(Descriptor socket, Descriptor module_dir, std::string name, std::string path,
                 Descriptor socket_dir, std::string socket_name, bool pointer, struct stat bound,
                 Admit admit, gid_t group)
      : socket_(std::move(socket)),
        module_dir_(std::move(module_dir)),
        name_(std::move(name)),
        path_(std::move(path)),
        socket_dir_(std::move(socket_dir)),
        socket_name_(std::move(socket_name)),
        pointer_(pointer),
        bound_(bound),
        admit_(admit),
        group_(group),
        owner_pid_(::getpid()) {}
  ~SocketListener() override { RemoveNow(); }

  int Fd() const override { return socket_.get(); }
  const std::string& Path() const override { return path_; }

  Descriptor Accept() override {
    for (;;) {
      Descriptor peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!peer) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return Descriptor();
      }
      ucred credentials{};
      socklen_t size = sizeof credentials;
      if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
          size != sizeof credentials)
        return Descriptor();
      if (Admitted(credentials)) return peer;
      return Descriptor();  // closed at once
    }
  }

  void RemoveNow() override {
    if (removed_ || ::getpid() != owner_pid_) return;  // a forked child leaves it
    removed_ = true;
    // Only the file this listener made: a socket another node put there
    // since (after taking this one for stale) stays.
    struct stat st {};
    if (::fstatat(socket_dir_.get(), socket_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == bound_.st_dev && st.st_ino == bound_.st_ino)
      ::unlinkat(socket_dir_.get(), socket_name_.c_str(), 0);
    if (pointer_) {
      const auto target = ReadPointer(module_dir_.get(), name_ + std::string(kPointerSuffix));
      if (target && *target == path_)
        ::unlinkat(module_dir_.get(), (name_ + std::string(kPointerSuffix)).c_str(), 0);
    }
    socket_.reset();
  }

 private:
  bool Admitted(const ucred& peer) const {
    if (peer.uid == 0 || peer.uid == ::geteuid()) return true;
    return admit_ == Admit::kOwnerAndGroup && peer.gid == group_;
  }

  Descriptor socket_;
  Descriptor module_dir_;
  std::string name_;         // the socket's name in the module directory
  std::string path_;         // where the socket is
  Descriptor socket_dir_;    // the directory it is in
  std::string socket_name_;  // its name there
  bool pointer_;             // a pointer file in the module directory leads to it
  struct stat bound_;
  Admit admit_;
  gid_t group_;
  pid_t owner_pid_;
  bool removed_ = false;
};

// Clears the way for a new socket named `name`: a stale socket or pointer
// file is removed; false (with the reason) when a live one is there or what
// is there is no socket of ours.
bool ClearStale(const std::string& directory, int dir_fd, const std::string& name,
                std::string& error) {
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = directory + name + " is there and is no socket";
      return false;
    }
    switch (Probe(ReachablePath(directory, dir_fd, name))) {
      case Liveness::kLive:
        error = directory + name + " is in use by another process of this node";
        return false;
      case Liveness::kUnknown:
        error = "cannot tell whether " + directory + name + " is in use";
        return false;
      case Liveness::kGone:
        ::unlinkat(dir_fd, name.c_str(), 0);
        break;
    }
  }
  const std::string pointer = name + std::string(kPointerSuffix);
  if (::fstatat(dir_fd, pointer.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    const auto target = ReadPointer(dir_fd, pointer);
    if (target && Probe(*target) == Liveness::kLive) {
      error = *target + " is in use by another process of this node";
      return false;
    }
    if (target) UnlinkSocket(*target);
    ::unlinkat(dir_fd, pointer.c_str(), 0);
  }
  return true;
}

// Writes the pointer file whole (a temporary file renamed into place).
bool WritePointer(int dir_fd, const std::string& name, const std::string& target,
                  std::string& error) {
  const std::string temporary = name + ".tmp" + std::to_string(::getpid());
  Descriptor file(
      ::openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) {
    error = Reason(errno);
    return false;
  }
  const std::string text = target + "\n";
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(file.get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = Reason(errno);
      ::unlinkat(dir_fd, temporary.c_str(), 0);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (::renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0) {
    error = Reason(errno);
    ::unlinkat(dir_fd, temporary.c_str(), 0);
    return false;
  }
  return true;
}

// Parses "kelwick-node<N>.<host>.sock" (and the pointer file's name when
// `pointer`); 0 when the name is not one of this host's sockets.
int NodeOfName(std::string_view name, std::string_view host, bool pointer) {
  if (pointer) {
    if (name.size() <= kPointerSuffix.size() || !name.ends_with(kPointerSuffix)) return 0;
    name.remove_suffix(kPointerSuffix.size());
  }
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  size_t digits = 0;
  int node = 0;
  while (digits < name.size() && digits < 6 && name[digits] >= '0' && name[digits] <= '9') {
    node = node * 10 + (name[digits] - '0');
    ++digits;
  }
  if (digits == 0 || name[0] == '0' || digits >= name.size() || name[digits] != '.') return 0;
  if (name.substr(digits + 1) != host) return 0;
  return node;
}

// The module directory as Listen works in it: open, with its identity, and
// the node's socket name cleared of a stale socket or pointer file.
struct ModuleDirectory {
  std::string path;  // ends in '/'
  std::string name;  // the node's socket name
  Descriptor fd;
  struct stat st {};

  bool Open(const std::string& directory, int node, std::string& error) {
    path = WithSlash(directory);
    name = SocketName(node, HostTag());
    fd = OpenDirectory(path);
    if (!fd) {
      error = "cannot open " + path + ": " + Reason(errno);
      return false;
    }
    if (::fstat(fd.get(), &st) != 0) {
      error = "cannot read " + path + ": " + Reason(errno);
      return false;
    }
    return ClearStale(path, fd.get(), name, error);
  }
};

mode_t ModeFor(Admit admit) { return admit == Admit::kOwnerAndGroup ? 0660 : 0600; }

Descriptor NewSocket(std::string& error) {
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) error = "cannot make a socket: " + Reason(errno);
  return socket;
}

// The fallback: the socket in a short runtime directory, and a pointer file
// in the module directory.
std::unique_ptr<Listener> ListenThroughPointer(ModuleDirectory module, const std::string& runtime,
                                               int node, Admit admit, Descriptor socket,
                                               std::string& error) {
  // The socket's name there holds the module directory's identity (device
  // and inode) and the node, so the nodes of two module directories never
  // meet; the pointer file holds the path, so the name stays short.
  const std::string& directory = module.path;
  const std::string& name = module.name;
  Descriptor& module_dir = module.fd;
  const struct stat& dir_stat = module.st;
  const mode_t mode = ModeFor(admit);
  int bind_error = 0;
  const std::string runtime_name = "kw" + Hex(dir_stat.st_dev) + "-" + Hex(dir_stat.st_ino) +
                                   "-" + std::to_string(node) + std::string(kSuffix);
  const std::string path = runtime + runtime_name;
  Descriptor runtime_dir = OpenDirectory(runtime);
  if (!runtime_dir) {
    error = "cannot open " + runtime + ": " + Reason(errno);
    return nullptr;
  }
  if (!ClearStale(runtime, runtime_dir.get(), runtime_name, error)) return nullptr;
  struct stat bound {};
  switch (Publish(socket.get(), runtime, runtime_dir.get(), runtime_name, mode, kNoGroup, bound,
                  bind_error, error)) {
    case Published::kListening:
      break;
    case Published::kBindFailed:
      error = "cannot make " + path + ": " + Reason(bind_error);
      return nullptr;
    case Published::kFailed:
      return nullptr;
  }
  std::string pointer_error;
  if (!WritePointer(module_dir.get(), name + std::string(kPointerSuffix), path, pointer_error)) {
    error = "cannot write " + directory + name + std::string(kPointerSuffix) + ": " + pointer_error;
    ::unlinkat(runtime_dir.get(), runtime_name.c_str(), 0);
    return nullptr;
  }
  return std::make_unique<SocketListener>(std::move(socket), std::move(module_dir), name, path,
                                          std::move(runtime_dir), runtime_name, true, bound, admit,
                                          dir_stat.st_gid);
}

}  // namespace

std::string SocketName(int node, std::string_view host) {
  return std::string(kPrefix) + std::to_string(node) + "." + std::string(host) +
         std::string(kSuffix);
}

std::unique_ptr<Listener> Listen(const std::string& module_dir_path, int node, Admit admit,
                                 std::string& error) {
  ModuleDirectory module;
  if (!module.Open(module_dir_path, node, error)) return nullptr;
  const std::string& directory = module.path;
  const std::string& name = module.name;
  Descriptor& module_dir = module.fd;
  const struct stat& dir_stat = module.st;
  const mode_t mode = ModeFor(admit);
  Descriptor socket = NewSocket(error);
  if (!socket) return nullptr;

  // In the module directory, reached through its descriptor when its path
  // is too long for a socket address.
  int bind_error = 0;
  struct stat bound {};
  const gid_t group = admit == Admit::kOwnerAndGroup ? dir_stat.st_gid : kNoGroup;
  switch (Publish(socket.get(), directory, module_dir.get(), name, mode, group, bound, bind_error,
                  error)) {
    case Published::kListening: {
      Descriptor socket_dir(::dup(module_dir.get()));
      return std::make_unique<SocketListener>(std::move(socket), std::move(module_dir), name,
                                              directory + name, std::move(socket_dir), name,
                                              false, bound, admit, dir_stat.st_gid);
    }
    case Published::kFailed:
      return nullptr;
    case Published::kBindFailed:
      break;
  }
  if (bind_error != ENAMETOOLONG && bind_error != ENOENT && bind_error != EOPNOTSUPP) {
    error = "cannot make " + directory + name + ": " + Reason(bind_error);
    return nullptr;
  }

  const std::string runtime = RuntimeDirectory(error);
  if (runtime.empty()) return nullptr;
  return ListenThroughPointer(std::move(module), runtime, node, admit, std::move(socket), error);
}

std::unique_ptr<Listener> ListenInRuntimeDirectory(const std::string& module_dir,
                                                   const std::string& runtime_dir, int node,
                                                   Admit admit, std::string& error) {
  ModuleDirectory module;
  if (!module.Open(module_dir, node, error)) return nullptr;
  const std::string runtime = WithSlash(runtime_dir);
  if (!OurDirectory(runtime, false)) {
    error = runtime + " is not a directory of this user that only it may write to";
    return nullptr;
  }
  Descriptor socket = NewSocket(error);
  if (!socket) return nullptr;
  return ListenThroughPointer(std::move(module), runtime, node, admit, std::move(socket), error);
}

std::vector<FoundSocket> FindSockets(const std::string& module_dir_path, std::string_view host) {
  const std::string directory = WithSlash(module_dir_path);
  std::vector<FoundSocket> found;
  Descriptor dir_fd = OpenDirectory(directory);
  if (!dir_fd) return found;
  DirectoryStream entries(directory);
  if (!entries.is_open()) return found;
  while (const char* entry = entries.Next()) {
    const std::string name(entry);
    if (const int node = NodeOfName(name, host, false); node > 0) {
      struct stat st {};
      if (::fstatat(dir_fd.get(), entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
        found.push_back({node, directory + name, directory + name});
    } else if (const int pointed = NodeOfName(name, host, true); pointed > 0) {
      if (const auto target = ReadPointer(dir_fd.get(), name))
        found.push_back({pointed, *target, directory + name});
    }
  }
  std::sort(found.begin(), found.end(), [](const FoundSocket& a, const FoundSocket& b) {
    return a.node != b.node ? a.node < b.node : a.entry_path < b.entry_path;
  });
  return found;
}

std::optional<Descriptor> Connect(const std::string& path, std::string& error, bool& refused) {
  refused = false;
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) {
    error = Reason(errno);
    return std::nullopt;
  }
  std::string address_path = path;
  Descriptor directory;
  if (!FitsAddress(path)) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
      error = Reason(ENAMETOOLONG);
      return std::nullopt;
    }
    directory = Descriptor(
        ::open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
      error = Reason(errno);
      refused = errno == ENOENT;
      return std::nullopt;
    }
    address_path = "/proc/self/fd/" + std::to_string(directory.get()) + path.substr(slash);
    if (!FitsAddress(address_path)) {
      error = Reason(ENAMETOOLONG);
      return std::nullopt;
    }
  }
  const sockaddr_un address = AddressOf(address_path);
  // Non-blocking, so a node whose queue of consoles is full (one that stopped
  // serving) fails at once instead of holding the sysop's command; a local
  // connection that goes through is complete when connect returns.
  const int flags = ::fcntl(socket.get(), F_GETFL);
  ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK);
  int result;
  do {
    result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    error = errno == EAGAIN ? "the node takes no more consoles now" : Reason(errno);
    refused = errno == ECONNREFUSED || errno == ENOENT;
    return std::nullopt;
  }
  ::fcntl(socket.get(), F_SETFL, flags);
  return socket;
}

void RemoveStale(const FoundSocket& found) {
  UnlinkSocket(found.path);
  if (found.entry_path != found.path) {
    struct stat st {};
    if (::lstat(found.entry_path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(found.entry_path.c_str());
  }
}

}  // namespace kw::watch
