#include "house/room.h"

#include "visit/context.h"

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

// A room's and a question's menu lines, lines before the prompt and prompt:
// one drawing for both.
template <typename Menu>
std::string LineOf(const Menu& menu, const MenuChoice& choice, std::span<const Field> fields) {
  return std::string(menu.indent) + "`#(`$" + Joined(choice.keys, menu.key_separator) + "`#)" +
         Filled(choice.label, fields);
}

template <typename Menu>
std::string PromptOf(const Menu& menu) {
  return std::string(menu.prompt) + Joined(menu.prompt_keys, ",") + std::string(menu.prompt_end);
}

template <typename Menu>
void Draw(Console& console, const Menu& menu, std::span<const Field> fields,
          const LinesUnder& under) {
  for (const MenuChoice& choice : menu.choices) {
    if (!choice.label.empty()) console.WriteColorLine(LineOf(menu, choice, fields));
    if (under) under(choice);
  }
  for (std::string_view line : menu.before_prompt) {
    if (line.empty())
      console.BlankLines(1);
    else
      console.WriteColorLine(line);
  }
  console.WriteColor(PromptOf(menu));
}

}  // namespace

std::string Filled(std::string_view text, std::span<const Field> fields) {
  std::string filled;
  size_t at = 0;
  while (at < text.size()) {
    const Field* found = nullptr;
    if (text[at] == '{')
      for (const Field& field : fields)
        if (text.substr(at).starts_with(field.name)) found = &field;
    if (found != nullptr) {
      filled += found->value;
      at += found->name.size();
    } else {
      filled += text[at++];
    }
  }
  return filled;
}

std::string MenuLine(const Room& room, const MenuChoice& choice) {
  return LineOf(room, choice, {});
}

std::string PromptText(const Room& room) { return PromptOf(room); }

void DrawMenu(Console& console, const Room& room) { Draw(console, room, {}, nullptr); }

char AskQuestion(Console& console, const Question& question, std::span<const Field> fields,
                 const LinesUnder& under) {
  Draw(console, question, fields, under);
  const char key = console.GetKeyFrom(question.prompt_keys);
  if (question.echo == Question::Echo::kShown) console.EchoChoice(key);
  return key;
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

namespace {

// The room's loop, with VisitState::place set by RunRoom around it.
Outcome Passes(const Room& room, VisitContext& visit) {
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

}  // namespace

Outcome RunRoom(const Room& room, VisitContext& visit) {
  const std::string_view entered_from = visit.state.place;
  visit.state.place = room.title;
  const Outcome outcome = Passes(room, visit);
  visit.state.place = entered_from;
  return outcome;
}

}  // namespace kw
