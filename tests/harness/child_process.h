// A program started as a child process with its standard input, output and
// error on pipes of ours: a node as a board starts it with the caller on
// standard input and output, or a sysop command run without a terminal. For
// the process tests and the soak driver (which links this file alone, no
// test framework).
//
//   ChildProcess node = StartChild({program, {"/N1", "/G" + host_dir}, module_dir,
//                                   {"KELWICK_TEST_PAUSE_MS=0"}});
//   write(node.input, ...); read(node.output, ...); waitpid(node.pid, ...)
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kw {

struct ChildLaunch {
  std::string program;
  std::vector<std::string> args;         // after its name (the program's file name)
  std::string directory;                 // its current directory
  std::vector<std::string> environment;  // all it gets, each "NAME=value"
  // Run in the child, in its directory, just before the program (resource
  // limits, signal dispositions, another user): only what is safe between
  // fork and exec.
  std::function<void()> in_child = {};
};

// Our ends of its three standard descriptors; they are ours to close. The
// child gets those three and no other descriptor of ours.
struct ChildProcess {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int errors = -1;
};

// Throws std::runtime_error when a pipe or the fork fails.
ChildProcess StartChild(const ChildLaunch& launch);

// This process's environment with `settings` ("NAME=value") in place of
// the variables of their names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings = {});

// What a child wrote and how it ended.
struct ChildEnd {
  int exit_code = -1;  // -1: it died of a signal, or was killed for running too long
  std::string output;
  std::string errors;
};
// Reads the child's output and errors until both end (its input stays open
// meanwhile: a caller who types nothing), then closes our ends and reaps it;
// one still running after `limit` is killed.
ChildEnd FinishChild(const ChildProcess& child,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace kw
