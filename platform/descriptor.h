// Handles owned by objects: an open file descriptor and an open directory
// stream, each closed when its object goes.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace kw {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// An open directory stream, closed on every way out.
class DirectoryStream {
 public:
  // "" means the current directory.
  explicit DirectoryStream(const std::string& directory)
      : dir_(::opendir(directory.empty() ? "." : directory.c_str())) {}
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  ~DirectoryStream() {
    if (dir_) ::closedir(dir_);
  }
  bool is_open() const { return dir_ != nullptr; }
  // The next entry's name; nullptr after the last.
  const char* Next() {
    dirent* entry = ::readdir(dir_);
    return entry ? entry->d_name : nullptr;
  }

 private:
  DIR* dir_;
};

}  // namespace kw
