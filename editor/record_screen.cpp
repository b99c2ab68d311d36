/*
 * Draws the record screen from two tables: the editor's fields, with values read from run.record,
 * and then the fixed texts below them. A full draw clears the screen first, while a single changed
 * value can be rewritten in place. Both ways take the position and the value text from the same
 * field entry, so they agree on where a value stands.
 */
#include "editor/record_screen.h"

#include "console/text.h"
#include "editor/record_access.h"
#include "ui/placed_text.h"

namespace kw::editor {
namespace {

// Fixed lines and texts of the screen: where, what, and whether a line end
// follows.
struct FixedText {
  int column, row;
  const char* text;
  TextEnd end;
};
// Written from top to bottom. The order counts, because an entry at 0, 0 continues where the one
// before it left the cursor.
constexpr FixedText kAfterFields[] = {
    {35, 17, "`#(`%R`#) `0Was Killed Today?`%: `6N/A yet", TextEnd::kLine},
    {3, 18, "`#(`%S`#) `0Used Fairy Rescue`%: `6N/A yet", TextEnd::kLine},
    {0, 0, " ", TextEnd::kLine},  // 0: where the cursor stands
    {3, 20, "`#(`0X`#) `$Search By Player's Name", TextEnd::kText},
    {35, 20, "`#(`0]`#) `$Advance One Record", TextEnd::kLine},
    {3, 21, "`#(`0[`#) `$Back Up One Record", TextEnd::kText},
    {35, 21, "`#(`0*`#) `$New Day For Player", TextEnd::kLine},
    {0, 0, " ", TextEnd::kLine},
    {3, 23, "  `$    Input key to change, or `%Q `$to quit and save.", TextEnd::kText},
};

}  // namespace

void DrawRecordScreen(EditorRun& run) {
  Console& console = run.console;
  console.ClearScreen();
  console.GotoColRow(1, 1);
  console.WriteColorLine(std::string("     `!** `$Kelwick's House `!Player Database Editor `0") +
                         kEditorVersion + " `!**");
  // CurrentIndex counts from 0, so index 0 is shown as record 1. The total is read from the
  // database again at each draw and follows what other nodes add.
  console.WriteColorLine("     `!KELWPLAY.DAT `%Record Number:  `$`$" +
                         std::to_string(run.CurrentIndex + 1) + " `%of `@" +
                         std::to_string(CountRecords(run)));
  console.WriteColorLine(" ");
  // Label and value go out as one text, which puts the value directly after its label, where
  // ShowFieldValue later expects it.
  for (const EditorField& field : EditorFields())
    WriteAt(console, field.column, field.row, field.label + FieldText(run.record, field),
            field.end);
  for (const FixedText& fixed : kAfterFields)
    WriteAt(console, fixed.column, fixed.row, fixed.text, fixed.end);
}

// The caller must take old_text before changing the record, since the new value is read from
// run.record here.
void ShowFieldValue(EditorRun& run, const EditorField& field, const std::string& old_text) {
  // A total the module stored below 0 can be wider than the field's blank.
  RewriteAt(run.console, ValueColumn(field), field.row, field.blank_width, old_text,
            FieldText(run.record, field));
}

}  // namespace kw::editor
