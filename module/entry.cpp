#include "module/entry.h"

#include <array>
#include <cerrno>

#include "console/console.h"
#include "console/text.h"
#include "platform/files.h"
#include "sysop/commands.h"
#include "sysop/usage_report.h"
#include "ui/local_device.h"
#include "ui/pager.h"

namespace kw {
namespace {

// PC text colours used by the plain local screens.
constexpr int kLightGrey = 7;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

// REPORT: the usage report file, written and shown on the local screen.
void ReportWord(const SysopContext& context) {
  LocalDevice device(context.screen, context.terminal, context.clock);
  Console console(device);
  ReportCommand(console, context.clock, context.program_dir,
                [&context](const std::string& name) { FileViewer(context, name); });
}

// After a dialog command the sysop has two seconds to read the screen.
constexpr int kPauseAfterCommandMs = 2000;

// Every other first word starts module mode.
constexpr std::array<SysopCommand, 4> kSysopCommands{{
    {"INSTALL", &InstallCommand, kPauseAfterCommandMs},
    {"CONFIG", &ConfigCommand, kPauseAfterCommandMs},
    {"REMOVE", &RemoveCommand, kPauseAfterCommandMs},
    {"REPORT", &ReportWord, 0},
}};

}  // namespace

std::span<const SysopCommand> SysopCommands() { return kSysopCommands; }

const SysopCommand* FindSysopCommand(std::string_view first_word) {
  const std::string word = UpText(first_word);
  for (const SysopCommand& command : kSysopCommands) {
    if (command.word == word) return &command;
  }
  return nullptr;
}

SysopContext SysopContextOf(Run& run) {
  return {run.screen,     run.services.terminal,     *run.services.clock,
          run.ProgramDir, run.services.program_path, run.services.current_dir,
          run.ModuleTitle};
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
  out.Line("  KHOUSE4 INSTALL - (First time setup/config)");
  out.Line("  KHOUSE4 CONFIG  - (Change Sysop Handle )");
  out.Line("  KHOUSE4 REMOVE  - (Remove/Uninstall program");
  out.Line("  KHOUSE4 REPORT  - (Create/Update Customer Activity Report)");
  out.Line("  Note: The IGM will automatically display the report on-screen.");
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
  throw ProgramEnd{0};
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

void FileViewer(const SysopContext& context, const std::string& name) {
  LocalDevice device(context.screen, context.terminal, context.clock);
  LocalWriter& out = device.writer();
  if (!FileThere(name)) {
    out.Line("  Could not locate file " + name + " for display.");
    out.Present();
    return;
  }
  out.Blank();
  out.Line("     Displaying data file in 8 seconds: ");
  out.Line("       Name of file:  " + name + " ");
  device.Pause(8000);

  // The file is there, so failing to read it is a data-file error. A file
  // that cannot be opened throws from the read itself; no contents means a
  // directory of that name, or a file deleted during the pause.
  const std::string path = ResolveDosName(name);
  const std::optional<std::string> contents = ReadWholeFile(path, Links::kFollow);
  if (!contents) ThrowIoError("open", path, FileThere(path) ? EISDIR : ENOENT);

  out.Clear();
  const PagerSteps steps{
      [&out](const std::string& line) {
        out.Write(" ");
        out.Line(StripTilde(line, /*backtick_codes=*/true));
      },
      [&] {
        out.Line("  Ready to display next screen of data ...");
        out.Write("     <PAUSE> ");
        device.ReadKey();
        out.Clear();
        out.Line("     Displaying contents of: ");
        out.Line("     " + name);
        out.Blank();
      }};
  ShowPaged(SplitLines(*contents), PageShape{}, steps);
  out.Present();
}

}  // namespace kw
