// CONFIG: new sysop's game name, board name and visit limit in KELWICK4.DAT;
// the two directories and the sysop's name are carried over from the file.
// The new values come from the dialogs or from the command-line options;
// either way the file is found and rewritten by the same steps.
#include <optional>

#include "console/text.h"
#include "gamefiles/config_file.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "sysop/options.h"

namespace kw {

namespace {

// The module directory's own KELWICK4.DAT, which INSTALL wrote and CONFIG
// rewrites, as read.
struct ConfigToChange {
  ModuleConfig config;
};

// Finds it through the program directory's file; nullopt when either is
// missing (its error said, the command ends with kEndedOnError).
std::optional<ConfigToChange> ReadConfigToChange(const SysopContext& context,
                                                 SysopMessages& messages) {
  const std::string first_name = context.program_dir + kConfigFileName;
  const std::optional<StoredConfig> first = ReadConfigFile(first_name, context.clock);
  if (!first) {
    (void)messages.EndOnError(" KELWICK CONFIG ERROR #1: ",
                              std::string("Unable to find ") + kConfigFileName +
                                  "! Have you installed yet? |" + "Searched for:  " + first_name);
    return std::nullopt;
  }
  const std::string name = context.OnDisk(WithBackslash(first->config.IgmPath)) + kConfigFileName;
  const std::optional<StoredConfig> stored = ReadConfigFile(name, context.clock);
  if (!stored) {
    (void)messages.EndOnError(
        " KELWICK CONFIG ERROR #2: ",
        "Unable to find " + name + "! Have you installed yet? |" + "Searched for:  " + name, 3000);
    return std::nullopt;
  }
  if (!FileThere(name)) {
    (void)messages.EndOnError(
        " KELWICK CONFIG ERROR #3: ",
        "Unable to find your Kelwick's House igm config file. |Searched for:  " + name);
    return std::nullopt;
  }
  return ConfigToChange{stored->config};
}

CommandEnd SaveChangedConfig(const SysopContext& context, SysopMessages& messages,
                             ConfigToChange& change) {
  WriteConfig(change.config, context.OnDisk(WithBackslash(change.config.IgmPath)), context.clock);
  messages.Tell(" KELWICK CONFIG SUCCESS: ",
                "Kelwick's House IGM's Config File Update is completed.||The KELWICK4.DAT "
                "file was updated with new Config settings.");
  return CommandEnd::kDone;
}

constexpr KnownOption kConfigOptions[] = {
    {"--sysop-name", true},
    {"--board", true},
    {"--visits", true},
};
constexpr const char* kConfigUsage =
    "kelwick CONFIG [--sysop-name NAME] [--board NAME] [--visits N]";

CommandEnd ConfigFromOptions(const SysopContext& context) {
  OptionMessages messages(context, "CONFIG", kConfigUsage);
  std::string error;
  const std::optional<CommandOptions> options =
      CommandOptions::Parse(context.options, kConfigOptions, error);
  if (!options) return messages.Refuse(error);
  const std::optional<BoardAnswers> answers = BoardAnswersFrom(*options, error);
  if (!answers) return messages.Refuse(error);
  std::optional<ConfigToChange> change = ReadConfigToChange(context, messages);
  if (!change) return CommandEnd::kEndedOnError;
  ApplyBoardAnswers(change->config, *answers);
  return SaveChangedConfig(context, messages, *change);
}

}  // namespace

CommandEnd ReconfigureModule(SysopSession& session) {
  Dialogs& dialogs = session.dialogs;
  session.device.ClearScreen();
  std::optional<ConfigToChange> change = ReadConfigToChange(session.context, session);
  if (!change) return CommandEnd::kEndedOnError;
  dialogs.MessageBox(
      " KELWICK CONFIG Notice: ",
      "Using CANCEL button in a dialog box does NOT cancel the Config |process.  It "
      "only cancels that dialog box.  The default value |will then be used, unless "
      "you typed in a new value for a variable. ||The CONFIG process *REPLACES* your "
      "OLD IGM config file!! ");
  AskBoardSettings(dialogs, change->config);

  if (dialogs.YesNoBox(" SAVING KELWICK CONFIG: ",
                       "Do you wish to SAVE your changes to KELWICK4.DAT now? ||Click on YES to "
                       "UPDATE the file with new values. |Click on NO to CANCEL the Config update "
                       "process. "))
    return SaveChangedConfig(session.context, session, *change);
  dialogs.MessageBox(" KELWICK CONFIG Cancelled: ",
                     "Your KELWICK4.DAT file was NOT updated, as requested.");
  return CommandEnd::kDone;
}

CommandEnd ConfigCommand(const SysopContext& context) {
  if (!context.options.empty()) return ConfigFromOptions(context);
  return RunDialogCommand(context, {DialogCommand::Clear::kFirst, "KELWICK RE-CONFIGURE: ",
                                    "reconfigure", &ReconfigureModule, nullptr});
}

}  // namespace kw
