// Builds the real services (system clock, random generator, terminal,
// connection factory, program path) and runs a program entry on them, with
// the terminal restored at every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/services.h"

namespace kw {

int RunSystemProgram(int argc, char** argv, const std::function<int(Services&)>& entry);

// The running executable's full path, from /proc/self/exe.
std::string ExecutablePath(const char* argv0);

// TEST-ONLY: the pause cap from KELWICK_TEST_PAUSE_MS's value (a whole number
// of milliseconds, 0 or more); -1, no cap, when unset or anything else.
int64_t TestPauseCapMs(const char* value);

}  // namespace kw
