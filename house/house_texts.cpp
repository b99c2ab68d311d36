#include "house/house_texts.h"

#include "visit/stats_screen.h"

namespace kw {

std::string HouseFrame(int indent) {
  std::string frame(static_cast<size_t>(indent), ' ');
  for (int i = 0; i < 11; ++i) frame += "`%-=\xF0=-";
  return frame + "`%";
}

std::string HouseFrameOfTwelve(int indent) {
  std::string frame(static_cast<size_t>(indent), ' ');
  for (int i = 0; i < 12; ++i) frame += "`%-=\xF0=-";
  return frame;
}

void OpenFrame(Console& console, std::string_view frame) {
  console.ClearScreen();
  console.BlankLines(2);
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

void FramedDescription(Console& console, std::string_view frame,
                       std::initializer_list<std::string_view> lines) {
  OpenFrame(console, frame);
  WriteLines(console, lines);
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(1);
}

void WriteLines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) console.WriteColorLine(line);
}

Outcome RunDaily(const DailyEvent& event, VisitContext& visit) {
  if (!(visit.visitor.record.*event.used)) return event.run(visit);
  visit.console.BlankLines(1);
  WriteLines(visit.console, {event.used_lines[0], event.used_lines[1]});
  visit.console.BlankLines(1);
  if (event.second_chance != nullptr && event.second_chance(visit)) return event.run(visit);
  visit.console.MorePrompt();
  return Outcome::Untouched();
}

Outcome SaveAfterTheChoice(VisitContext& visit, Outcome outcome) {
  SaveVisitor(visit);
  return outcome;
}

Outcome ViewStats(VisitContext& visit) {
  StatsScreen(visit);
  return Outcome::Stay();
}

void HurriedQuitText(Console& console) {
  console.BlankLines(1);
  console.WriteColorLine("  `!So you want to leave this awesome `#House, `!and in ");
  console.WriteColorLine("  `!a hurry, huh?  OK-dokey, your wish is granted. Don't ");
  console.WriteColorLine("  `!forget to change your undies if the thought of `@Kelwick ");
  console.WriteColorLine("  `!catching you in his home made you wet yourself `%<G>. `#Goodbye. ");
  console.BlankLines(1);
  console.Pause(2000);
}

}  // namespace kw
