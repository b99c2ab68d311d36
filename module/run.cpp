#include "module/run.h"

namespace kw {

Run::Run(Services& services) : services(services), door(services, screen), console(door) {}

int RunProgram(Services& services) {
  Run run(services);
  return 0;
}

}  // namespace kw
