#include "gamefiles/usage_report.h"

#include <optional>
#include <string_view>

#include "console/text.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "ui/pager.h"
#include "visitors/data_files.h"
#include "visitors/notices.h"

namespace kw {

namespace {

constexpr int kRowsPerPage = 15;
constexpr int kFirstRecordRow = 6;
constexpr std::string_view kLineEnd = "\r\n";

// ---- The report file ----

// One column of a record line: the text and the width it is padded or cut to.
struct FileCell {
  std::string text;
  int width;
};

std::string FileLine(std::initializer_list<FileCell> cells) {
  std::string line;
  for (const FileCell& cell : cells) line += PadAfter(cell.text, cell.width, ' ');
  return line;
}

std::string FileLineOfReport1(const VisitorRecord& r) {
  return FileLine({{r.LordName, 24},
                   {CommaText(r.GemsFound), 9},
                   {CommaText(r.GoldCoins), 14},
                   {NumText(r.VisitsToday), 9},
                   {NumText(r.KidsAdopted), 10},
                   {CommaText(r.WisdomPoints), 11}});
}

std::string FileLineOfReport2(const VisitorRecord& r) {
  return FileLine({{r.LordName, 23},
                   {NumText(r.MaxHitPointsGained), 8},
                   {NumText(r.StrengthGained), 9},
                   {NumText(r.DefenseGained), 9},
                   {NumText(r.CharmGained), 9},
                   {NumText(r.SkillPoints), 9},
                   {NumText(r.ForestFightsGained), 6}});
}

// ---- The report screens ----

// Where a cell of a record row starts and what is written after its value
// (the last cell ends the line instead).
struct ScreenColumn {
  int column;
  std::string_view after;
};

struct ScreenReport {
  char number;  // '1' or '2'
  std::string_view equals_line;
  std::string_view heading_top;
  std::string_view heading_bottom;
  std::string_view missing_name_line;
  std::vector<ScreenColumn> columns;
  std::vector<std::string> (*cells)(const VisitorRecord&);
};

std::vector<std::string> ScreenCellsOfReport1(const VisitorRecord& r) {
  return {CommaText(r.GemsFound), CommaText(r.GoldCoins), NumText(r.VisitsToday),
          NumText(r.KidsAdopted), CommaText(r.WisdomPoints)};
}

std::vector<std::string> ScreenCellsOfReport2(const VisitorRecord& r) {
  return {CommaText(r.MaxHitPointsGained), CommaText(r.StrengthGained),
          CommaText(r.DefenseGained),      CommaText(r.CharmGained),
          NumText(r.SkillPoints),          CommaText(r.ForestFightsGained)};
}

const ScreenReport& Report1() {
  static const ScreenReport report{
      '1',
      "`!============================================================================= ",
      "`0                        Gems     Gold          Visits   Kids      Wisdom      ",
      "`0LORD Name               Found    Found         Today    Adopted   Points      ",
      " `@ERROR: `%Current player's name is missing from `#KELWPLAY.DAT.",
      {{1, "    "}, {25, "   "}, {34, "   "}, {48, "   "}, {57, "   "}, {67, ""}},
      &ScreenCellsOfReport1};
  return report;
}

const ScreenReport& Report2() {
  static const ScreenReport report{
      '2',
      "`$========================================================================== ",
      "`0                       Max     Str.     Defense  Charm    Skill    Forest  ",
      "`0LORD Name              HPs.    Points   Points   Points   Points   Fights  ",
      " `%ERROR:  `!The current player's name was missing from `$KELWPLAY.DAT.",
      {{1, "   "}, {24, "   "}, {32, "   "}, {41, "   "}, {50, "   "}, {59, "   "}, {68, ""}},
      &ScreenCellsOfReport2};
  return report;
}

void ScreenHeader(Console& console, const ScreenReport& report, int page) {
  console.WriteColorLine(std::string("     `0Kelwick's House:  `$Visitors Usage Report `0#") +
                         report.number + ", `!Page " + NumText(page) + "`0:");
  console.WriteColorLine(report.equals_line);
  console.WriteColorLine(report.heading_top);
  console.WriteColorLine(report.heading_bottom);
  console.WriteColorLine(report.equals_line);
}

void ScreenRow(Console& console, const ScreenReport& report, const std::string& name,
               const VisitorRecord& record, int row) {
  std::vector<std::string> values = report.cells(record);
  values.insert(values.begin(), name);
  for (size_t i = 0; i < report.columns.size(); ++i) {
    const ScreenColumn& cell = report.columns[i];
    console.GotoColRow(cell.column, row);
    std::string text = "`$" + values[i];
    if (i + 1 == report.columns.size())
      console.WriteColorLine(text);
    else
      console.WriteColor(text + std::string(cell.after));
  }
}

// Lists one report from page `page` on; `page` ends as the last page shown.
void ListReport(Console& console, const ScreenReport& report,
                const std::vector<VisitorRecord>& records, const VisitorIdentity& visitor,
                int& page) {
  ScreenHeader(console, report, page);
  int on_page = 0;
  int row = kFirstRecordRow;
  for (const VisitorRecord& record : records) {
    ++on_page;
    std::string name = record.LordName;
    // The current player's own record with a lost name: said so, and shown
    // with the name from the host record (the file is not changed).
    if (record.LordName == kBlank && record.PlayerNumber == PlayerNumberField(visitor.record_number)) {
      console.WriteColorLine(report.missing_name_line);
      ++row;
      name = visitor.Name.substr(0, kLordNameCapacity);
    }
    ScreenRow(console, report, name, record, row);
    ++row;
    if (on_page == kRowsPerPage) {
      on_page = 0;
      row = kFirstRecordRow;
      ++page;
      console.BlankLines(1);
      console.MorePrompt();
      console.ClearScreen();
      ScreenHeader(console, report, page);
    }
  }
}

}  // namespace

std::string UsageReportText(const std::vector<VisitorRecord>& records, const CalendarTime& now) {
  const std::string equals1 = std::string(77, '=') + " ";
  const std::string equals2 = std::string(74, '=') + " ";
  std::string text;
  auto line = [&text](std::string_view content) {
    text += content;
    text += kLineEnd;
  };
  line("       Kelwick's House IGM:  Visitors Usage Report #1:  ");
  line(equals1);
  line("                                               Visits   Kids      Wisdom  ");
  line("LORD Name               Gems     Gold          Today    Adopted   Points  ");
  line(equals1);
  for (const VisitorRecord& record : records) line(FileLineOfReport1(record));
  line(" ");
  line(" ");
  line("       Kelwick's House IGM:  Visitors Usage Report #2:  ");
  line(equals2);
  line("                       Max     Str.     Defense  Charm    Skill    Forest  ");
  line("LORD Name              HPs.    Points   Points   Points   Points   Fights  ");
  line(equals2);
  for (const VisitorRecord& record : records) line(FileLineOfReport2(record));
  line(" ");
  line(" ");
  line("   KELWICK.EXE:  Completed file update at " + ClockText(now));
  line("   on " + DateText(now) + ".");
  line(" ");
  return text;
}

void WriteUsageReportFile(Console& console, Clock& clock, const std::string& program_dir) {
  const std::string report = JoinPath(program_dir, kUsageReportName);
  const std::string database = JoinPath(program_dir, kVisitorDatabaseName);
  {
    // Hand over hand: the report's lock is taken before the database's is
    // let go, so reports are put in place in the order their snapshots were
    // read, and no node waits for the busy database's lock while it holds
    // the report's (the report's holder only writes and renames).
    HeldLock database_lock = LockFile(database, clock);
    std::optional<std::string> bytes = ReadWholeFile(database);
    HeldLock report_lock = LockFile(report, clock, {&database_lock});
    UnlockFile(database_lock);
    std::vector<VisitorRecord> records = bytes ? DecodeVisitorRecords(*bytes) : std::vector<VisitorRecord>{};
    // A report is rebuilt from the database at every visit's end and by
    // REPORT, so it is written as a derived file (no flush under the lock).
    WriteFileAtomic(report_lock, report, UsageReportText(records, clock.Now()), WhenThere::kReplace,
                    Durability::kDerived);
    UnlockFile(report_lock);
  }
  console.Pause(2500);
}

void ShowUsageReports(Console& console, Clock& clock, const std::string& program_dir,
                      const VisitorFiles& files, const VisitorIdentity& visitor,
                      VisitorState& state) {
  ShowVisitorNotices(console, files, SaveVisitorRecord(clock, files, visitor, state));
  const std::string database = JoinPath(program_dir, kVisitorDatabaseName);
  console.WriteColorLine("  `!Clearing screen in `$4 `!seconds to show `0IGM Usage Reports.");
  console.Pause(4000);
  console.ClearScreen();
  int page = 1;
  if (!FileThere(database)) {
    console.BlankLines(1);
    console.WriteColorLine("  `$No one has visited `0Kelwick's House `$so far today.");
    console.WriteColorLine("  `!Or the IGM's player database file has been deleted.");
    console.BlankLines(1);
    return;
  }
  // Each report lists the records as they were when it started. They are read
  // under the lock and the lock is released before the first page is shown,
  // so other nodes never wait for this player to read a page.
  ListReport(console, Report1(), ReadAllVisitorRecords(clock, database), visitor, page);
  console.BlankLines(1);
  console.WriteColorLine(
      "    `0Displaying 2nd `%Visitors Usage Report `0after `6PAUSE `0on new screen.");
  console.BlankLines(1);
  console.MorePrompt();
  console.ClearScreen();
  ++page;
  ListReport(console, Report2(), ReadAllVisitorRecords(clock, database), visitor, page);
  console.BlankLines(1);
}

void ShowHistoryNotes(Console& console, Clock& clock, const std::string& igm_path) {
  const std::string name = JoinPath(igm_path, kHistoryNotesName);
  std::optional<std::string> content;
  if (FileThere(name)) {
    HeldLock lock = LockFile(name, clock);
    content = ReadWholeFile(name, Links::kFollow);
    UnlockFile(lock);
  }
  if (!content) {
    console.WriteColorLine(
        "  `!Could not locate the History Notes file `$KELWHIST.TXT `!for display.");
    console.BlankLines(1);
    return;
  }
  console.BlankLines(1);
  console.WriteColorLine("     `%Displaying the History Notes file in 4 seconds: ");
  console.WriteColorLine("     `!Name of file:  `$" + name + " ");
  console.BlankLines(1);
  console.WriteColorLine("  `%NOTE:  Text is displaying in Light Green color.");
  console.BlankLines(1);
  console.Pause(4000);
  console.ClearScreen();
  // The notes are read whole, so no lock is held while the player reads them.
  const PagerSteps steps{
      [&console](const std::string& line) { console.WriteColorLine(" `0" + line + " "); },
      [&] {
        console.WriteColorLine("  `!Ready to display next screen of data `%...");
        console.MorePrompt();
        console.ClearScreen();
        console.WriteColorLine("   `!Displaying contents of the: `$" + name + " `!file:");
        console.BlankLines(1);
      }};
  ShowPaged(SplitLines(*content), PageShape{}, steps);
  console.BlankLines(1);
}

}  // namespace kw
