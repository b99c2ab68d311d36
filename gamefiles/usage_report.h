// The usage reports over today's visitor database (the file KELW-USE.TXT and
// the report screens shown at the end of a visit) and the history-notes
// viewer.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "visitors/database.h"
#include "visitors/visitor_record.h"

namespace kw {

// The whole text of KELW-USE.TXT for these records, lines ended by CR LF.
std::string UsageReportText(const std::vector<VisitorRecord>& records, const CalendarTime& now);

// Rewrites `program_dir` + "KELW-USE.TXT" from `program_dir` + "KELWPLAY.DAT"
// under the locks of both (report first), then pauses 2.5 seconds.
void WriteUsageReportFile(Console& console, Clock& clock, const std::string& program_dir);

// Saves the visitor's record, then shows report #1 and report #2 to the
// player, 15 rows a page, the page numbers of report #2 going on from those of
// report #1.
void ShowUsageReports(Console& console, Clock& clock, const std::string& program_dir,
                      const VisitorFiles& files, const VisitorIdentity& visitor,
                      VisitorState& state);

// Shows `igm_path` + "KELWHIST.TXT" to the player page by page.
void ShowHistoryNotes(Console& console, Clock& clock, const std::string& igm_path);

}  // namespace kw
