#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace kw::fuzz {

namespace {

std::string BaseDirectory() {
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) return tmpdir;
  struct stat info{};
  if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return "/tmp";
}

void RemoveEntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* stream = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(stream)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(stream);
  }
  for (const std::string& name : names) {
    const std::string path = directory + name;
    if (::unlink(path.c_str()) != 0) {
      RemoveEntriesOf(path + "/");
      ::rmdir(path.c_str());
    }
  }
}

// The scratch directory's owner: made once, removed at exit.
class Scratch {
 public:
  Scratch() {
    std::string pattern = BaseDirectory() + "/kelwick-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror(pattern.c_str());
      std::abort();
    }
    path_ = pattern + "/";
  }
  ~Scratch() {
    RemoveEntriesOf(path_);
    ::rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void Broken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}

CalendarTime FuzzClock::Now() {
  // 2000-01-01 was a Saturday.
  std::time_t seconds = 946728000 + static_cast<std::time_t>(now_ms_ / 1000);
  tm fields{};
  ::gmtime_r(&seconds, &fields);
  return CalendarFromTm(fields, static_cast<int>(now_ms_ % 1000 / 10));
}

const std::string& ScratchDirectory() {
  static const Scratch scratch;
  return scratch.path();
}

void ClearScratchDirectory() { RemoveEntriesOf(ScratchDirectory()); }

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::string path = ScratchDirectory() + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  ::close(fd);
  return path;
}

}  // namespace kw::fuzz
