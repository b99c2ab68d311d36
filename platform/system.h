// Builds the real services (system clock, random generator, terminal,
// connection factory, program path) and runs a program entry on them, with
// the terminal restored at every way out.
#pragma once

#include <functional>

#include "platform/services.h"

namespace kw {

int RunSystemProgram(int argc, char** argv, const std::function<int(Services&)>& entry);

// The running executable's full path, from /proc/self/exe.
std::string ExecutablePath(const char* argv0);

}  // namespace kw
