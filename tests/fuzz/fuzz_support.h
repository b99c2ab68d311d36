// What every fuzz target shares: the entry point libFuzzer calls, a clock
// that only moves when the code under test sleeps, a scratch directory of
// this process for readers that take a path, and the check that turns a
// broken invariant into a crash the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kw::fuzz {

// A broken invariant: says which and where on standard error, then aborts,
// which libFuzzer (and the replay program) report as a crash.
[[noreturn]] void Broken(const char* condition, const char* file, int line);
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kw::fuzz::Broken(#condition, __FILE__, __LINE__))

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Time stands still but for sleeps and waits, which move it on at once; the
// calendar reads 2000-01-01 12:00 plus the time slept.
class FuzzClock final : public Clock {
 public:
  int64_t MonotonicMs() override { return now_ms_; }
  CalendarTime Now() override;
  void SleepMs(int64_t ms) override { now_ms_ += ms > 0 ? ms : 0; }
  void WaitForInput(std::span<const int>, int64_t timeout_ms) override { SleepMs(timeout_ms); }
  bool WaitForRoom(int, std::span<const int>, int64_t timeout_ms) override {
    SleepMs(timeout_ms);
    return true;
  }

 private:
  int64_t now_ms_ = 0;
};

// A directory of this process's own, made on first use and removed with
// everything in it when the process ends. It lies under $TMPDIR, else in
// /dev/shm when there is one (the rewrites flush every file they write, which
// costs nothing in memory), else under /tmp. Ends in '/'.
const std::string& ScratchDirectory();

// Empties the scratch directory, so no file of one input is seen by the next.
void ClearScratchDirectory();

// Writes `bytes` as the file `name` in the scratch directory (plainly, without
// the rewrites' flush); returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

}  // namespace kw::fuzz
