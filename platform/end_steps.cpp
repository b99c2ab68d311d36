#include "platform/end_steps.h"

#include <exception>

namespace kw {

int EndSteps::RunAll(int exit_code, const std::function<void(const std::string&)>& report_error) {
  if (ran_) return exit_code;
  ran_ = true;
  running_ = true;
  for (auto& entry : steps_) {
    try {
      if (entry.step() == EndStepResult::kStopChain) break;
    } catch (const ProgramEnd& end) {
      // An exit asked for inside an end step ends that step only.
      (void)end;
    } catch (const std::exception& error) {
      if (report_error) report_error(error.what());
      exit_code = 2;
    }
  }
  running_ = false;
  return exit_code;
}

}  // namespace kw
