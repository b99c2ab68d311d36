#include "editor/fields.h"

#include <array>

#include "console/console.h"
#include "console/text.h"

namespace kw::editor {
namespace {

using R = VisitorRecord;
constexpr TextEnd kText = TextEnd::kText;
constexpr TextEnd kLine = TextEnd::kLine;

EditorField Total(char key, const char* label, int column, int row, TextEnd end, int blank,
                  NumberMember member, const char* prompt, const char* title, int32_t highest) {
  return {key, label, column, row, end, blank, FieldKind::kTotal, nullptr, member, "`$",
          prompt, title, 0, highest};
}
EditorField Count(char key, const char* label, int column, int row, TextEnd end,
                  NumberMember member, const char* prompt, const char* title, int32_t highest) {
  return {key, label, column, row, end, 5, FieldKind::kCount, nullptr, member, "`$",
          prompt, title, 0, highest};
}
EditorField Flag(char key, const char* label, int column, int row, TextEnd end,
                 NumberMember member) {
  return {key, label, column, row, end, 5, FieldKind::kFlag, nullptr, member};
}

constexpr int32_t kMostPoints = 8000;
constexpr int32_t kBillion = 1000000000;
constexpr int32_t kMostCoins = kBillion;
constexpr int32_t kMostKidsAdopted = 10;
constexpr int32_t kMostSkillPoints = 10;  // the skill points and the skill use points
constexpr int32_t kMostVisits = 5;

const std::array<EditorField, 26> kFields{{
    {'1', "`#(`%1`#) `0Real Name       `%: ", 3, 4, kLine, 50, FieldKind::kText, &R::RealName, {},
     "`!", "Enter REAL name for player", " Player Real Name Change ", 0,
     static_cast<int32_t>(kRealNameCapacity)},
    {'2', "`#(`%2`#) `0LORD Name       `%: ", 3, 5, kText, 20, FieldKind::kText, &R::LordName, {},
     "`$", "Enter LORD Name for player", " Player Lord Name Change ", 0,
     static_cast<int32_t>(kLordNameCapacity)},
    {'3', "`#(`%3`#) `0Player #`%: ", 48, 5, kLine, 0, FieldKind::kPlayerNumber, nullptr,
     Number<&R::PlayerNumber>(), "`@", "Enter player's LORD Player #",
     " LORD Player Number Change ", 0, kMostPlayerNumber},
    Count('4', "`#(`%4`#) `0Visits Today    `%: ", 3, 6, kText, Number<&R::VisitsToday>(),
          "Enter Visits Today", " Visits Today Change", kMostVisits),
    Total('5', "`#(`%5`#) `0Hit-Points      `%: ", 35, 6, kLine, 5, Number<&R::HitPointsGained>(),
          "Enter Hit-Points", " Hit-Points Change", kMostPoints),
    Total('6', "`#(`%6`#) `0Max Hit-Points  `%: ", 3, 7, kText, 5,
          Number<&R::MaxHitPointsGained>(), "Enter Max Hit-Points",
          " Max Hit-Points Change", kMostPoints),
    Total('7', "`#(`%7`#) `0Strength Points `%: ", 35, 7, kLine, 5, Number<&R::StrengthGained>(),
          "Enter Strength Points", " Strength Points Change ", kMostPoints),
    Total('8', "`#(`%8`#) `0Defense Points  `%: ", 3, 8, kText, 5, Number<&R::DefenseGained>(),
          "Enter Defense Points", " Defense Points Change ", kMostPoints),
    Total('9', "`#(`%9`#) `0Charm Points    `%: ", 35, 8, kLine, 5, Number<&R::CharmGained>(),
          "Enter Charm Points", " Charm Points Change ", kMostPoints),
    Total('0', "`#(`%0`#) `0Gold Coins      `%: ", 3, 9, kText, 14, Number<&R::GoldCoins>(),
          "Enter Gold Coins", " Gold Coins Change", kMostCoins),
    Total('A', "`#(`%A`#) `0Gems Found `%: ", 40, 9, kLine, 5, Number<&R::GemsFound>(),
          "Enter Gems Found", " Gems Found Change ", kMostPoints),
    Total('B', "`#(`%B`#) `0Wisdom Points   `%: ", 3, 10, kText, 14, Number<&R::WisdomPoints>(),
          "Enter Wisdom Points", " Wisdom Points Change ", kMostCoins),
    Count('C', "`#(`%C`#) `0Kids Adopted`%: ", 40, 10, kLine, Number<&R::KidsAdopted>(),
          "Enter Kids Found", " Kids Found Change", kMostKidsAdopted),
    Count('D', "`#(`%D`#) `0Skill Points    `%: ", 3, 11, kText, Number<&R::SkillPoints>(),
          "Enter Skill Points", " Skill Points Change ", kMostSkillPoints),
    Count('E', "`#(`%E`#) `0Skill Use Points `%: ", 35, 11, kLine, Number<&R::SkillUsePoints>(),
          "Enter Skill Use Points", " Skill Use Points Change ", kMostSkillPoints),
    Total('F', "`#(`%F`#) `0Forest Fights   `%: ", 3, 12, kText, 6,
          Number<&R::ForestFightsGained>(), "Enter # of Forest Fights",
          " Forest Fights Change ", kMostPoints),
    Flag('G', "`#(`%G`#) `0Had Drink Yet?  `%: ", 35, 12, kLine, Number<&R::HadDrink>()),
    Flag('H', "`#(`%H`#) `0Had Food Yet?   `%: ", 3, 13, kText, Number<&R::HadFood>()),
    Flag('I', "`#(`%I`#) `0Read Book Yet?  `%: ", 35, 13, kLine, Number<&R::ReadBook>()),
    Flag('J', "`#(`%J`#) `0Searched Bed?   `%: ", 3, 14, kText, Number<&R::SearchedBed>()),
    Flag('K', "`#(`%K`#) `0Searched_Closet?`%: ", 35, 14, kLine, Number<&R::SearchedCloset>()),
    Flag('L', "`#(`%L`#) `0Searched Couch? `%: ", 3, 15, kText, Number<&R::SearchedCouch>()),
    Flag('M', "`#(`%M`#) `0Viewed Wall?    `%: ", 35, 15, kLine, Number<&R::ViewedWall>()),
    Flag('N', "`#(`%N`#) `0Visited Attic?  `%: ", 3, 16, kText, Number<&R::VisitedAttic>()),
    Flag('O', "`#(`%O`#) `0Visited CoatRack?`%: ", 35, 16, kLine,
         Number<&R::VisitedCoatRack>()),
    // The fixed "Was Killed" line follows P on its row.
    Flag('P', "`#(`%P`#) `0Had Dessert Yet?`%: ", 3, 17, kText, Number<&R::HadDessert>()),
}};

}  // namespace

std::span<const EditorField> EditorFields() { return kFields; }

const EditorField* FieldOfKey(char key) {
  for (const EditorField& field : kFields)
    if (field.key == key) return &field;
  return nullptr;
}

std::string FieldText(const VisitorRecord& record, const EditorField& field) {
  if (field.kind == FieldKind::kText) return field.value_colour + record.*field.text;
  const int32_t value = field.number.get(record);
  switch (field.kind) {
    case FieldKind::kPlayerNumber:
      return "`@" + NumText(value);
    case FieldKind::kCount:
      return value == 0 ? "`#None" : "`$" + NumText(value);
    case FieldKind::kTotal:
      return value == 0 ? "`#None" : "`$" + CommaText(value);
    case FieldKind::kFlag:
      return value != 0 ? "`!Yes! " : "`@Nope!";
    case FieldKind::kText:
      break;
  }
  return "";
}

std::string FieldText(const VisitorRecord& record, char key) {
  const EditorField* field = FieldOfKey(key);
  return field ? FieldText(record, *field) : "";
}

std::string FieldPrompt(const EditorField& field) {
  if (field.kind == FieldKind::kFlag) return {};
  if (field.kind == FieldKind::kText) return field.prompt;
  const std::string highest = field.highest % kBillion == 0
                                  ? NumText(field.highest / kBillion) + " Billion"
                                  : NumText(field.highest);
  return std::string(field.prompt) + " (" + NumText(field.lowest) + "-" + highest + ")?";
}

int ValueColumn(const EditorField& field) {
  return field.column + static_cast<int>(StripTilde(field.label, BacktickCodes::kOn).size());
}

}  // namespace kw::editor
