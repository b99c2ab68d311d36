// Texts and steps that several places of the house share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"
#include "host/bounded_change.h"
#include "house/room.h"
#include "visit/context.h"
#include "visit/news.h"

namespace kw {

// The frame line above and below a place's description: `indent` blanks,
// eleven white "-=\xF0=-" and a closing white code.
std::string HouseFrame(int indent);
// The longer frame of the upper floor and the living room's wall: `indent`
// blanks and twelve white "-=\xF0=-", with no closing code.
std::string HouseFrameOfTwelve(int indent);

// The top of a framed screen: a clear screen, two blank lines, the frame and
// a blank line.
void OpenFrame(Console& console, std::string_view frame);

// A place's framed description on a clear screen: two blank lines, the
// frame, a blank line, the lines, a blank line, the frame and a blank line.
void FramedDescription(Console& console, std::string_view frame,
                       std::initializer_list<std::string_view> lines);

// Each text as a line of its own.
void WriteLines(Console& console, std::initializer_list<std::string_view> lines);

// An event a player may use once a day. Its visitor-record flag says it was
// used; a second try the same day shows a blank line, the already-used lines,
// a blank line and the MORE prompt and changes nothing (Untouched), unless the event grants a second chance, when the
// lines are followed by the event itself.
struct DailyEvent {
  uint8_t VisitorRecord::*used;
  std::string_view used_lines[2];
  Outcome (*run)(VisitContext&);
  bool (*second_chance)(const VisitContext&) = nullptr;  // null: never
};
Outcome RunDaily(const DailyEvent& event, VisitContext& visit);
// A choice's action that runs a daily event: {"R", "...", &Daily<kBooks>}.
template <const DailyEvent& event>
Outcome Daily(VisitContext& visit) {
  return RunDaily(event, visit);
}

// The step after every choice of a place that saves the visitor record each
// time.
Outcome SaveAfterTheChoice(VisitContext& visit, Outcome outcome);

// One below the children's cap: twins would pass it.
inline constexpr int16_t kRoomForOneKid = kStatCap - 1;

// Random(n) + 1: a number from 1 to n.
inline int Roll(VisitContext& visit, int n) { return visit.random.Random(n) + 1; }

// The news desk for entries about this visit's player.
inline NewsDesk DeskOf(VisitContext& visit) {
  return {visit.host.LordDir, visit.host.record, visit.console, visit.clock};
}

// The stats screen of every place's V; the place is shown again after it.
Outcome ViewStats(VisitContext& visit);

// What a place says when the player flees the house (the visit then ends
// with HurriedQuit).
void HurriedQuitText(Console& console);

}  // namespace kw
