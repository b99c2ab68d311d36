// REMOVE: the module's entries out of the host's module list (copies of the
// list taken first), and the REMOVE notice in the news; the clean-up
// questions (clean_up.cpp) follow whatever the sysop answered. With the
// options --yes (and --keep-data) the same steps run without the dialogs.
#include <algorithm>

#include "console/text.h"
#include "gamefiles/config_file.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "sysop/options.h"

namespace kw {

namespace {

// The list's names: the first eight characters of "3RDPARTY.DAT" and each
// extension.
std::string ListCopy(const std::string& lord_dir, const char* extension) {
  return ResolveDosName(lord_dir + "3RDPARTY." + extension);
}

RemovedModuleFiles FilesNamedFrom(const SysopContext& context,
                                  const std::optional<StoredConfig>& stored) {
  // Without a configuration the module's files lie next to the program.
  const std::string igm_dir = stored && !stored->config.IgmPath.empty()
                                  ? context.OnDisk(WithBackslash(stored->config.IgmPath))
                                  : context.program_dir;
  const std::string module_list =
      stored
          ? ResolveDosName(context.OnDisk(WithBackslash(stored->config.LordPath)) + kModuleListName)
          : "";
  return {igm_dir, context.current_dir, module_list};
}

}  // namespace

void RemoveHostEntry(const std::string& list_name, const std::string& work_file,
                     const std::string& program_path, Clock& clock) {
  // The list stays locked from the reading to the rewrite, so a line another
  // process appends meanwhile waits for the new list and is not lost.
  HeldLock lock = LockFile(list_name, clock);
  const std::string text = ReadWholeFile(list_name).value_or("");
  // Every kept line keeps its bytes and its own line end, however long. A
  // Ctrl-Z (the end of a DOS text) stays where it is and parts the lines
  // before it from those after it, which are still looked at: an older
  // append may have put an entry there.
  const std::string_view list(text);
  std::string kept;
  bool drop_next = false;
  for (size_t at = 0; at < list.size();) {
    if (list[at] == '\x1a') {
      kept += list[at++];
      drop_next = false;
      continue;
    }
    size_t end = std::min(list.find_first_of("\r\n\x1a", at), list.size());
    const std::string_view line = list.substr(at, end - at);
    if (end < list.size() && list[end] != '\x1a') end += list.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    // An entry is two lines: the command line with the program's path, and
    // the name players see.
    if (drop_next)
      drop_next = false;
    else if (ContainsNoCase(program_path, line))
      drop_next = true;
    else
      kept += list.substr(at, end - at);
    at = end;
  }
  EraseIfThere(work_file);  // a leftover of a run that was stopped
  {
    HeldLock work_lock = LockFile(work_file, clock, {&lock});
    AppendToFile(work_lock, work_file, kept);
  }
  WriteFileAtomic(lock, list_name, ReadWholeFile(ResolveDosName(work_file)).value_or(""));
  EraseIfThere(work_file);
}

RemovedModuleFiles ModuleFilesFromConfig(const SysopContext& context) {
  return FilesNamedFrom(context,
                        ReadConfigFile(context.program_dir + kConfigFileName, context.clock));
}

std::optional<RemovedModuleFiles> RemoveModule(const SysopContext& context,
                                               SysopMessages& messages) {
  Clock& clock = context.clock;
  const std::string& program_dir = context.program_dir;

  // The settings INSTALL wrote.
  const std::optional<StoredConfig> stored = ReadConfigFile(program_dir + kConfigFileName, clock);
  if (!stored) {
    (void)messages.EndOnError(
        " KELWICK Un-INSTALL ERROR #1: ",
        "Unable to find IGM config file!  Have you installed yet? |Directory Path:  " +
            program_dir + "|" + "Searched for file:  " + kConfigFileName,
        3000);
    return std::nullopt;
  }
  // The names.
  const std::string lord_path = WithBackslash(stored->config.LordPath);
  const HostFiles host = HostFilesIn(lord_path, context.OnDisk(lord_path));

  // A list to take the entries out of.
  EnsureModuleList(messages, host,
                   {" KELWICK Un-INSTALL ERROR #2: ", "||", kCreatingInLordDirectory}, clock);
  // A list we may not write stays as it is, and so do its copies.
  RequireWritable(host.list);

  // INSTALL's copy goes; two copies of the list before it changes.
  EraseIfThere(ListCopy(host.lord_dir, "CWI"));
  CopyFile(host.list, ListCopy(host.lord_dir, "CWR"));
  CopyFile(host.list, ListCopy(host.lord_dir, "BAK"));

  // Every entry of this program out (a leftover work file goes first).
  RemoveHostEntry(host.list, host.lord_dir + "3RDPARTY.xyz", context.program_path, clock);

  // The news notice, once the list has been rewritten.
  EnsureNewsFile(messages, host,
                 {" KELWICK UNINSTALL ERROR #3:", "||", "Creating a new LORD Daily News file. |"},
                 clock);
  AppendLinesLocked(RemoveNotice(), host.news, clock);

  messages.Tell(" KELWICK UNINSTALL SUCCESS: ", "Un-Install Notice was added to LOGNOW.TXT file.");
  messages.Tell(" KELWICK UNINSTALL: ",
                "First stage of Kelwick's House Un-Install is completed. ||Executing the IGM "
                "Data Files Clean-up process next.");
  return FilesNamedFrom(context, stored);
}

namespace {

// The removal, then the clean-up with the answers given.
CommandEnd RemoveThenCleanUp(const SysopContext& context, SysopMessages& messages,
                             const CleanUpAnswers& answers) {
  const std::optional<RemovedModuleFiles> files = RemoveModule(context, messages);
  if (!files) return CommandEnd::kEndedOnError;
  CleanUpDataFiles(context, messages, *files, answers);
  return CommandEnd::kDone;
}

CommandEnd RemoveInDialogs(SysopSession& session) {
  return RemoveThenCleanUp(session.context, session, CleanUpAskedInDialogs(session.dialogs));
}

// The clean-up follows a declined removal as well; it finds the files
// through the configuration all the same.
CommandEnd CleanUpOnly(SysopSession& session) {
  CleanUpDataFiles(session.context, session, ModuleFilesFromConfig(session.context),
                   CleanUpAskedInDialogs(session.dialogs));
  return CommandEnd::kDone;
}

constexpr KnownOption kRemoveOptions[] = {{"--yes", false}, {"--keep-data", false}};
constexpr const char* kRemoveUsage = "kelwick REMOVE --yes [--keep-data]";

// --yes stands for the confirmation, so a REMOVE is never run by an option
// given by mistake; --keep-data skips the clean-up, which otherwise deletes
// every data file it would ask about.
CommandEnd RemoveFromOptions(const SysopContext& context) {
  OptionMessages messages(context, "REMOVE", kRemoveUsage);
  std::string error;
  const std::optional<CommandOptions> options =
      CommandOptions::Parse(context.options, kRemoveOptions, error);
  if (!options) return messages.Refuse(error);
  if (!options->Has("--yes"))
    return messages.Refuse("--yes is missing, which confirms the removal");
  return RemoveThenCleanUp(context, messages, CleanUpAnsweredAtOnce(options->Has("--keep-data")));
}

}  // namespace

CommandEnd RemoveCommand(const SysopContext& context) {
  if (!context.options.empty()) return RemoveFromOptions(context);
  return RunDialogCommand(context, {DialogCommand::Clear::kFirst, "KELWICK UN-INSTALL: ",
                                    "remove", &RemoveInDialogs, &CleanUpOnly});
}

}  // namespace kw
