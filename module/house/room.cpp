#include "module/house/room.h"

#include "module/visit.h"

namespace kw {
namespace {

std::string Joined(std::string_view keys, std::string_view separator) {
  std::string text;
  for (char key : keys) {
    if (!text.empty()) text += separator;
    text += key;
  }
  return text;
}

const MenuChoice& ChoiceFor(const Room& room, char key) {
  for (const MenuChoice& choice : room.choices)
    if (choice.keys.find(key) != std::string_view::npos) return choice;
  // GetKeyFrom returns only prompt keys, and KeysAgree ties them to the table.
  return room.choices.front();
}

}  // namespace

std::string MenuLine(const Room& room, const MenuChoice& choice) {
  return std::string(room.indent) + "`#(`$" + Joined(choice.keys, room.key_separator) + "`#)" +
         std::string(choice.label);
}

std::string PromptText(const Room& room) {
  return std::string(room.prompt) + Joined(room.prompt_keys, ",") + std::string(room.prompt_end);
}

void DrawMenu(Console& console, const Room& room) {
  for (const MenuChoice& choice : room.choices)
    if (!choice.label.empty()) console.WriteColorLine(MenuLine(room, choice));
  for (std::string_view line : room.before_prompt) {
    if (line.empty())
      console.BlankLines(1);
    else
      console.WriteColorLine(line);
  }
  console.WriteColor(PromptText(room));
}

Outcome ChooseOnce(const Room& room, VisitContext& visit) {
  Console& console = visit.console;
  room.describe(console);
  DrawMenu(console, room);
  const char key = console.GetKeyFrom(room.prompt_keys);
  console.EchoChoice(key);
  if (room.before_each) room.before_each(visit);
  return ChoiceFor(room, key).act(visit);
}

Outcome RunRoom(const Room& room, VisitContext& visit) {
  for (;;) {
    Outcome outcome = ChooseOnce(room, visit);
    if (outcome.kind() == Outcome::Kind::kEnter) {
      const Outcome inner = outcome.place()(visit);
      outcome = inner.kind() == Outcome::Kind::kEndVisit ? inner : Outcome::Stay();
    }
    if (outcome.kind() == Outcome::Kind::kEndVisit) return outcome;
    if (outcome.kind() == Outcome::Kind::kUntouched) continue;
    if (room.after_each) outcome = room.after_each(visit, outcome);
    if (outcome.kind() == Outcome::Kind::kLeave || outcome.kind() == Outcome::Kind::kEndVisit)
      return outcome;
  }
}

}  // namespace kw
