/*
 * Turns lock and write events into text lines and appends them to one descriptor, opened by the
 * constructor and closed by the destructor. Each recording method goes through Event, which puts
 * the process id, the time and the absolute path ahead of the event's own fields.
 * LockTraceFromEnvironment returns null rather than a trace that is off, so its callers need only
 * test the pointer.
 */
#include "platform/lock_trace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace kw {

namespace {

int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

std::string TraceHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Where char is signed, byte 0xE9 is -23 and its shift would index before kDigits; unsigned it
    // gives 14 and 9, "e9".
    auto byte = static_cast<unsigned char>(c);
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

LockTrace::LockTrace(const std::string& file)
    : fd_(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
  char cwd[PATH_MAX];
  // Read once: a later chdir does not change how relative paths are completed, and if getcwd fails
  // they are written as given.
  if (::getcwd(cwd, sizeof cwd)) current_dir_ = std::string(cwd) + "/";
}

LockTrace::~LockTrace() {
  if (fd_ >= 0) ::close(fd_);
}

std::string LockTrace::Absolute(std::string_view path) const {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return current_dir_ + std::string(path);
}

void LockTrace::Event(std::string_view event, std::string_view path, std::string_view tail) {
  if (fd_ < 0) return;
  std::string line = std::to_string(::getpid()) + " " + std::to_string(MonotonicNs()) + " ";
  ((((line += event) += " ") += Absolute(path)) += tail) += "\n";
  // One write, so the line lands whole; a trace that cannot be written
  // must not end the run it only watches.
  [[maybe_unused]] ssize_t ignored = ::write(fd_, line.data(), line.size());
}

void LockTrace::Lost(std::string_view lock_path, std::string_view data_file) {
  Event("lost", lock_path, " " + Absolute(data_file));
}

// Offset 128 with bytes "A\n" gives the tail " 128 410a"; hex keeps a newline in the data from
// splitting the line.
void LockTrace::Write(std::string_view data_file, int64_t offset, std::string_view bytes) {
  Event("write", data_file, " " + std::to_string(offset) + " " + TraceHex(bytes));
}

void LockTrace::Replace(std::string_view data_file, std::string_view bytes) {
  Event("replace", data_file, " " + TraceHex(bytes));
}

void LockTrace::Append(std::string_view data_file, std::string_view bytes) {
  Event("append", data_file, " " + TraceHex(bytes));
}

std::unique_ptr<LockTrace> LockTraceFromEnvironment() {
  const char* file = std::getenv("KELWICK_TRACE");
  // An empty value counts as not set.
  if (!file || !*file) return nullptr;
  auto trace = std::make_unique<LockTrace>(file);
  if (!trace->on()) return nullptr;
  return trace;
}

}  // namespace kw
