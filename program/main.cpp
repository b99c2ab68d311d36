// KELWICK: the in-game module and its sysop commands.
#include "platform/information.h"
#include "platform/system.h"
#include "program/entry.h"
#include "program/run.h"

int main(int argc, char** argv) {
  // --help and --version are answered before the terminal or any file is
  // touched, so they work from a script, a package test or a pipe.
  if (std::optional<int> answered =
          kw::AnswerInformationWord(argc, argv, {"kelwick", &kw::LinuxUsage, &kw::VersionLine}))
    return *answered;
  return kw::RunSystemProgram(argc, argv, kw::RunProgram);
}
