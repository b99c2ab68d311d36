// The game's module list 3RDPARTY.DAT as INSTALL and REMOVE edit it: the
// module's entry appended, then every entry of the program taken out again,
// every other line kept in its order. A Ctrl-Z counts as a line of its own:
// it parts the lines before it from those after it.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"

namespace {
std::vector<std::string> ListLines(const std::string& list) {
  const std::string text = kw::ReadWholeFile(list).value_or("");
  std::vector<std::string> lines;
  for (size_t at = 0;; ++at) {
    const size_t end = std::min(text.find('\x1a', at), text.size());
    for (std::string& line : kw::SplitLines(text.substr(at, end - at), std::string::npos))
      lines.push_back(std::move(line));
    if (end == text.size()) return lines;
    lines.emplace_back("\x1a");
    at = end;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kw::fuzz::ClearScratchDirectory();
  const std::string& lord_dir = kw::fuzz::ScratchDirectory();
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  const std::string list = kw::fuzz::WriteScratchFile(kw::kModuleListName, bytes);
  const std::string program = "/bbs/igm/kelwick/kelwick";
  kw::fuzz::FuzzClock clock;

  // INSTALL: the entry's two lines appended.
  const std::vector<std::string> entry =
      kw::ModuleListEntry(program, lord_dir, "`!Kelwick's House");
  kw::AppendLinesLocked(entry, list, clock);
  const std::vector<std::string> installed = ListLines(list);
  FUZZ_CHECK(installed.size() >= entry.size());

  // REMOVE: no line naming the program is left, and what is left is the list
  // as it was less whole lines of it.
  kw::RemoveHostEntry(list, lord_dir + "3RDPARTY.xyz", program, clock);
  const std::vector<std::string> removed = ListLines(list);
  FUZZ_CHECK(!kw::FileThere(lord_dir + "3RDPARTY.xyz"));
  for (const std::string& line : removed) FUZZ_CHECK(!kw::ContainsNoCase(program, line));
  FUZZ_CHECK(removed.size() + entry.size() <= installed.size());
  auto next = installed.begin();
  for (const std::string& line : removed) {
    next = std::find(next, installed.end(), line);
    FUZZ_CHECK(next != installed.end());
    ++next;
  }
  return 0;
}
