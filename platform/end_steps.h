// The end-of-run chain: an explicit list of steps held by the run's state, run
// once, in order, however the run ends (normal end, DoorExit, a fatal file
// error, SIGTERM or SIGHUP).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kw {

// Thrown to end the run with an exit code; caught at the program's top level,
// which then runs the end steps. Deliberately not a std::exception, so that no
// catch of errors swallows it. Only the endings that cut a run short throw
// it: the door's (DoorExit: carrier lost, time up, the sysop's key; a refused
// start) and a termination signal met in a key wait. The usage screen and the
// sysop commands return the exit code they end with instead.
struct ProgramEnd {
  int exit_code = 0;
};

enum class EndStepResult { kContinue, kStopChain };

class EndSteps {
 public:
  using Step = std::function<EndStepResult()>;

  // Steps run in the order they were added.
  void Add(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }
  // Puts a step before all those added so far: the program's own exit hook is
  // registered after the units' start steps but runs ahead of their end steps.
  void AddFirst(std::string name, Step step) {
    steps_.insert(steps_.begin(), Entry{std::move(name), std::move(step)});
  }

  // Runs every step once. A step that throws (a file error, or a DoorExit
  // inside an end step) ends only that step; the chain goes on and never
  // starts again. Returns `exit_code`, or 2 when a step failed with an
  // error; an exit asked for inside a step keeps the code the run ended with.
  int RunAll(int exit_code, const std::function<void(const std::string&)>& report_error);

  bool ran() const { return ran_; }
  bool running() const { return running_; }

 private:
  struct Entry {
    std::string name;
    Step step;
  };
  std::vector<Entry> steps_;
  bool ran_ = false;
  bool running_ = false;
};

}  // namespace kw
