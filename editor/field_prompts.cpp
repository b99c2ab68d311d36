#include "editor/field_prompts.h"

#include <cassert>

#include "editor/fields.h"
#include "editor/record_access.h"
#include "editor/record_screen.h"

namespace kw::editor {
namespace {

// A flag turns over between 0 and 1; any other byte stays as it is.
int32_t TurnedOver(int32_t flag) {
  if (flag == 0) return 1;
  if (flag == 1) return 0;
  return flag;
}

int32_t AskNumber(EditorRun& run, const EditorField& field) {
  return run.dialogs.NumberPrompt(FieldPrompt(field), field.title, field.number.get(run.record),
                                  field.lowest, field.highest);
}

}  // namespace

void EditField(EditorRun& run, char key) {
  const EditorField* field = FieldOfKey(key);
  assert(field && field->kind != FieldKind::kPlayerNumber);
  const std::string old_text = FieldText(run.record, *field);
  VisitorRecord& record = run.record;
  switch (field->kind) {
    case FieldKind::kText: {
      const size_t longest = static_cast<size_t>(field->highest);
      const std::string answer = run.dialogs.TextPrompt(field->prompt, field->title,
                                                        record.*field->text, longest,
                                                        PromptCase::kAsTyped);
      record.*field->text = answer.substr(0, longest);
      break;
    }
    case FieldKind::kCount:
    case FieldKind::kTotal:
      field->number.set(record, AskNumber(run, *field));
      break;
    case FieldKind::kFlag:
      field->number.set(record, TurnedOver(field->number.get(record)));
      break;
    case FieldKind::kPlayerNumber:
      return;
  }
  if (SaveCurrent(run)) ShowFieldValue(run, *field, old_text);
}

void PlayerNumberKey(EditorRun& run) {
  Console& console = run.console;
  console.GotoColRow(1, 25);
  console.WriteColorLine("  `0The `$LORD Player Number `0field is display-only.  I don't see ");
  console.WriteColorLine("  `0a valid reason to allow it to be edited.  3-second delay. ");
  console.Pause(kNoticeDelayMs);
  if (run.DebugMode) {
    console.BlankLines(1);
    console.WriteColorLine("  `0Usage of `!/DEBUG `0parameter was detected, so user is ");
    console.WriteColorLine("  `0allowed to modify the Player Number field.  Do so with ");
    console.WriteColorLine("  `@CAUTION `0because it is a `@VERY `0important database field.");
    console.Pause(kNoticeDelayMs);
    const EditorField& field = *FieldOfKey('3');
    field.number.set(run.record, AskNumber(run, field));
    SaveCurrent(run);
  }
  DrawRecordScreen(run);
}

}  // namespace kw::editor
