#include "platform/information.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kw {
namespace {

// The whole text, over short writes and interruptions; 0, or the error.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

InformationWord InformationWordOf(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return InformationWord::kNone;
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") return InformationWord::kHelp;
  if (word == "--version" || word == "-V") return InformationWord::kVersion;
  return InformationWord::kNone;
}

std::optional<int> AnswerInformationWord(int argc, const char* const* argv,
                                         const ProgramInformation& information, int fd) {
  const InformationWord word = InformationWordOf(argc, argv);
  if (word == InformationWord::kNone) return std::nullopt;
  const std::string text =
      word == InformationWord::kHelp ? information.usage() : information.version_line();
  const int error = WriteAll(fd, text);
  if (error == 0) return 0;
  // A full disk behind standard output: the text did not arrive, and a
  // script must not take it that it did.
  const std::string message = std::string(information.program) +
                              ": cannot write to standard output: " + std::strerror(error) + "\n";
  WriteAll(2, message);
  return 2;
}

}  // namespace kw
