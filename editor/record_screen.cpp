#include "editor/record_screen.h"

#include <algorithm>

#include "console/text.h"
#include "editor/record_access.h"

namespace kw::editor {
namespace {

// Fixed lines and texts of the screen: where, what, and whether a line end
// follows.
struct FixedText {
  int column, row;
  const char* text;
  LabelEnd end;
};
constexpr FixedText kAfterFields[] = {
    {35, 17, "`#(`%R`#) `0Was Killed Today?`%: `6N/A yet", LabelEnd::kLine},
    {3, 18, "`#(`%S`#) `0Used Fairy Rescue`%: `6N/A yet", LabelEnd::kLine},
    {0, 0, " ", LabelEnd::kLine},  // 0: where the cursor stands
    {3, 20, "`#(`0X`#) `$Search By Player's Name", LabelEnd::kText},
    {35, 20, "`#(`0]`#) `$Advance One Record", LabelEnd::kLine},
    {3, 21, "`#(`0[`#) `$Back Up One Record", LabelEnd::kText},
    {35, 21, "`#(`0*`#) `$New Day For Player", LabelEnd::kLine},
    {0, 0, " ", LabelEnd::kLine},
    {3, 23, "  `$    Input key to change, or `%Q `$to quit and save.", LabelEnd::kText},
};

void WriteAt(Console& console, int column, int row, const std::string& text, LabelEnd end) {
  if (column > 0) console.GotoColRow(column, row);
  if (end == LabelEnd::kLine)
    console.WriteColorLine(text);
  else
    console.WriteColor(text);
}

}  // namespace

void DrawRecordScreen(EditorRun& run) {
  Console& console = run.console;
  console.ClearScreen();
  console.GotoColRow(1, 1);
  console.WriteColorLine(std::string("     `!** `$Kelwick's House `!Player Database Editor `0") +
                         kEditorVersion + " `!**");
  console.WriteColorLine("     `!KELWPLAY.DAT `%Record Number:  `$`$" +
                         std::to_string(run.CurrentIndex + 1) + " `%of `@" +
                         std::to_string(CountRecords(run)));
  console.WriteColorLine(" ");
  for (const EditorField& field : EditorFields())
    WriteAt(console, field.column, field.row, field.label + FieldText(run.record, field),
            field.end);
  for (const FixedText& fixed : kAfterFields)
    WriteAt(console, fixed.column, fixed.row, fixed.text, fixed.end);
}

void ShowFieldValue(EditorRun& run, const EditorField& field, const std::string& old_text) {
  // A value the module stored outside the prompts' bounds (a negative
  // total) can be wider than the field's blank; all of it goes.
  const int shown = static_cast<int>(run.console.StripTilde(old_text).size());
  const int width = std::max(field.blank_width, shown);
  run.console.GotoColRow(ValueColumn(field), field.row);
  run.console.WriteColor(RepeatChar(' ', width));
  run.console.GotoColRow(ValueColumn(field), field.row);
  run.console.WriteColor(FieldText(run.record, field));
}

}  // namespace kw::editor
