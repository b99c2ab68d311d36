// REPORT: rewrites the usage report file from today's visitor database on the
// local screen, shows it in the file viewer and removes leftover locks.
#include <string_view>

#include "console/console.h"
#include "console/text.h"
#include "gamefiles/usage_report.h"
#include "platform/files.h"
#include "sysop/commands.h"
#include "sysop/file_viewer.h"
#include "ui/local_device.h"
#include "visitors/data_files.h"
#include "visitors/database.h"

namespace kw {

namespace {
void PlainLine(Console& console, std::string_view line) { console.device().WriteLn(line); }
}  // namespace

CommandEnd WriteAndShowReport(Console& console, Clock& clock, const std::string& program_dir,
                              const FileViewerFunction& file_viewer) {
  PlainLine(console, " ");
  const std::string report = JoinPath(program_dir, kUsageReportName);
  PlainLine(console, FileThere(report)
                         ? "     Rewriting the IGM Usage Reports file - KELW-USE.TXT."
                         : "     Creating the IGM Usage Reports file - KELW-USE.TXT.");
  const std::string database = JoinPath(program_dir, kVisitorDatabaseName);
  if (!FileThere(database)) {
    for (std::string_view line :
         {std::string_view(" "), std::string_view("  ERROR: Could not locate KELWPLAY.DAT IGM database file."),
          std::string_view("  Please make sure you have one before using KHOUSE4 REPORT."),
          std::string_view(" ")})
      PlainLine(console, line);
    PlainLine(console, "  File searched for:  " + database);
    PlainLine(console, "  Report File used:   " + report);
    PlainLine(console, " ");
    PlainLine(console, "  KELWPLAY.dat needs to be in the Kelwick's House directory for ");
    PlainLine(console, "  the KHOUSE4 REPORT process to work correctly.");
    PlainLine(console, " ");
    console.Pause(3000);
    return CommandEnd::kEndedOnError;
  }
  WriteUsageReportFile(console, clock, program_dir);
  PlainLine(console, " ");
  PlainLine(console, "     Finished writing the Kelwick's House's IGM Usage Reports.");
  file_viewer(report);
  PlainLine(console, "  Executing temporary IGM data files clean-up process. ");
  int removed = RemoveLeftoverLocks(program_dir, clock.lock_trace());
  if (removed > 0) {
    PlainLine(console, " ");
    PlainLine(console, "  Deleted " + NumText(removed) + " temporary IGM data files.  3 seconds delay. ");
    console.Pause(3000);
  }
  PlainLine(console, " ");
  PlainLine(console, "     3-seconds delay before KHOUSE4 REPORT process terminates.");
  console.Pause(3000);
  return CommandEnd::kDone;
}

CommandEnd ReportCommand(const SysopContext& context) {
  LocalDevice device(context.screen, context.terminal, context.clock);
  Console console(device);
  return WriteAndShowReport(console, context.clock, context.program_dir,
                            [&context](const std::string& name) { FileViewer(context, name); });
}

}  // namespace kw
