#include "module/house/house_texts.h"

#include "module/stats_screen.h"

namespace kw {

std::string HouseFrame(int indent) {
  std::string frame(static_cast<size_t>(indent), ' ');
  for (int i = 0; i < 11; ++i) frame += "`%-=\xF0=-";
  return frame + "`%";
}

void WriteLines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) console.WriteColorLine(line);
}

Outcome ViewStats(VisitContext& visit) {
  StatsScreen(visit);
  return Outcome::Stay();
}

}  // namespace kw
