// The first words that ask a program about itself (--help or -h, --version
// or -V), answered on standard output before anything else of the program
// starts: no terminal mode, no file, no service.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw {

enum class InformationWord { kNone, kHelp, kVersion };

// What the first command-line word asks for; kNone for anything else
// (other words and switches are the program's own).
InformationWord InformationWordOf(int argc, const char* const* argv);

// The texts, made only when asked for.
struct ProgramInformation {
  std::string_view program;  // the program's name, for an error message
  std::string (*usage)();
  std::string (*version_line)();
};

// Writes the usage or the version line asked for to `fd` and returns the
// exit code: 0, or 2 when it cannot be written (said on standard error).
// nullopt when the first word asks for neither: the program runs as usual.
std::optional<int> AnswerInformationWord(int argc, const char* const* argv,
                                         const ProgramInformation& information, int fd = 1);

}  // namespace kw
