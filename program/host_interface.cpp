// Wires the host interface into the run's end.
#include "module/hand_off.h"
#include "program/run.h"

namespace kw {

void InstallHostInterface(Run& run) {
  run.end_steps.Add("host interface", [&run] {
    HostEndStep(run.host, run.door);
    return EndStepResult::kContinue;
  });
}

}  // namespace kw
