// INSTALL: the module's entry in the host's module list, its settings in
// KELWICK4.DAT and the news notice. The answers come from the dialogs, each
// waiting for the sysop with no way back to an earlier step, or from the
// command-line options; either way they go to one carrying-out step.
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
#include "sysop/options.h"
#include "visitors/data_files.h"

namespace kw {

namespace {

// Everything INSTALL asks.
struct InstallAnswers {
  std::string lord_path;  // absolute, with its separator
  std::string igm_path;   // the same
  bool version_in_menu = false;
  std::string sysop_name;
  BoardAnswers board;
};

// The game splits the command line it runs at blanks, so neither the
// program's path nor the game's directory in the entry may hold one.
bool HoldsBlank(const std::string& path) { return path.find(' ') != std::string::npos; }

// What keeps a directory from being the game's or the module's.
enum class DirectoryFault { kNone, kNoProgram, kBlank };

DirectoryFault GameDirectoryFault(const std::string& directory) {
  if (!HostGameIn(directory)) return DirectoryFault::kNoProgram;
  return HoldsBlank(directory) ? DirectoryFault::kBlank : DirectoryFault::kNone;
}

DirectoryFault ModuleDirectoryFault(const std::string& directory, const std::string& program_path) {
  return ModuleProgramIn(directory, program_path) ? DirectoryFault::kNone
                                                  : DirectoryFault::kNoProgram;
}

// A directory as typed or given, made absolute (so a visit finds it wherever
// it starts), with its separator.
std::string DirectoryGiven(const SysopContext& context, const std::string& typed) {
  return WithBackslash(AbsoluteDirectoryIn(context.current_dir, WithBackslash(typed)));
}

constexpr MissingFileBox kMissingListBox{" KELWICK INSTALL ERROR #2:", "|",
                                         kCreatingInLordDirectory};

// Said once the game's directory is known, before anything more is asked: a
// missing module list (made with the other writes). A list we may not write
// ends the run before anything is asked or changed.
void TellAboutModuleList(SysopMessages& messages, const std::string& lord_path) {
  const HostFiles host = HostFilesIn(lord_path, lord_path);
  if (!ShowModuleListMissing(messages, host, kMissingListBox)) RequireWritable(host.list);
}

void TellVersionChoice(SysopMessages& messages, bool version_in_menu) {
  messages.Tell(" VERSION DATA USAGE: ",
                version_in_menu ? "Version data was included in 3RDPARTY.DAT IGM entry lines."
                                : "Version data was omitted from 3RDPARTY.DAT IGM entry lines.");
}

// Every answer is in: the settings and an empty visit log, the list (made if
// it is missing), its copy before the change, the entry and the news notice.
CommandEnd CarryOutInstall(const SysopContext& context, SysopMessages& messages,
                           const InstallAnswers& answers) {
  Clock& clock = context.clock;
  ModuleConfig config;
  config.LordPath = answers.lord_path;
  config.IgmPath = answers.igm_path;
  config.SysopName = answers.sysop_name;
  // A new installation offers the most visits a day.
  config.MaxVisitsPerDay = kMostVisitsPerDay;
  ApplyBoardAnswers(config, answers.board);
  const HostFiles host = HostFilesIn(config.LordPath, config.LordPath);

  // The settings first, replacing older ones in one rename, so a module
  // directory the settings cannot be written in ends the run before the game
  // is pointed at it; an old configuration in the sysop's directory goes
  // only once the new one is there. The visit log is on from the start: an
  // empty one is made unless there is one.
  WriteConfig(config, config.IgmPath, clock);
  const std::string left_here = ResolveDosName(context.OnDisk(kConfigFileName));
  std::error_code same_error;
  if (!std::filesystem::equivalent(left_here, ResolveDosName(config.IgmPath + kConfigFileName),
                                   same_error))
    EraseIfThere(left_here);
  WriteFileAtomic(config.IgmPath + kVisitLogName, "", WhenThere::kKeep, Durability::kDerived);

  // The list and its copy, then the entry, both lines in one locked append.
  // No check for one that is already there: INSTALL run twice leaves two.
  if (!FileThere(host.list)) CreateThirdPartyListFile(host.list, clock);
  RequireWritable(host.list);
  CopyFile(host.list, ResolveDosName(host.lord_dir + "3RDPARTY.CWI"));
  const std::string shown_name =
      answers.version_in_menu ? context.module_title : "`!Kelwick's House";
  AppendLinesLocked(ModuleListEntry(context.program_path, config.LordPath, shown_name), host.list,
                    clock);

  // The news notice.
  EnsureNewsFile(messages, host, {" KELWICK INSTALL ERROR:", "||", kCreatingInLordDirectory},
                 clock);
  AppendLinesLocked(InstallNotice(), host.news, clock);

  messages.Tell(" KELWICK INSTALL SUCCESS: ", "Kelwick's House IGM Install Completed");
  return CommandEnd::kDone;
}

// ---- The dialogs ----

// A directory typed until `fault` finds nothing wrong with it; nullopt when
// the sysop cancels.
std::optional<std::string> AskForDirectory(
    SysopSession& session, const char* prompt, const char* error_title, const char* error_text,
    DirectoryFault (*fault)(const SysopSession&, const std::string&)) {
  for (;;) {
    const std::optional<std::string> typed = session.dialogs.PathPrompt(prompt, "", kLongestPath);
    if (!typed) return std::nullopt;
    const std::string path = DirectoryGiven(session.context, *typed);
    switch (fault(session, path)) {
      case DirectoryFault::kNone:
        return path;
      case DirectoryFault::kNoProgram:
        session.dialogs.MessageBox(error_title, error_text);
        break;
      case DirectoryFault::kBlank:
        session.dialogs.MessageBox(" KELWICK INSTALL ERROR: ",
                                   "LORD splits the IGM command line at blanks, so its path must "
                                   "not |hold one.  Path typed:  " +
                                       path);
        break;
    }
  }
}

CommandEnd SayCancelled(Dialogs& dialogs) {
  dialogs.MessageBox(" KELWICK INSTALL Cancelled: ",
                     "Kelwick's House IGM Install was cancelled.  Nothing was changed.");
  return CommandEnd::kDone;
}

// ---- The options ----

constexpr KnownOption kInstallOptions[] = {
    {"--game", true},  {"--module", true}, {"--sysop", true},           {"--sysop-name", true},
    {"--board", true}, {"--visits", true}, {"--version-in-menu", false},
};
constexpr const char* kInstallUsage =
    "kelwick INSTALL --game DIR --module DIR --sysop NAME --sysop-name NAME --board NAME "
    "--visits N [--version-in-menu]";

CommandEnd InstallFromOptions(const SysopContext& context) {
  OptionMessages messages(context, "INSTALL", kInstallUsage);
  std::string error;
  const std::optional<CommandOptions> options =
      CommandOptions::Parse(context.options, kInstallOptions, error);
  if (!options) return messages.Refuse(error);
  std::string missing;
  for (const KnownOption& option : kInstallOptions)
    if (option.takes_value && !options->Has(option.name))
      missing += (missing.empty() ? "" : ", ") + std::string(option.name);
  if (!missing.empty()) return messages.Refuse("missing " + missing);
  if (HoldsBlank(context.program_path))
    return messages.Refuse("this program's path holds a blank, at which the game would split "
                           "the module's command line: " +
                           context.program_path);

  InstallAnswers answers;
  const std::string& game = *options->Value("--game");
  answers.lord_path = DirectoryGiven(context, game);
  switch (GameDirectoryFault(answers.lord_path)) {
    case DirectoryFault::kNone:
      break;
    case DirectoryFault::kNoProgram:
      return messages.Refuse("--game " + game + " holds neither LORD.EXE nor lord");
    case DirectoryFault::kBlank:
      return messages.Refuse("--game " + answers.lord_path +
                             " holds a blank, at which the game would split the module's "
                             "command line");
  }
  const std::string& module = *options->Value("--module");
  answers.igm_path = DirectoryGiven(context, module);
  if (ModuleDirectoryFault(answers.igm_path, context.program_path) != DirectoryFault::kNone)
    return messages.Refuse("--module " + module + " holds neither " +
                           FileNameOf(context.program_path) + " nor KELWICK.EXE");
  if (std::string fault = NameOfOption(*options->Value("--sysop"), kLongestSysopName,
                                       answers.sysop_name);
      !fault.empty())
    return messages.Refuse("--sysop " + fault);
  const std::optional<BoardAnswers> board = BoardAnswersFrom(*options, error);
  if (!board) return messages.Refuse(error);
  answers.board = *board;
  answers.version_in_menu = options->Has("--version-in-menu");

  TellAboutModuleList(messages, answers.lord_path);
  TellVersionChoice(messages, answers.version_in_menu);
  return CarryOutInstall(context, messages, answers);
}

}  // namespace

CommandEnd InstallModule(SysopSession& session) {
  Dialogs& dialogs = session.dialogs;
  const std::string& program_path = session.context.program_path;

  // The entry's first word is this program's path: with a blank in it the
  // game would run something else.
  if (HoldsBlank(program_path)) {
    return session.EndOnError(
        " KELWICK INSTALL ERROR: ",
        "LORD splits the IGM command line at blanks, and this program's |path holds one:  " +
            program_path + "||Move KELWICK to a path without blanks.  Nothing was changed.");
  }

  // The host game's directory, and what is to be said of its module list.
  InstallAnswers answers;
  const std::optional<std::string> lord_path = AskForDirectory(
      session, "Enter path to LORD directory:", " KELWICK INSTALL ERROR #1:",
      "LORD.EXE does not exist in that directory!  You |MUST use a directory path that contains "
      "the DOS LORD game files!",
      [](const SysopSession&, const std::string& directory) {
        return GameDirectoryFault(directory);
      });
  if (!lord_path) return SayCancelled(dialogs);
  answers.lord_path = *lord_path;
  TellAboutModuleList(session, answers.lord_path);

  // The name players see.
  answers.version_in_menu = dialogs.YesNoBox(
      " VERSION DATA USAGE: ", "Include version data in the 3RDPARTY.DAT IGM entry line?");
  TellVersionChoice(session, answers.version_in_menu);

  // The module's directory, the names and the visit limit.
  const std::optional<std::string> igm_path = AskForDirectory(
      session, "Enter path to IGM directory:", " KELWICK INSTALL ERROR #3:",
      "KELWICK.EXE does not exist in that directory!!  You |MUST use a directory path that "
      "contains that file.",
      [](const SysopSession& s, const std::string& directory) {
        return ModuleDirectoryFault(directory, s.context.program_path);
      });
  if (!igm_path) return SayCancelled(dialogs);
  answers.igm_path = *igm_path;
  answers.sysop_name = dialogs.TextPrompt("Sysop's First/Last Name:", "", "", kLongestSysopName,
                                          PromptCase::kCapitals);
  ModuleConfig presets;
  presets.MaxVisitsPerDay = kMostVisitsPerDay;
  answers.board = AskBoardAnswers(dialogs, presets);

  return CarryOutInstall(session.context, session, answers);
}

CommandEnd InstallCommand(const SysopContext& context) {
  if (!context.options.empty()) return InstallFromOptions(context);
  return RunDialogCommand(context, {DialogCommand::Clear::kNo, " KELWICK INSTALL: ", "install",
                                    &InstallModule, nullptr});
}

}  // namespace kw
