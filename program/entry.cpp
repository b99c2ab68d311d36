#include "program/entry.h"

#include <algorithm>

#include "console/console.h"
#include "console/text.h"
#include "sysop/commands.h"
#include "ui/local_device.h"

namespace kw {
namespace {

// PC text colours used by the plain local screens.
constexpr int kLightGrey = 7;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

}  // namespace

SysopContext SysopContextOf(Run& run) {
  const std::span<const std::string> words = run.services.args;
  return {run.screen,     run.services.terminal,     *run.services.clock,
          run.ProgramDir, run.services.program_path, run.services.current_dir,
          run.ModuleTitle, words.empty() ? words : words.subspan(1)};
}

void UsageScreen(Run& run) {
  // Every line also goes to standard error when no terminal shows the local
  // screen (kelwick started with its output redirected).
  LocalDevice device(run.screen, run.services.terminal, *run.services.clock,
                     LocalWriter::Copy::kAlsoToSysop);
  LocalWriter& out = device.writer();
  out.Colour(kLightGrey);
  out.Clear();
  out.Blank();
  out.Colour(kLightCyan);
  out.Line(std::string("  You are using KELWICK.EXE") + kVersionText + ".");
  out.Blank();
  out.Colour(kLightRed);
  out.Line("  KHOUSE4 ERROR:  Invalid command line usage!");
  out.Blank();
  out.Colour(kLightGreen);
  out.Line("    Valid Command Lines: ");
  out.Colour(kYellow);
  // One line a command word, the words padded to the longest.
  const auto listed = [](const SysopCommand& command) {
    return command.listed == SysopCommand::Listed::kOnUsageScreen;
  };
  size_t widest = 0;
  for (const SysopCommand& command : SysopCommands())
    if (listed(command)) widest = std::max(widest, command.word.size());
  for (const SysopCommand& command : SysopCommands()) {
    if (!listed(command)) continue;
    out.Line("  KHOUSE4 " + PadAfter(command.word, static_cast<int>(widest), ' ') + " - " +
             std::string(command.usage));
    if (!command.note.empty()) out.Line("  " + std::string(command.note));
  }
  out.Blank();
  out.Line("  KHOUSE4 /N(node#) /G(path to LORD.EXE) ");
  out.Line("  -- (IGM Mode - see 3rdParty.dat)");
  out.Blank();
  out.Colour(kLightGreen);
  out.Line("    Example Usage:");
  out.Colour(kYellow);
  out.Line("  KHOUSE4 Install");
  out.Line("  KHOUSE4 /N1 /GC:\\INTERNET\\LORD");
  out.Blank();
  out.Colour(kLightRed);
  out.Line("  WARNING:  Do NOT try to run this IGM outside of a LORD Game!!");
  out.Colour(kLightCyan);
  out.Line("  You can ONLY do that with commands like REPORT!!");
  out.Blank();
  out.Colour(kYellow);
  out.Line("  Press any key to carry onward");
  device.ReadKey();
  out.Blank();
  out.Line("  Returning you to the DOS command line prompt in 3 seconds.");
  device.Pause(3000);
}

EndStepResult ExitHook(Run& run) {
  // A door that refused to start leaves its message alone: there was no
  // visit to say farewell to, and the host's end step would clear it.
  if (!run.ModuleMode || run.door.StartRefused()) return EndStepResult::kStopChain;
  SaveHostRecord(run.host, *run.services.clock);
  Console& console = run.console;
  console.BlankLines(1);
  console.WriteColorLine("   `0Returning to `@Legend of the Red Dragon.");
  console.BlankLines(1);
  console.WriteColorLine("   `%Thanks for using the `0Kelwick's House `@LORD `%IGM today.");
  console.BlankLines(1);
  console.Pause(1500);
  return EndStepResult::kContinue;
}

}  // namespace kw
