// The lock trace: a test setting that records, one line per event, what the
// lock layer and the writes made under a lock did, so a soak test can check
// that no node ever wrote without its lock and can replay the writes.
//
// Each line is "<pid> <CLOCK_MONOTONIC ns> <event> <fields...>", written with
// one write(2) to a file opened with O_APPEND, so the lines of many processes
// never interleave and their order in the file is the order of the events.
// A trace that is off holds no file and costs its callers one branch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

class LockTrace {
 public:
  // Appends to `file` (created 0666 when missing); off when it cannot be opened.
  explicit LockTrace(const std::string& file);
  LockTrace(const LockTrace&) = delete;
  LockTrace& operator=(const LockTrace&) = delete;
  ~LockTrace();

  bool on() const { return fd_ >= 0; }

  void Take(std::string_view lock_path) { Event("take", lock_path); }
  void Release(std::string_view lock_path) { Event("release", lock_path); }
  void Takeover(std::string_view lock_path) { Event("takeover", lock_path); }
  void Lost(std::string_view lock_path, std::string_view data_file);
  void Write(std::string_view data_file, int64_t offset, std::string_view bytes);
  void Replace(std::string_view data_file, std::string_view bytes);
  void Append(std::string_view data_file, std::string_view bytes);

 private:
  // `tail` holds the fields after the path, each with its leading blank.
  void Event(std::string_view event, std::string_view path, std::string_view tail = {});
  std::string Absolute(std::string_view path) const;

  int fd_ = -1;
  std::string current_dir_;
};

// Bytes as the trace writes them: two lower-case hex digits each.
std::string TraceHex(std::string_view bytes);

// The trace the environment asks for: KELWICK_TRACE naming a file. Null when
// the variable is not set (or the file cannot be opened).
std::unique_ptr<LockTrace> LockTraceFromEnvironment();

}  // namespace kw
