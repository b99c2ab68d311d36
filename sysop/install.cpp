// INSTALL: the module's entry in the host's module list, its settings in
// KELWICK4.DAT and the news notice, asked for and told in dialogs. There is
// no way back to an earlier step; each dialog waits for the sysop.
//
// Nothing is written until the last answer is in: the dialogs come in their
// usual order (the new list's notice before the version question, say), but
// the list, its copy, the entry and the settings are written only after the
// visit limit is known, so an INSTALL cancelled, killed or hung up on its
// way leaves every file as it was.
#include <filesystem>
#include <optional>
#include <system_error>

#include "console/text.h"
#include "gamefiles/config_file.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"

namespace kw {

namespace {

constexpr size_t kLongestPath = 79;

// The game splits the command line it runs at blanks, so neither the
// program's path nor the game's directory in the entry may hold one.
bool HoldsBlank(const std::string& path) { return path.find(' ') != std::string::npos; }

// A directory typed until `holds` finds the program it must hold, made
// absolute (so a visit finds it wherever it starts); nullopt when the sysop
// cancels. With Blanks::kRefused a directory holding a blank is refused too.
enum class Blanks { kAllowed, kRefused };
std::optional<std::string> AskForDirectory(SysopSession& session, const char* prompt,
                                           const char* error_title, const char* error_text,
                                           bool (*holds)(SysopSession&, const std::string&),
                                           Blanks blanks) {
  for (;;) {
    const std::optional<std::string> typed = session.dialogs.PathPrompt(prompt, "", kLongestPath);
    if (!typed) return std::nullopt;
    const std::string path =
        AbsoluteDirectoryIn(session.context.current_dir, WithBackslash(*typed));
    if (!holds(session, path)) {
      session.dialogs.MessageBox(error_title, error_text);
    } else if (blanks == Blanks::kRefused && HoldsBlank(path)) {
      session.dialogs.MessageBox(" KELWICK INSTALL ERROR: ",
                                 "LORD splits the IGM command line at blanks, so its path must "
                                 "not |hold one.  Path typed:  " +
                                     path);
    } else {
      return WithBackslash(path);
    }
  }
}

CommandEnd SayCancelled(Dialogs& dialogs) {
  dialogs.MessageBox(" KELWICK INSTALL Cancelled: ",
                     "Kelwick's House IGM Install was cancelled.  Nothing was changed.");
  return CommandEnd::kDone;
}

}  // namespace

CommandEnd InstallModule(SysopSession& session) {
  Dialogs& dialogs = session.dialogs;
  Clock& clock = session.context.clock;
  const std::string& program_path = session.context.program_path;

  // The entry's first word is this program's path: with a blank in it the
  // game would run something else.
  if (HoldsBlank(program_path)) {
    return session.EndOnError(
        " KELWICK INSTALL ERROR: ",
        "LORD splits the IGM command line at blanks, and this program's |path holds one:  " +
            program_path + "||Move KELWICK to a path without blanks.  Nothing was changed.");
  }

  // The host game's directory.
  ModuleConfig config;
  const std::optional<std::string> lord_path = AskForDirectory(
      session, "Enter path to LORD directory:", " KELWICK INSTALL ERROR #1:",
      "LORD.EXE does not exist in that directory!  You |MUST use a directory path that contains "
      "the DOS LORD game files!",
      [](SysopSession&, const std::string& directory) { return HostGameIn(directory); },
      Blanks::kRefused);
  if (!lord_path) return SayCancelled(dialogs);
  config.LordPath = *lord_path;
  const HostFiles host = HostFilesIn(config.LordPath, config.LordPath);

  // A module list to add to: said now, made with the other writes. A list we
  // may not write ends the run before anything is asked or changed.
  const bool list_missing = ShowModuleListMissing(
      dialogs, host, {" KELWICK INSTALL ERROR #2:", "|", kCreatingInLordDirectory});
  if (!list_missing) RequireWritable(host.list);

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

  // The module's directory, the names and the visit limit.
  const std::optional<std::string> igm_path = AskForDirectory(
      session, "Enter path to IGM directory:", " KELWICK INSTALL ERROR #3:",
      "KELWICK.EXE does not exist in that directory!!  You |MUST use a directory path that "
      "contains that file.",
      [](SysopSession& s, const std::string& directory) {
        return ModuleProgramIn(directory, s.context.program_path);
      },
      Blanks::kAllowed);
  if (!igm_path) return SayCancelled(dialogs);
  config.IgmPath = *igm_path;
  config.SysopName =
      dialogs.TextPrompt("Sysop's First/Last Name:", "", "", 79, PromptCase::kCapitals);
  // A new installation offers the most visits a day.
  config.MaxVisitsPerDay = kMostVisitsPerDay;
  AskBoardSettings(dialogs, config);

  // Every answer is in: the list (made if it was missing), its copy before
  // the change, and the entry, both lines in one locked append. No check for
  // one that is already there: INSTALL run twice leaves two.
  if (list_missing) {
    CreateThirdPartyListFile(host.list, clock);
    RequireWritable(host.list);
  }
  CopyFile(host.list, ResolveDosName(host.lord_dir + "3RDPARTY.CWI"));
  AppendLinesLocked(ModuleListEntry(program_path, config.LordPath, shown_name), host.list, clock);

  // The settings, replacing older ones in one rename; an old configuration
  // in the sysop's directory goes only once the new one is there.
  WriteConfig(config, config.IgmPath, clock);
  const std::string left_here = ResolveDosName(session.OnDisk(kConfigFileName));
  std::error_code same_error;
  if (!std::filesystem::equivalent(left_here, ResolveDosName(config.IgmPath + kConfigFileName),
                                   same_error))
    EraseIfThere(left_here);

  // The news notice.
  EnsureNewsFile(dialogs, host, {" KELWICK INSTALL ERROR:", "||", kCreatingInLordDirectory}, clock);
  AppendLinesLocked(InstallNotice(), host.news, clock);

  dialogs.MessageBox(" KELWICK INSTALL SUCCESS: ", "Kelwick's House IGM Install Completed");
  return CommandEnd::kDone;
}

CommandEnd InstallCommand(const SysopContext& context) {
  return RunDialogCommand(context, {DialogCommand::Clear::kNo, " KELWICK INSTALL: ", "install",
                                    &InstallModule, nullptr});
}

}  // namespace kw
