#include "program/entry.h"

#include <algorithm>

#include "console/console.h"
#include "console/text.h"
#include "door/start.h"
#include "visit/version.h"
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

// The version as a Linux program gives it: " v4.30" less its blank and "v".
std::string VersionNumber() {
  std::string_view text = kVersionText;
  while (!text.empty() && (text.front() == ' ' || text.front() == 'v')) text.remove_prefix(1);
  return std::string(text);
}

// A usage line of the command table as a plain phrase: the brackets the DOS
// screen puts around it (not always both) and the blanks inside them taken
// off.
std::string Phrase(std::string_view usage) {
  auto trim = [&usage] {
    while (!usage.empty() && usage.front() == ' ') usage.remove_prefix(1);
    while (!usage.empty() && usage.back() == ' ') usage.remove_suffix(1);
  };
  trim();
  if (!usage.empty() && usage.front() == '(') usage.remove_prefix(1);
  if (!usage.empty() && usage.back() == ')') usage.remove_suffix(1);
  trim();
  return std::string(usage);
}

// `text` padded with blanks to `width`, at least one blank after it.
std::string Column(const std::string& text, size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

}  // namespace

std::string LinuxUsage() {
  std::string text =
      "Usage: kelwick COMMAND\n"
      "       kelwick /N<node> /G<game directory> [SWITCH...]\n"
      "       kelwick --help | --version\n"
      "\n"
      "Kelwick's House " + VersionNumber() + ", an add-on module of the LORD door game.\n"
      "The game starts it from its module list (3RDPARTY.DAT) for each visit; the\n"
      "sysop runs it with a command word. Without a word it shows the usage screen\n"
      "on the terminal and waits for a key.\n"
      "\n"
      "Commands (the word in any case):\n";
  size_t widest = 0;
  for (const SysopCommand& command : SysopCommands()) widest = std::max(widest, command.word.size());
  for (const SysopCommand& command : SysopCommands()) {
    text += "  " + Column(std::string(command.word), widest + 2) + Phrase(command.usage);
    if (command.needs == SysopCommand::Needs::kTerminal) text += "; needs a terminal";
    text += "\n";
  }
  text += "\nSwitches of a visit (/X<value> or -X<value>, the letter in any case):\n";
  for (const DoorSwitch& entry : DoorSwitches()) {
    const std::string name = "/" + std::string(1, entry.letter) + std::string(entry.value);
    text += "  " + Column(name, 14) + std::string(entry.help) + "\n";
  }
  text +=
      "\n"
      "Options (the first word alone):\n"
      "  -h, --help      show this text and exit\n"
      "  -V, --version   show the version and exit\n"
      "\n"
      "Exit codes:\n"
      "  0  a visit's own ending; a command done or cancelled; the usage screen, /?\n"
      "  1  the door ended the visit: time limit, inactivity, the sysop's F10 or\n"
      "     F8, lost carrier, SIGTERM or SIGHUP\n"
      "  2  a file error (\"I/O error: ...\"), a start-up error (no /G, node.cfg or a\n"
      "     drop file missing), a command ended on a reported error, or a dialog\n"
      "     command without a terminal\n"
      "\n"
      "Files:\n"
      "  module directory (the directory of the program file itself):\n"
      "    KELWICK4.DAT (settings), KELWPLAY.DAT, KELWBACK.DAT, KELWTIME.DAT\n"
      "    (visitor database, its backup, its day), KELW-USE.TXT (usage report),\n"
      "    KELWHIST.TXT (history notes), KELWVLOG.TXT and KELWVLOG.TXT.1 (the visit\n"
      "    log, kept while KELWVLOG.TXT is there, and its older part)\n"
      "  game directory (/G): PLAYER.DAT, INFO.<node>, MARRAGE.DAT, MARBARD.DAT,\n"
      "    LOGNOW.TXT (daily news), 3RDPARTY.DAT (module list) and its copies\n"
      "    3RDPARTY.CWI, 3RDPARTY.CWR, 3RDPARTY.BAK\n"
      "  current directory of the node: node.cfg, igm.dat, sysop.dat, local.ans,\n"
      "    ANGEL.DMP (chat screen dump)\n"
      "\n"
      "See kelwick(1) and kelwedit(1).\n";
  return text;
}

std::string VersionLine() { return "kelwick (" + std::string(kDisplayName) + ") " + VersionNumber() + "\n"; }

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
