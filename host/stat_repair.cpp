#include "host/stat_repair.h"

#include <span>
#include <string>

#include "console/text.h"
#include "host/bounded_change.h"

namespace kw {

namespace {

using R = HostPlayerRecord;

// One field of the record, of whichever width.
struct FieldRef {
  int8_t R::*int8 = nullptr;
  int16_t R::*int16 = nullptr;
  int32_t R::*int32 = nullptr;

  int64_t Get(const R& record) const {
    if (int8) return record.*int8;
    if (int16) return record.*int16;
    return record.*int32;
  }
  void Set(R& record, int64_t value) const {
    if (int8) record.*int8 = Saturated<int8_t>(value);
    else if (int16) record.*int16 = Saturated<int16_t>(value);
    else record.*int32 = Saturated<int32_t>(value);
  }
  int64_t Max() const { return int8 ? INT8_MAX : int16 ? INT16_MAX : INT32_MAX; }
};
constexpr FieldRef F(int8_t R::*member) { return {member, nullptr, nullptr}; }
constexpr FieldRef F(int16_t R::*member) { return {nullptr, member, nullptr}; }
constexpr FieldRef F(int32_t R::*member) { return {nullptr, nullptr, member}; }

enum class Check { kBelowZero, kZero, kAbove, kPauseIfRepaired };
enum class Shown { kNothing, kNumber, kWithCommas };

// A row of a pass: when `check` holds for the field, it becomes `value` (or
// Level x `per_level`), and the notice is `text` [+ value shown + `tail`].
struct RepairRow {
  Check check;
  FieldRef field = {};
  int64_t limit = 0;      // kAbove
  int64_t value = 0;      // fixed new value
  int64_t per_level = 0;  // nonzero: the new value is Level x per_level
  const char* text = "";
  Shown shown = Shown::kNothing;
  const char* tail = "";
};

constexpr RepairRow kPause{Check::kPauseIfRepaired};

constexpr RepairRow kNegativeRows[] = {
    {Check::kBelowZero, F(&R::Level), 0, 1, 0,
     "  `@NOTICE:  `!Repaired Negative `0Game Level.  `!RESET to `0Level `$1. "},
    {Check::kZero, F(&R::Level), 0, 1, 0,
     "  `@NOTICE:  `!Your `0Game Level `!was set to `%Zero.  `!RESET to `0Level `$1."},
    {Check::kBelowZero, F(&R::HitPoints), 0, 0, 10,
     "  `@NOTICE:  `!Repaired Negative `0Hit-Points.  `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::MaxHitPoints), 0, 0, 10,
     "  `@NOTICE:  `!Repaired Negative `0Max Hit-Points.  `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::Strength), 0, 0, 10,
     "  `@NOTICE:  `!Repaired Negative `0Strength Points.  `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::Charm), 0, 0, 10,
     "  `@NOTICE:  `!Repaired Negative `0Charm Points.  `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::Defense), 0, 0, 12,
     "  `@NOTICE:  `!Repaired Negative `0Defense Points.  `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::Gold), 0, 0, 200,
     "  `@NOTICE:  `!Repaired Negative `0Gold in Hand. `!RESET to `$", Shown::kWithCommas,
     " `!Coins. "},
    {Check::kBelowZero, F(&R::Bank), 0, 0, 200,
     "  `@NOTICE:  `!Repaired Negative `0Gold in Bank. `!RESET to `$", Shown::kWithCommas,
     " `!Coins. "},
    {Check::kBelowZero, F(&R::Experience), 0, 0, 50,
     "  `@NOTICE:  `!Repaired Negative `0Exp. Points. `!RESET to `$", Shown::kWithCommas,
     " `!Points. "},
    {Check::kBelowZero, F(&R::ForestFights), 0, 0, 4,
     "  `@NOTICE:  `!Repaired Negative `0Forest Fights. Points. `!RESET to `$", Shown::kNumber,
     ". "},
    kPause,
    {Check::kBelowZero, F(&R::PlayerFights), 0, 0, 2,
     "  `@NOTICE:  `!Repaired Negative `0Player Fights. `!RESET to `$", Shown::kNumber, ". "},
    {Check::kBelowZero, F(&R::PlayerKills), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Player Kills `!to `0Zero."},
    {Check::kBelowZero, F(&R::Lays), 0, 0, 0, "  `@NOTICE:  `!RESET Negative `0Lay Points `!to `0Zero."},
    {Check::kBelowZero, F(&R::Kids), 0, 0, 0, "  `@NOTICE:  `!RESET Negative `0Kids `!to `0Zero."},
    {Check::kBelowZero, F(&R::GamesWon), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Games Won `!to `0Zero."},
    {Check::kBelowZero, F(&R::Gems), 0, 10, 0, "  `@NOTICE:  `!RESET Negative `0Gems `!to `$10 `0Gems."},
    {Check::kBelowZero, F(&R::ArmourNumber), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Armour Number `!to `0Zero."},
    {Check::kBelowZero, F(&R::WeaponNumber), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Weapon Number `!to `0Zero."},
    {Check::kBelowZero, F(&R::DeathKnightSkill), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Death Knight `%Skill Points `!to `0Zero."},
    {Check::kBelowZero, F(&R::MysticalSkill), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Mystical `%Skill Points `!to `0Zero."},
    kPause,
    {Check::kBelowZero, F(&R::ThievingSkill), 0, 0, 0,
     "  `@NOTICE:  `!RESET Negative `0Thieving `%Skill Points `!to `0Zero."},
    {Check::kBelowZero, F(&R::DeathKnightUses), 0, 1, 0,
     "  `@NOTICE:  `!RESET Negative `0Death Knight `%Skill Use Points `!to `$1."},
    {Check::kBelowZero, F(&R::MysticalUses), 0, 1, 0,
     "  `@NOTICE:  `!RESET Negative `0Mystical `%Skill Use Points `!to `$1."},
    {Check::kBelowZero, F(&R::ThievingUses), 0, 1, 0,
     "  `@NOTICE:  `!RESET Negative `0Thieving `%Skill Use Points `!to `$1."},
};

constexpr RepairRow Above(FieldRef field, int64_t limit, const char* text) {
  return {Check::kAbove, field, limit, limit, 0, text};
}

constexpr RepairRow kOverRangeRows[] = {
    Above(F(&R::Level), 12,
          "  `@NOTICE:  `!Repaired Over-Range `0Game Level. `!RESET to `0Level `$12. "),
    Above(F(&R::Gold), kTwoBillion,
          "  `@NOTICE:  `!Repaired Over-Range `0Gold in Hand. `!RESET to `$Two Billion `!Coins. "),
    Above(F(&R::Bank), kTwoBillion,
          "  `@NOTICE:  `!Repaired Over-Range `0Gold in Bank. `!RESET to `$Two Billion `!Coins. "),
    Above(F(&R::Experience), kTwoBillion,
          "  `@NOTICE:  `!Repaired Over-Range `0Exp. Points. `!RESET to `$Two Billion `!Points. "),
    Above(F(&R::ArmourNumber), 15, "  `@NOTICE:  `!RESET Over-Range `0Armour Number `!to `$15."),
    Above(F(&R::WeaponNumber), 15, "  `@NOTICE:  `!RESET Over-Range `0Weapon Number `!to `$15."),
    Above(F(&R::DeathKnightSkill), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Death Knight `%Skill Points `!to `$100."),
    Above(F(&R::MysticalSkill), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Mystical `%Skill Points `!to `$100."),
    Above(F(&R::ThievingSkill), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Thieving `%Skill Points `!to `$100."),
    Above(F(&R::HitPoints), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Hit-Points `!down to `$32,000."),
    Above(F(&R::MaxHitPoints), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Max Hit-Points `!down to `$32,000."),
    kPause,
    Above(F(&R::ForestFights), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Forest Fights `!down to `$32,000."),
    Above(F(&R::PlayerFights), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Player Fights `!down to `$32,000."),
    Above(F(&R::Defense), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Defense Points `!down to `$32,000."),
    Above(F(&R::Strength), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Strength Points `!down to `$32,000."),
    Above(F(&R::Charm), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Charm Points `!down to `$32,000."),
    Above(F(&R::Gems), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Gems `!down to `$32,000."),
    Above(F(&R::Lays), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Lays `!down to `$32,000."),
    Above(F(&R::GamesWon), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Games Won `!down to `$32,000."),
    Above(F(&R::Kids), kStatCap, "  `@NOTICE:  `!RESET Over-Range `0Kids `!down to `$32,000."),
    Above(F(&R::PlayerKills), kStatCap,
          "  `@NOTICE:  `!RESET Over-Range `0Player Kill Points `!down to `$32,000."),
    kPause,
    Above(F(&R::DeathKnightUses), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Death Knight `%Skill Use Points `!to `$100."),
    Above(F(&R::MysticalUses), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Mystical `%Skill Use Points `!to `$100."),
    Above(F(&R::ThievingUses), 100,
          "  `@NOTICE:  `!RESET Over-Range `0Thieving `%Skill Use Points `!to `$100."),
    kPause,
};

constexpr const char* kNegativeClosing[] = {
    "",
    "  `0Finished repairing any negative `@LORD `0Stats that you had",
};

constexpr const char* kOverRangeClosing[] = {
    "",
    "  `0Finished limited repair of any Over-Range `@LORD `0Stats that you ",
};

constexpr const char* kOverRangeExplanation[] = {
    "  `%This IGM only repairs these LORD stats if they have invalid values: ",
    "    `!Experience, Gold stats, Skill Points stats, Armour Number, ",
    "    `!Weapon Number, HitPoints, Max HitPoints, Forest Fights, Player ",
    "    `!Fights, Defense Points, Strength Points, Charm Points, Gems, ",
    "    `!Lays, Games Won, Kids, Game Level, and Player Kills.",
    "",
    "  `!Skill Use Points `%fields are not allowed to go over ",
    "  `$100 `%points, as of `#Dec. 11, 2006. ",
};

bool Fires(const RepairRow& row, int64_t value) {
  switch (row.check) {
    case Check::kBelowZero: return value < 0;
    case Check::kZero: return value == 0;
    case Check::kAbove: return value > row.limit;
    case Check::kPauseIfRepaired: return false;
  }
  return false;
}

int64_t NewValue(const RepairRow& row, const R& record) {
  if (row.per_level == 0) return row.value;
  int64_t value = int64_t{record.Level} * row.per_level;
  return value > row.field.Max() ? kStatCap : value;
}

void WriteLine(Console& console, const char* line) {
  if (*line == '\0') console.BlankLines(1);
  else console.WriteColorLine(line);
}

// Walks the rows in order; returns the repairs made.
int WalkRows(std::span<const RepairRow> rows, R& record, Console& console) {
  uint8_t repaired = 0;
  for (const RepairRow& row : rows) {
    if (row.check == Check::kPauseIfRepaired) {
      if (repaired >= 1) console.Pause(1500);
      continue;
    }
    if (!Fires(row, row.field.Get(record))) continue;
    int64_t value = NewValue(row, record);
    row.field.Set(record, value);
    std::string notice = row.text;
    if (row.shown == Shown::kNumber) notice += NumText(static_cast<int32_t>(value));
    if (row.shown == Shown::kWithCommas) notice += CommaText(static_cast<int32_t>(value));
    notice += row.tail;
    console.WriteColorLine(notice);
    ++repaired;
  }
  return repaired;
}

// "<start>Fixed N invalid Stats." closes both passes' summaries.
void CountLine(Console& console, const char* start, int repaired) {
  console.WriteColorLine(std::string(start) + "Fixed `$" + NumText(repaired) + " `!invalid Stats.");
}

void ReturningLines(Console& console) {
  console.BlankLines(1);
  console.WriteColorLine("  `0Returning to normal IGM operations in `$3 `0seconds.");
  console.BlankLines(1);
  console.Pause(3000);
}

}  // namespace

int RepairNegativeStats(HostState& host, Console& console, Clock& clock) {
  int repaired = WalkRows(kNegativeRows, host.record, console);
  if (repaired == 0) return 0;
  MarkOnlineAndSave(host, clock);
  for (const char* line : kNegativeClosing) WriteLine(console, line);
  CountLine(console, "  `0today.  ", repaired);
  ReturningLines(console);
  return repaired;
}

int RepairOverRangeStats(HostState& host, Console& console, Clock& clock) {
  int repaired = WalkRows(kOverRangeRows, host.record, console);
  if (repaired == 0) return 0;
  MarkOnlineAndSave(host, clock);
  for (const char* line : kOverRangeClosing) WriteLine(console, line);
  CountLine(console, "  `0had today.  ", repaired);
  console.BlankLines(1);
  for (const char* line : kOverRangeExplanation) WriteLine(console, line);
  ReturningLines(console);
  return repaired;
}

}  // namespace kw
