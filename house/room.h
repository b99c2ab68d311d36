// The shape every place of the house shares: the place's text, a table of
// menu choices that one loop both draws and reads, and the outcome each
// choice returns. A place never ends the visit from the middle of its loop:
// the outcome travels back out through the places that entered it, and the
// visit lifecycle runs the ending it names.
//
//   Outcome     stay, leave to the place before, enter a named place, end
//   MenuChoice  keys, menu label and action of one choice
//   Room        a place's text, choices, prompt and per-choice steps
//   ChooseOnce  one pass: text, menu, prompt, key, echo, action, outcome
//   RunRoom     the loop of passes until a choice leaves or ends the visit
//   Question    a menu inside an event, drawn and read the same way
//   AskQuestion its lines, prompt and key; the event acts on the key
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kw {

struct VisitContext;

class Outcome;

// A place a choice can lead into is the function that runs it from its
// entry and returns kLeave or kEndVisit; its floor's header declares it, and
// that declaration is all a new place needs to be entered.
using Place = Outcome (*)(VisitContext&);

// The two ways a visit ends once it has left the house.
enum class VisitEnding {
  kNormal,   // VisitEnd: departure events, questions, goodbye
  kHurried,  // HurriedQuit: the player fled the house
};

class Outcome {
 public:
  enum class Kind {
    kStay,       // the choice's step after it runs, then the place is shown again
    kUntouched,  // nothing happened (a daily event already used): shown again
                 // at once, without the step after the choice
    kLeave,      // back to the place that entered this one
    kEnter,      // into `place`; this one is shown again when it is left
    kEndVisit,   // out of every place; the lifecycle ends the visit
  };

  static constexpr Outcome Stay() { return Outcome(Kind::kStay); }
  static constexpr Outcome Untouched() { return Outcome(Kind::kUntouched); }
  static constexpr Outcome Leave() { return Outcome(Kind::kLeave); }
  static constexpr Outcome Enter(Place place) { return Outcome(Kind::kEnter, place); }
  static constexpr Outcome EndVisit(VisitEnding ending = VisitEnding::kNormal) {
    return Outcome(Kind::kEndVisit, nullptr, ending);
  }

  constexpr Kind kind() const { return kind_; }
  constexpr Place place() const { return place_; }
  constexpr VisitEnding ending() const { return ending_; }
  constexpr bool operator==(const Outcome&) const = default;

 private:
  constexpr explicit Outcome(Kind kind, Place place = nullptr,
                             VisitEnding ending = VisitEnding::kNormal)
      : kind_(kind), place_(place), ending_(ending) {}
  Kind kind_;
  Place place_;
  VisitEnding ending_;
};

// One choice of a menu. Drawn as the room's indent + "`#(`$" + the keys
// separated by the room's key separator + "`#)" + label.
struct MenuChoice {
  std::string_view keys;   // upper case; one choice may take several ("HQ")
  std::string_view label;  // empty: a key the prompt takes but no menu line shows
  Outcome (*act)(VisitContext&);  // null in a question's table (the event acts on the key)
};

struct Room {
  // The place's name as the caller knows it ("Kitchen"): while its loop runs
  // (RunRoom), VisitState::place. Empty for a place of one pass.
  std::string_view title = "";
  // Everything above the menu: clear screen, frame, description, the blank
  // line before the menu.
  void (*describe)(Console&);
  std::string_view indent;
  std::span<const MenuChoice> choices;
  // Lines between the menu and the prompt ("" is a blank line).
  std::span<const std::string_view> before_prompt;
  // The prompt: `prompt` + the keys of `prompt_keys` separated by commas +
  // `prompt_end`, with no line end. GetKeyFrom takes exactly `prompt_keys`.
  std::string_view prompt;
  std::string_view prompt_keys;
  std::string_view prompt_end;
  // Between two keys of one menu line (one wall writes "L.Q").
  std::string_view key_separator = ",";
  // After the echo, before every action (the front yard's pause); may be null.
  void (*before_each)(VisitContext&) = nullptr;
  // After an action that stays or leaves, and after a place it entered was
  // left (the places that save the visitor record after every choice); may
  // change the outcome. May be null.
  Outcome (*after_each)(VisitContext&, Outcome) = nullptr;
};

// A menu inside an event (a trade's questions, the closet's wish list): the
// same choice table as a room's, but its choices only name the answers
// (their actions are null) and the event acts on the key it is given.
struct Question {
  std::string_view indent = "";  // none: a question of keys only (Y,N)
  std::span<const MenuChoice> choices;
  std::span<const std::string_view> before_prompt = {};
  std::string_view prompt;
  std::string_view prompt_keys;
  std::string_view prompt_end;
  std::string_view key_separator = ",";
  enum class Echo { kShown, kNone } echo = Echo::kShown;  // the closet's key is not echoed
};

// A name in a label or line ("{offered}") and the text that replaces it
// when the event shows it.
struct Field {
  std::string_view name;
  std::string value;
};
// `text` with its fields filled in one pass (a value is never read again for
// fields, so a player's name holding "{held}" shows as it is).
std::string Filled(std::string_view text, std::span<const Field> fields);

// Lines an event writes under one of its question's choices (the closet's
// counts and reminders); called after every choice's line.
using LinesUnder = std::function<void(const MenuChoice&)>;

// The question's menu lines, the lines before its prompt and the prompt, one
// key of its prompt keys and (unless told not to) its echo.
char AskQuestion(Console& console, const Question& question, std::span<const Field> fields = {},
                 const LinesUnder& under = nullptr);

// The answers of a yes-or-no question: keys only, no menu lines.
inline constexpr MenuChoice kYesNo[] = {{"Y", "", nullptr}, {"N", "", nullptr}};
inline constexpr std::string_view kYesNoKeys = "YN";

// A menu's lines between its choices and its prompt.
inline constexpr std::string_view kBlankBeforePrompt[] = {""};
inline constexpr std::string_view kTwoBlanksBeforePrompt[] = {"", ""};

// True when the prompt's keys are the choices' keys, each once: every place
// and every question checks its table with this at compile time, so what the
// menu and prompt show and what the loop accepts cannot drift apart.
constexpr bool KeysAgree(std::span<const MenuChoice> choices, std::string_view prompt_keys) {
  size_t total = 0;
  for (const MenuChoice& choice : choices) {
    for (char key : choice.keys) {
      if (key >= 'a' && key <= 'z') return false;  // the loop upper-cases what it reads
      if (prompt_keys.find(key) == std::string_view::npos) return false;
      if (prompt_keys.find(key) != prompt_keys.rfind(key)) return false;
      ++total;
    }
  }
  return total == prompt_keys.size();
}
static_assert(KeysAgree(kYesNo, kYesNoKeys));

std::string MenuLine(const Room& room, const MenuChoice& choice);
std::string PromptText(const Room& room);
// The menu lines, the lines before the prompt and the prompt.
void DrawMenu(Console& console, const Room& room);

// One pass of a place: its text, menu and prompt, one key and its echo, and
// the outcome of the choice's action (a question asked once, such as the
// attic's, is a place of one pass).
Outcome ChooseOnce(const Room& room, VisitContext& visit);

// The place's loop until a choice leaves it or ends the visit; returns that
// outcome (kLeave or kEndVisit). While it runs, and while the places it
// enters are left back into it, VisitState::place is the room's title; on
// return it is again the place that entered it (empty outside the house).
Outcome RunRoom(const Room& room, VisitContext& visit);

}  // namespace kw
