/*
 * Turns the notices returned by the database's calls into coloured console text, in the order of
 * the list. A change of name or player number gets a short heading and detail with a timed pause;
 * a rebuilt database gets a long report that ends at a prompt. The file paths are used just as
 * text to print, and no file is opened here. The calls block while the player reads, so they
 * belong after the database work, not inside it.
 */
#include "visitors/notices.h"

namespace kw {

namespace {

constexpr int kNoticePauseMs = 3000;
// CreatedText spells out "4 seconds" in its text, so this value and that line have to change
// together.
constexpr int kCreatedPauseMs = 4000;

// Both strings arrive with their colour codes in place. The pause comes last, so when a visit
// yields two changes the first stays readable for three seconds before the second is printed.
void ChangeNotice(Console& console, const std::string& heading, const std::string& detail) {
  console.BlankLines(1);
  console.WriteColorLine(heading);
  console.WriteColorLine(detail);
  console.BlankLines(1);
  console.Pause(kNoticePauseMs);
}

// Printed from the middle of RestoreText when there was no backup to use; its pause therefore runs
// before the lines about the lost records appear.
void CreatedText(Console& console, const VisitorFiles& files) {
  console.BlankLines(1);
  console.WriteColorLine("  `@ERROR:  `!Could not locate the IGM's `0Player Database file.");
  console.WriteColorLine("    `!Searched for:  `$" + files.database);
  console.BlankLines(1);
  console.WriteColorLine("    `!Created new database record.  Please be patient.");
  console.BlankLines(1);
  console.WriteColorLine("  `!Finished creating a new player database file.");
  console.BlankLines(1);
  console.WriteColorLine("  `!Continuing with normal IGM execution in `%4 `!seconds.");
  console.BlankLines(1);
  console.Pause(kCreatedPauseMs);
}

void RestoreText(Console& console, const VisitorFiles& files, bool restored) {
  console.WriteColorLine("  `%Executing `$Restore Database File from Backup `%process.");
  console.BlankLines(1);
  console.WriteColorLine("  `%Restoring Player Database File from IGM Entry using the IGM's ");
  console.WriteColorLine("  `!KELWBACK.DAT `%file.  This is intended to protect every one's ");
  console.WriteColorLine("  `%IGM database records if the player database is lost. ");
  console.WriteColorLine("  `%Some data will still be lost though.");
  console.BlankLines(1);
  console.WriteColorLine("  `!Completed restoration of Player Database File from Backup file.");
  console.WriteColorLine("    `0Used file:     `$" + files.backup);
  console.WriteColorLine("    `0Created file:  `#" + files.database);
  console.BlankLines(1);
  // The flag comes from the notice's kind, not from a look at the disk: the database's work is
  // over by now.
  if (restored) {
    console.WriteColorLine("  `!Player Database File Restoration was `$successful.");
    console.WriteColorLine("  `!The `0KELWPLAY.DAT `!file was recreated from its backup.");
  } else {
    console.WriteColorLine("  `!Player Database File Restoration `@FAILED `!to work.");
    console.BlankLines(1);
    CreatedText(console, files);
    console.BlankLines(1);
    console.WriteColorLine("  `!All records for other IGM Users were unfortunately `@LOST!");
    console.WriteColorLine("  `!The new database file only covers `%YOUR `!current visit's stats.");
  }
  console.BlankLines(1);
  console.WriteColorLine("  `%Resuming normal IGM execution process after pause.");
  // Waits for the player instead of a fixed time, unlike the change notices.
  console.MorePrompt();
  console.BlankLines(1);
}

}  // namespace

void ShowVisitorNotices(Console& console, const VisitorFiles& files,
                        const std::vector<VisitorNotice>& notices) {
  // An empty list prints nothing. The switch has no default, so a kind added to VisitorNoticeKind
  // stays silent until it gets a case here.
  for (const VisitorNotice& notice : notices) {
    switch (notice.kind) {
      case VisitorNoticeKind::kLordNameChanged:
        ChangeNotice(console, "  `@NOTICE:  `%Detected change in incoming player's `@LORD `!Name.",
                     "    `0Reset database record to use current `@LORD `!name: `$" +
                         notice.detail + "`0.");
        break;
      case VisitorNoticeKind::kPlayerNumberChanged:
        ChangeNotice(console, "  `@NOTICE:  `%Detected change in player's `@LORD `!Player Number.",
                     "    `0Reset database record to use your current `!player number: `$" +
                         notice.detail + "`0.");
        break;
      case VisitorNoticeKind::kRestoredFromBackup:
        RestoreText(console, files, true);
        break;
      case VisitorNoticeKind::kRecreatedAlone:
        RestoreText(console, files, false);
        break;
    }
  }
}

}  // namespace kw
