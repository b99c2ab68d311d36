#include "platform/system.h"

#include <unistd.h>

#include <climits>

namespace kw {

std::string ExecutablePath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}

int RunSystemProgram(int argc, char** argv, const std::function<int(Services&)>& entry) {
  SystemClock clock;
  StandardRandom random;
  Services services;
  services.clock = &clock;
  services.random = &random;
  services.program_path = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) services.args.emplace_back(argv[i]);
  char cwd[PATH_MAX];
  services.current_dir = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : "./";
  return entry(services);
}

}  // namespace kw
