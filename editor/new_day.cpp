/*
 * Puts the record in memory back to the start of a day, working on run.record alone. The player
 * number is held to its upper limit first, then a table of totals is walked, and last the flags
 * are cleared through the editor's field table. A total that was not 0 brings up one message box,
 * so the sysop answers the boxes one after another while the reset is under way. Nothing here
 * writes the database or redraws the screen.
 */
#include "editor/new_day.h"

#include "editor/fields.h"

namespace kw::editor {
namespace {

using R = VisitorRecord;


// A field put back to 0, and what the sysop is told when it was below or
// above 0 (the 8-bit fields are never below).
struct ResetCheck {
  // Reads and sets the field as int32_t whatever its stored width, so one loop serves 8, 16 and
  // 32-bit fields.
  NumberMember member;
  // May be nullptr only for a field that cannot read below 0, because NewDayForPlayer hands the
  // chosen text on without checking it.
  const char* when_negative;
  const char* when_positive;
};

// The rows' order is the order of the boxes. A new total needs a row here to be reset; a new flag
// does not.
const ResetCheck kResets[] = {
    {Number<&R::VisitsToday>(), nullptr, " Resetting the Visits field to 0."},
    {Number<&R::HitPointsGained>(), " Reset negative Hit Points field to 0.",
     " Resetting the Hit Points field to 0."},
    {Number<&R::MaxHitPointsGained>(), " Reset negative Max Hit-Points field to 0.",
     " Resetting the Max Hit-Points field to 0."},
    {Number<&R::StrengthGained>(), " Reset negative Strength Points field to 0.",
     " Resetting the Strength Points field to 0."},
    {Number<&R::DefenseGained>(), " Reset negative Defense Points field to 0.",
     " Resetting the Defense Points field to 0."},
    {Number<&R::CharmGained>(), " Reset negative Charm Points field to 0.",
     " Resetting the Charm Points field to 0."},
    {Number<&R::GoldCoins>(), " Reset negative Gold field to 0.", " Resetting the Gold field to 0."},
    {Number<&R::GemsFound>(), " Reset negative Gems field to 0.", " Resetting the Gems field to 0."},
    {Number<&R::WisdomPoints>(), " Reset negative Wisdom Points field to 0.",
     " Resetting the Wisdom Points field to 0."},
    {Number<&R::KidsAdopted>(), nullptr, " Resetting the Adoptions field to 0."},
    {Number<&R::SkillPoints>(), nullptr, " Resetting the Skill Points field to 0."},
    {Number<&R::SkillUsePoints>(), nullptr, " Resetting the Skill Use Points field to 0."},
    {Number<&R::ForestFightsGained>(), " Reset negative Forest Fights field to 0.",
     " Resetting the Forest Fights field to 0."},
};

}  // namespace

void NewDayForPlayer(EditorRun& run) {
  run.console.GotoColRow(5, 24);
  run.console.WriteColorLine(
      "  `0Running `%\"Do New Day for Player\" `0process. 3-second delay.");
  run.console.Pause(kNoticeDelayMs);

  VisitorRecord& record = run.record;
  auto advise = [&run](const char* text) { run.dialogs.MessageBox("Advisory:", text); };
  // 161 becomes 160 with a box, while 160 or less passes without one.
  if (record.PlayerNumber > kMostPlayerNumber) {
    record.PlayerNumber = kMostPlayerNumber;
    advise(" Resetting LORD Player # field to 160.");
  }
  for (const ResetCheck& check : kResets) {
    // Read before the reset, since the sign of the old value picks the message: -5 gives the
    // negative text, 5 the other.
    const int32_t value = check.member.get(record);
    if (value == 0) continue;
    check.member.set(record, 0);
    advise(value < 0 ? check.when_negative : check.when_positive);
  }
  // Flags are found by kind and cleared without a box, so a flag added to the field table is reset
  // here too.
  for (const EditorField& field : EditorFields())
    if (field.kind == FieldKind::kFlag) field.number.set(record, 0);
}

}  // namespace kw::editor
