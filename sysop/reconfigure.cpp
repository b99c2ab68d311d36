// CONFIG: new sysop's game name, board name and visit limit in KELWICK4.DAT;
// the two directories and the sysop's name are carried over from the file.
#include "console/text.h"
#include "gamefiles/config_file.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"

namespace kw {

CommandEnd ReconfigureModule(SysopSession& session) {
  Dialogs& dialogs = session.dialogs;
  Clock& clock = session.context.clock;
  session.device.ClearScreen();

  const std::string first_name = session.context.program_dir + kConfigFileName;
  const std::optional<StoredConfig> first = ReadConfigFile(first_name, clock);
  if (!first) {
    return session.EndOnError(" KELWICK CONFIG ERROR #1: ",
                              std::string("Unable to find ") + kConfigFileName +
                                  "! Have you installed yet? |" + "Searched for:  " + first_name);
  }
  // The module directory's own file, which INSTALL wrote, is the one changed.
  const std::string name = session.OnDisk(WithBackslash(first->config.IgmPath)) + kConfigFileName;
  const std::optional<StoredConfig> stored = ReadConfigFile(name, clock);
  if (!stored) {
    return session.EndOnError(
        " KELWICK CONFIG ERROR #2: ",
        "Unable to find " + name + "! Have you installed yet? |" + "Searched for:  " + name, 3000);
  }
  ModuleConfig config = stored->config;

  if (!FileThere(name)) {
    return session.EndOnError(
        " KELWICK CONFIG ERROR #3: ",
        "Unable to find your Kelwick's House igm config file. |Searched for:  " + name);
  }
  dialogs.MessageBox(
      " KELWICK CONFIG Notice: ",
      "Using CANCEL button in a dialog box does NOT cancel the Config |process.  It "
      "only cancels that dialog box.  The default value |will then be used, unless "
      "you typed in a new value for a variable. ||The CONFIG process *REPLACES* your "
      "OLD IGM config file!! ");
  AskBoardSettings(dialogs, config);

  if (dialogs.YesNoBox(" SAVING KELWICK CONFIG: ",
                       "Do you wish to SAVE your changes to KELWICK4.DAT now? ||Click on YES to "
                       "UPDATE the file with new values. |Click on NO to CANCEL the Config update "
                       "process. ")) {
    WriteConfig(config, session.OnDisk(WithBackslash(config.IgmPath)), clock);
    dialogs.MessageBox(" KELWICK CONFIG SUCCESS: ",
                       "Kelwick's House IGM's Config File Update is completed.||The KELWICK4.DAT "
                       "file was updated with new Config settings.");
  } else {
    dialogs.MessageBox(" KELWICK CONFIG Cancelled: ",
                       "Your KELWICK4.DAT file was NOT updated, as requested.");
  }
  return CommandEnd::kDone;
}

CommandEnd ConfigCommand(const SysopContext& context) {
  return RunDialogCommand(context, {DialogCommand::Clear::kFirst, "KELWICK RE-CONFIGURE: ",
                                    "reconfigure", &ReconfigureModule, nullptr});
}

}  // namespace kw
