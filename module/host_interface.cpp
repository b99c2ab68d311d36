// Wires the host interface into the run's start and end.
#include "module/host_record.h"
#include "module/run.h"

namespace kw {

void InstallHostInterface(Run& run) {
  run.door.hand_off_reader = [&run](Door& door) { ReadHandOff(run.host, door); };
  run.save_host_record = [](Run& current) { SaveHostRecord(current.host, *current.services.clock); };
  run.end_steps.Add("host interface", [&run] {
    HostEndStep(run.host, run.door);
    return EndStepResult::kContinue;
  });
}

}  // namespace kw
