// The lock layer's clocks for tests of ages across machines: this node's
// clock set apart from the file system's, and the file system's clock moved
// on by a given time (as if that long had passed since the files were
// made): virtual time for the file server. Counts the file system's time
// read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/lock.h"

namespace kw {

struct SkewedClocks : LockClocks {
  int64_t node_offset_ms = 0;
  int64_t file_system_later_ms = 0;
  bool probe_possible = true;
  int probes = 0;

  int64_t NodeMs() override { return LockClocks::NodeMs() + node_offset_ms; }
  std::optional<int64_t> FileSystemMs(const std::string& directory) override {
    ++probes;
    if (!probe_possible) return std::nullopt;
    std::optional<int64_t> now = LockClocks::FileSystemMs(directory);
    if (now) *now += file_system_later_ms;
    return now;
  }
};

}  // namespace kw
