#include "platform/temporary_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kAsideSuffix = ".old";
constexpr std::string_view kClaimSuffix = ".take";
// Between a maker's process id and its host.
constexpr char kHostMark = '@';
// The widest a pid and the try number are written.
constexpr size_t kMostPidDigits = 10;
constexpr size_t kMostNumberDigits = 6;

// Cuts a run of 1 to `most` digits after the last '.' off `text`; its value.
std::optional<uint64_t> CutLastNumber(std::string_view& text, size_t most) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view digits = text.substr(dot + 1);
  if (digits.empty() || digits.size() > most) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  text = text.substr(0, dot);
  return value;
}

// Cuts the maker ("<pid>@<host>" or a bare "<pid>") after the last '.' off
// `text`, which must leave a name before it. A host may hold dots; the
// file's own name holds no '@'.
std::optional<FileMaker> CutMaker(std::string_view& text) {
  FileMaker maker;
  size_t mark = text.rfind(kHostMark);
  if (mark != std::string_view::npos) {
    maker.host = std::string(text.substr(mark + 1));
    if (maker.host.empty()) return std::nullopt;
    text = text.substr(0, mark);
  }
  std::optional<uint64_t> pid = CutLastNumber(text, kMostPidDigits);
  if (!pid || *pid == 0 || *pid > INT_MAX || text.empty()) return std::nullopt;
  maker.pid = static_cast<pid_t>(*pid);
  return maker;
}

std::string MakerText(const FileMaker& maker) {
  std::string text = std::to_string(maker.pid);
  if (!maker.host.empty()) text += kHostMark + maker.host;
  return text;
}

}  // namespace

std::string HostTag() {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string tag;
  for (const char* c = host; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    tag += u <= ' ' || u == 0x7f || u == '/' || u == kHostMark ? '_' : *c;
  }
  return tag.empty() ? "_" : tag;
}

FileMaker ThisProcess() { return {::getpid(), HostTag()}; }

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool IsTakeOverClaim(std::string_view name) {
  return name.size() > kClaimSuffix.size() + 1 && name.front() == '.' && name.ends_with(kClaimSuffix);
}

std::string TemporaryNameFor(const std::string& target, const FileMaker& maker, uint32_t number) {
  return DirectoryOf(target) + "." + FileNameOf(target) + "." + MakerText(maker) + "." +
         std::to_string(number % 1000000) + std::string(kSuffix);
}

std::string TemporaryNameFor(const std::string& target, pid_t pid, uint32_t number) {
  return TemporaryNameFor(target, FileMaker{pid, {}}, number);
}

std::string LockAsideNameFor(const std::string& lock_path, const FileMaker& maker) {
  return lock_path + "." + MakerText(maker) + std::string(kAsideSuffix);
}

std::string TakeOverClaimNameFor(const std::string& lock_path) {
  return DirectoryOf(lock_path) + "." + FileNameOf(lock_path) + std::string(kClaimSuffix);
}

std::optional<FileMaker> MakerOfTemporary(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - kSuffix.size());
  if (!CutLastNumber(name, kMostNumberDigits)) return std::nullopt;
  return CutMaker(name);
}

std::optional<pid_t> WriterOfTemporary(std::string_view name) {
  std::optional<FileMaker> maker = MakerOfTemporary(name);
  if (!maker) return std::nullopt;
  return maker->pid;
}

std::optional<FileMaker> MakerOfLockAside(std::string_view name) {
  if (!name.ends_with(kAsideSuffix)) return std::nullopt;
  name.remove_suffix(kAsideSuffix.size());
  return CutMaker(name);
}

namespace {

// The time ages are judged by: given, or read from the clocks the first time
// one is judged, so a sweep that judges none costs no probe file.
class SweepTime {
 public:
  explicit SweepTime(int64_t given_ms) : known_(true), now_ms_(given_ms) {}
  SweepTime(LockClocks& clocks, const std::string& directory)
      : clocks_(&clocks), directory_(&directory) {}

  int64_t Ms() {
    if (!known_) {
      now_ms_ = clocks_->NowIn(*directory_);
      known_ = true;
    }
    return now_ms_;
  }

 private:
  LockClocks* clocks_ = nullptr;
  const std::string* directory_ = nullptr;
  bool known_ = false;
  int64_t now_ms_ = 0;
};

int RemoveLeftovers(const std::string& directory, SweepTime& now, int64_t stale_ms) {
  DirectoryStream dir(directory);
  if (!dir.is_open()) return 0;
  const std::string this_host = HostTag();
  int removed = 0;
  while (const char* entry = dir.Next()) {
    // The lock layer's leftovers too: a lock moved aside to be checked and
    // deleted, and the claim of a take-over, when their maker was killed in
    // that moment.
    std::optional<FileMaker> maker = MakerOfTemporary(entry);
    const bool temporary = maker.has_value();
    if (!maker) maker = MakerOfLockAside(entry);
    if (!maker && !IsTakeOverClaim(entry)) continue;
    std::string path = JoinPath(directory, entry);
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Whether this machine's maker still runs is known. Another machine's
    // process ids mean nothing here: its files, like a claim (which names no
    // maker), are judged by their age alone.
    const bool ours = maker && (maker->host.empty() || maker->host == this_host);
    if (!ours || ProcessRuns(maker->pid)) {
      // A temporary file's age is that of its writing. A lock moved aside
      // keeps the lock's modification time, old for any lock taken over, and
      // a claim is a second name of an old lock file: their change time tells
      // when they were made.
      const int64_t changed_ms = MillisecondsOf(temporary ? info.st_mtim : info.st_ctim);
      // A live maker renames or removes its file within moments; one that
      // old is a leftover, or, of this machine, its process id has since been
      // given to another process.
      if (now.Ms() - changed_ms < stale_ms) continue;
    }
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int RemoveLeftoverTemporaries(const std::string& directory, int64_t file_system_now_ms,
                              int64_t stale_ms) {
  SweepTime now(file_system_now_ms);
  return RemoveLeftovers(directory, now, stale_ms);
}

int RemoveLeftoverTemporaries(const std::string& directory, LockClocks& clocks, int64_t stale_ms) {
  SweepTime now(clocks, directory);
  return RemoveLeftovers(directory, now, stale_ms);
}

}  // namespace kw
