#include <array>

#include "console/text.h"
#include "platform/ascii.h"
#include "sysop/commands.h"

namespace kw {
namespace {

using Needs = SysopCommand::Needs;

// After a dialog command the sysop has two seconds to read the screen.
constexpr int kPauseAfterCommandMs = 2000;

// Every other first word starts module mode.
constexpr std::array<SysopCommand, 7> kSysopCommands{{
    {"INSTALL", "(First time setup/config)", "", Needs::kTerminal, &InstallCommand,
     kPauseAfterCommandMs},
    {"CONFIG", "(Change Sysop Handle )", "", Needs::kTerminal, &ConfigCommand,
     kPauseAfterCommandMs},
    {"REMOVE", "(Remove/Uninstall program", "", Needs::kTerminal, &RemoveCommand,
     kPauseAfterCommandMs},
    {"REPORT", "(Create/Update Customer Activity Report)",
     "Note: The IGM will automatically display the report on-screen.", Needs::kNothing,
     &ReportCommand, 0},
    {"CHECK", "(Check the IGM's files and their rights)", "", Needs::kNothing, &CheckCommand, 0,
     SysopCommand::Listed::kNotOnUsageScreen},
    // The node a word names is no answer to a dialog: WATCH needs its
    // terminal whatever follows it, and checks that itself.
    {"WATCH", "([node] Watch a node, take its keys; Ctrl-] leaves)", "", Needs::kTerminal,
     &WatchCommand, 0, SysopCommand::Listed::kNotOnUsageScreen},
    {"NODES", "(List the running nodes)", "", Needs::kNothing, &NodesCommand, 0,
     SysopCommand::Listed::kNotOnUsageScreen},
}};

}  // namespace

std::span<const SysopCommand> SysopCommands() { return kSysopCommands; }

const SysopCommand* FindSysopCommand(std::string_view first_word) {
  const std::string word = UpperAscii(first_word);
  for (const SysopCommand& command : kSysopCommands) {
    if (command.word == word) return &command;
  }
  return nullptr;
}

CommandEnd RefuseWithoutTerminal(std::string_view word, const SysopContext& context) {
  if (context.terminal)
    context.terminal->ReportToSysop("kelwick " + std::string(word) +
                                    ": needs a terminal to show its screens on, and standard "
                                    "input or output is not one; nothing was changed.");
  return CommandEnd::kEndedOnError;
}

CommandEnd RunSysopCommand(const SysopCommand& command, const SysopContext& context) {
  const bool answered_by_options = !context.options.empty();
  if (command.needs == Needs::kTerminal && !answered_by_options &&
      !(context.terminal && context.terminal->Attached()))
    return RefuseWithoutTerminal(command.word, context);
  const CommandEnd end = command.run(context);
  if (end == CommandEnd::kDone && command.pause_after_ms > 0 && !answered_by_options)
    LocalDevice(context.screen, context.terminal, context.clock).Pause(command.pause_after_ms);
  return end;
}

}  // namespace kw
