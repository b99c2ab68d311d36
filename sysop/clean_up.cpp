// The second stage of REMOVE: asks about each data file of the module and
// deletes those the sysop answers Yes for (in the dialogs, or all at once
// through REMOVE's options).
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/lock.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "visitors/data_files.h"

namespace kw {

namespace {

enum class Where { kModuleDirectory, kEditorDirectory };

struct CleanUpQuestion {
  const char* file;
  Where where;
  const char* title;
  const char* question;
  const char* deleted;
  const char* kept;
  const char* answer_title;  // nullptr: the question's title
};

constexpr CleanUpQuestion kQuestions[] = {
    {kVisitorDatabaseName, Where::kModuleDirectory,
     " KELWPLAY.DAT DELETION: ", "Do you want to delete the IGM's Player Database File?",
     "The IGM's KELWPLAY.DAT file has been deleted.",
     "Your KELWPLAY.DAT file was not deleted, as requested.", nullptr},
    {kBackupName, Where::kModuleDirectory,
     " KELWBACK.DAT DELETION: ", "Do you want to delete the Player Database Backup File?",
     "The IGM's KELWBACK.DAT file has been deleted.",
     "Your KELWBACK.DAT file was not deleted, as requested.", nullptr},
    {kDayStampName, Where::kModuleDirectory,
     " KELWTIME.DAT DELETION: ", "Do you want to delete the Time/Date Usage File?",
     "The IGM's KELWTIME.DAT file has been deleted.",
     "Your KELWTIME.DAT file was not deleted, as requested.", nullptr},
    {kUsageReportName, Where::kModuleDirectory,
     " KELW-USE.TXT DELETION: ", "Do you want to delete the Usage Reports File?",
     "The IGM's KELW-USE.TXT file has been deleted.",
     "Your KELW-USE.TXT file was not deleted, as requested.", " Usage Report DELETION: "},
    // The configuration the module reads lies in the module directory.
    {kConfigFileName, Where::kModuleDirectory, " KELWICK4.DAT DELETION: ",
     "Do you want to delete the IGM Config File?", "The IGM's KELWICK4.DAT file has been deleted.",
     "Your KELWICK4.DAT file was not deleted, as requested.", nullptr},
    {kEditorConfigName, Where::kEditorDirectory,
     " KELWEDIT.CFG DELETION: ", "Do you want to delete the config file used by KELWEDIT.EXE?",
     "The IGM's KELWEDIT.CFG file has been deleted.",
     "Your KELWEDIT.CFG file was not deleted, as requested.", nullptr},
    {kHistoryNotesName, Where::kModuleDirectory, " KELWHIST.TXT DELETION: ",
     "Do you want to delete the IGM History File?", "The IGM's KELWHIST.TXT file has been deleted.",
     "Your KELWHIST.TXT file was not deleted, as requested.", nullptr},
};

// True when the module list still holds a line naming this program.
bool ListNamesProgram(const std::string& list, const std::string& program_path, Clock& clock) {
  if (list.empty() || !FileThere(list)) return false;
  std::optional<std::string> text;
  {
    HeldLock lock = LockFile(list, clock);
    text = ReadWholeFile(list);
  }
  for (const std::string& line : SplitLines(text.value_or(""), std::string::npos))
    if (ContainsNoCase(program_path, line)) return true;
  return false;
}

}  // namespace

CleanUpAnswers CleanUpAskedInDialogs(Dialogs& dialogs) {
  const auto ask = [&dialogs](const std::string& title, const std::string& question) {
    return dialogs.YesNoBox(title, question);
  };
  return {ask, ask};
}

CleanUpAnswers CleanUpAnsweredAtOnce(bool keep_data) {
  return {[keep_data](const std::string&, const std::string&) { return keep_data; },
          [](const std::string&, const std::string&) { return true; }};
}

void CleanUpDataFiles(const SysopContext& context, SysopMessages& messages,
                      const RemovedModuleFiles& files, const CleanUpAnswers& answers) {
  if (answers.skip(" KELWICK CLEANUP QUERY: ",
                   "Do you wish to SKIP deleting IGM data files? ||The data files used by "
                   "Kelwick's House IGM are KELWPLAY.DAT,  |KELWTIME.DAT, KELW-USE.TXT, "
                   "KELWICK4.DAT, and KELWEDIT.CFG. ||Select YES to SKIP process, or NO to "
                   "START files deletion process.")) {
    messages.Tell(" KELWICK ADVISORY: ",
                  "The IGM data files deletion process was SKIPPED as requested. |This IGM's "
                  "Un-Install process is now completely finished. ||Exiting KELWICK REMOVE "
                  "command in 3 seconds.");
    messages.Pause(3000);
    return;
  }
  for (const CleanUpQuestion& q : kQuestions) {
    const std::string& directory =
        q.where == Where::kModuleDirectory ? files.igm_dir : files.editor_dir;
    const char* answer_title = q.answer_title ? q.answer_title : q.title;
    if (answers.delete_file(q.title, q.question)) {
      // REMOVE finds the game's directory through KELWICK4.DAT: while the
      // game's list still names this program (a declined removal), the file
      // stays, so a later REMOVE can take the entry out.
      if (q.file == std::string_view(kConfigFileName) &&
          ListNamesProgram(files.module_list, context.program_path, context.clock)) {
        messages.Tell(answer_title,
                      "Your KELWICK4.DAT file was kept:  3RDPARTY.DAT still names this "
                      "IGM, |and REMOVE needs the file to take that entry out.");
        continue;
      }
      DeleteFile(directory + q.file);
      // Said also when there was nothing to delete: the file is gone.
      messages.Tell(answer_title, q.deleted);
    } else {
      messages.Tell(answer_title, q.kept);
    }
  }
}

}  // namespace kw
