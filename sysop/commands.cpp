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
constexpr std::array<SysopCommand, 6> kSysopCommands{{
    {"INSTALL", "(First time setup/config)", "", Needs::kTerminal, &InstallCommand,
     kPauseAfterCommandMs},
    {"CONFIG", "(Change Sysop Handle )", "", Needs::kTerminal, &ConfigCommand,
     kPauseAfterCommandMs},
    {"REMOVE", "(Remove/Uninstall program", "", Needs::kTerminal, &RemoveCommand,
     kPauseAfterCommandMs},
    {"REPORT", "(Create/Update Customer Activity Report)",
     "Note: The IGM will automatically display the report on-screen.", Needs::kNothing,
     &ReportCommand, 0},
    {"WATCH", "([node#] Watch a node, take its keys; Ctrl-] leaves)", "", Needs::kTerminal,
     &WatchCommand, 0},
    {"NODES", "(List the running nodes)", "", Needs::kNothing, &NodesCommand, 0},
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

CommandEnd RunSysopCommand(const SysopCommand& command, const SysopContext& context) {
  if (command.needs == Needs::kTerminal && !(context.terminal && context.terminal->Attached())) {
    if (context.terminal)
      context.terminal->ReportToSysop("kelwick " + std::string(command.word) +
                                      ": needs a terminal to show its screens on, and standard "
                                      "input or output is not one; nothing was changed.");
    return CommandEnd::kEndedOnError;
  }
  const CommandEnd end = command.run(context);
  if (end == CommandEnd::kDone && command.pause_after_ms > 0)
    LocalDevice(context.screen, context.terminal, context.clock).Pause(command.pause_after_ms);
  return end;
}

}  // namespace kw
