// INSTALL: the module's entry in the host's module list, its settings in
// KELWICK4.DAT and the news notice, asked for and told in dialogs. There is
// no way back to an earlier step; each dialog waits for the sysop.
#include "console/text.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "sysop/config_file.h"

namespace kw {

namespace {

constexpr size_t kLongestPath = 79;

// A directory typed until `holds` finds the program it must hold.
std::string AskForDirectory(SysopSession& session, const char* prompt, const char* error_title,
                            const char* error_text,
                            bool (*holds)(SysopSession&, const std::string&)) {
  for (;;) {
    const std::string path = WithBackslash(
        session.dialogs.TextPrompt(prompt, "", "", kLongestPath, PromptCase::kCapitals));
    if (holds(session, session.OnDisk(path))) return path;
    session.dialogs.MessageBox(error_title, error_text);
  }
}

}  // namespace

void InstallModule(SysopSession& session) {
  Dialogs& dialogs = session.dialogs;
  Clock& clock = session.context.clock;

  // The host game's directory.
  ModuleConfig config;
  config.LordPath = AskForDirectory(
      session, "Enter path to LORD directory:", " KELWICK INSTALL ERROR #1:",
      "LORD.EXE does not exist in that directory!  You |MUST use a directory path that contains "
      "the DOS LORD game files!",
      [](SysopSession&, const std::string& directory) { return HostGameIn(directory); });
  const HostFiles host = HostFilesIn(config.LordPath, session.OnDisk(config.LordPath));

  // A module list to add to.
  EnsureModuleList(dialogs, host, {" KELWICK INSTALL ERROR #2:", "|", kCreatingInLordDirectory},
                   clock);
  // Before anything is changed or copied: a list we may not write stays as
  // it is, and so do its copies.
  RequireWritable(host.list);

  // An old configuration here goes; the list's copy before the change.
  EraseIfThere(session.OnDisk(kConfigFileName));
  CopyFile(host.list, ResolveDosName(host.lord_dir + "3RDPARTY.CWI"));

  // The name players see.
  std::string shown_name = "`!Kelwick's House";
  if (dialogs.YesNoBox(" VERSION DATA USAGE: ",
                       "Include version data in the 3RDPARTY.DAT IGM entry line?")) {
    shown_name = session.context.module_title;
    dialogs.MessageBox(" VERSION DATA USAGE: ",
                       "Version data was included in 3RDPARTY.DAT IGM entry lines.");
  } else {
    dialogs.MessageBox(" VERSION DATA USAGE: ",
                       "Version data was omitted from 3RDPARTY.DAT IGM entry lines.");
  }

  // The entry, both lines in one locked append. No check for one that is
  // already there: INSTALL run twice leaves two.
  AppendLinesLocked(ModuleListEntry(session.context.program_path, config.LordPath, shown_name),
                    host.list, clock);

  // The module's directory, the names and the visit limit.
  config.IgmPath = AskForDirectory(
      session, "Enter path to IGM directory:", " KELWICK INSTALL ERROR #3:",
      "KELWICK.EXE does not exist in that directory!!  You |MUST use a directory path that "
      "contains that file.",
      [](SysopSession& s, const std::string& directory) {
        return ModuleProgramIn(directory, s.context.program_path);
      });
  config.SysopName =
      dialogs.TextPrompt("Sysop's First/Last Name:", "", "", 79, PromptCase::kCapitals);
  config.SysopLordName =
      dialogs.TextPrompt("Sysop's LORD Name:", "", "", 20, PromptCase::kCapitals);
  config.BbsName = dialogs.TextPrompt("BBS Name:", "", "", 50, PromptCase::kCapitals);
  config.MaxVisitsPerDay = static_cast<uint8_t>(dialogs.NumberPrompt(
      "Max Visits per Day allowed (MAX(5)", " Enter Number ", 5, 1, kMostVisitsPerDay));
  config.SysopName = UpText(config.SysopName);
  config.BbsName = UpText(config.BbsName);

  // The settings, replacing older ones.
  WriteConfig(config, session.OnDisk(config.IgmPath), clock);

  // The news notice.
  EnsureNewsFile(dialogs, host, {" KELWICK INSTALL ERROR:", "||", kCreatingInLordDirectory}, clock);
  AppendLinesLocked(InstallNotice(), host.news, clock);

  dialogs.MessageBox(" KELWICK INSTALL SUCCESS: ", "Kelwick's House IGM Install Completed");
}

void InstallCommand(const SysopContext& context) {
  RequireTerminal(context, "INSTALL");
  SysopSession session(context);
  if (session.dialogs.OkCancelBox(
          " KELWICK INSTALL: ",
          "Okay to install " + StripColourCodes(context.module_title) + " IGM?"))
    InstallModule(session);
}

}  // namespace kw
