#include "platform/temporary_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/descriptor.h"
#include "platform/files.h"

namespace kw {

namespace {

constexpr std::string_view kSuffix = ".tmp";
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

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string TemporaryNameFor(const std::string& target, pid_t pid, uint32_t number) {
  return DirectoryOf(target) + "." + FileNameOf(target) + "." + std::to_string(pid) + "." +
         std::to_string(number % 1000000) + std::string(kSuffix);
}

namespace {

constexpr std::string_view kAsideSuffix = ".old";
constexpr std::string_view kClaimSuffix = ".take";

}  // namespace

std::string LockAsideNameFor(const std::string& lock_path, pid_t pid) {
  return lock_path + "." + std::to_string(pid) + std::string(kAsideSuffix);
}

std::string TakeOverClaimNameFor(const std::string& lock_path) {
  return DirectoryOf(lock_path) + "." + FileNameOf(lock_path) + std::string(kClaimSuffix);
}

std::optional<pid_t> WriterOfTemporary(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - kSuffix.size());
  if (!CutLastNumber(name, kMostNumberDigits)) return std::nullopt;
  std::optional<uint64_t> pid = CutLastNumber(name, kMostPidDigits);
  if (!pid || *pid == 0 || *pid > INT_MAX || name.empty()) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

namespace {

std::optional<pid_t> MoverOfLockAside(std::string_view name) {
  if (!name.ends_with(kAsideSuffix)) return std::nullopt;
  name.remove_suffix(kAsideSuffix.size());
  std::optional<uint64_t> pid = CutLastNumber(name, kMostPidDigits);
  if (!pid || *pid == 0 || *pid > INT_MAX || name.empty()) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool IsTakeOverClaim(std::string_view name) {
  return name.size() > kClaimSuffix.size() + 1 && name.front() == '.' && name.ends_with(kClaimSuffix);
}

}  // namespace

int RemoveLeftoverTemporaries(const std::string& directory, int64_t now_realtime_ms,
                              int64_t stale_ms) {
  DirectoryStream dir(directory);
  if (!dir.is_open()) return 0;
  int removed = 0;
  while (const char* entry = dir.Next()) {
    // The lock layer's leftovers too: a lock moved aside to be checked and
    // deleted, and the claim of a take-over, when their maker was killed in
    // that moment.
    std::optional<pid_t> writer = WriterOfTemporary(entry);
    if (!writer) writer = MoverOfLockAside(entry);
    const bool claim = !writer && IsTakeOverClaim(entry);
    if (!writer && !claim) continue;
    std::string path = JoinPath(directory, entry);
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A claim is a second name of an old lock file: its inode's change time
    // tells when it was made.
    const timespec& when = claim ? info.st_ctim : info.st_mtim;
    int64_t changed_ms = int64_t{when.tv_sec} * 1000 + when.tv_nsec / 1000000;
    // A live writer renames its file within moments; one that old is a
    // leftover whose process id has since been given to another process.
    if ((claim || ProcessRuns(*writer)) && now_realtime_ms - changed_ms < stale_ms) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace kw
