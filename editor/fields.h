// The record screen's fields, one table: for each key its label and where it
// stands, the blank width of the in-place update, how its value reads, the
// record's member, and the prompt that changes it. The screen, the in-place
// update and the prompts all walk this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "ui/placed_text.h"
#include "visitors/visitor_record.h"

namespace kw::editor {

enum class FieldKind {
  kText,          // RealName, LordName
  kPlayerNumber,  // shown as it is, also when 0
  kCount,         // 8-bit: plain digits, "None" for 0
  kTotal,         // 16 and 32-bit: digits with commas, "None" for 0
  kFlag,          // once-a-day flag: "Yes!" for any byte but 0
};

// Host player numbers the game has room for.
inline constexpr int32_t kMostPlayerNumber = 160;

// A number member of VisitorRecord, read and written as int32_t.
struct NumberMember {
  int32_t (*get)(const VisitorRecord&);
  void (*set)(VisitorRecord&, int32_t);
};
template <auto Member>
constexpr NumberMember Number() {
  using Stored = std::remove_cvref_t<decltype(std::declval<VisitorRecord&>().*Member)>;
  return {[](const VisitorRecord& record) -> int32_t { return record.*Member; },
          [](VisitorRecord& record, int32_t value) { record.*Member = static_cast<Stored>(value); }};
}

struct EditorField {
  char key;
  const char* label;  // colour-coded
  int column, row;    // where the label starts; the value follows it
  TextEnd end;  // a left column label as text, a right one with a line end
  int blank_width;    // 0: no in-place update (the screen is redrawn)
  FieldKind kind;
  std::string VisitorRecord::*text = nullptr;  // kText
  NumberMember number{};                       // the other kinds
  const char* value_colour = "`$";             // kText only
  // The prompt that changes the field (none for flags); a number field's
  // range follows it (FieldPrompt).
  const char* prompt = nullptr;
  const char* title = nullptr;
  int32_t lowest = 0;
  int32_t highest = 0;  // for kText: the longest text
};

// Every field in the order of the screen.
std::span<const EditorField> EditorFields();
// The field of a key (upper case); nullptr for any other key.
const EditorField* FieldOfKey(char key);

// The colour-coded text of the field's value in `record`.
std::string FieldText(const VisitorRecord& record, const EditorField& field);
std::string FieldText(const VisitorRecord& record, char key);

// The prompt that changes the field: a number field's with its range from
// `lowest` and `highest`, as "Enter Hit-Points (0-8000)?".
std::string FieldPrompt(const EditorField& field);

// Where the field's value starts: just after its label.
int ValueColumn(const EditorField& field);

}  // namespace kw::editor
