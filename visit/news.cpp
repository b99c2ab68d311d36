#include "visit/news.h"

#include "console/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

namespace {

constexpr const char* kEntryStart = "  `%";

bool Female(const HostPlayerRecord& player) { return player.Sex == kFemale; }

void AppendEntry(const NewsDesk& desk, const std::vector<std::string>& lines) {
  std::string name = ResolveDosName(desk.lord_path + kNewsFileName);
  if (!FileThere(name)) CreateNewsFile(name, "Kelwick's House", desk.console, desk.clock);
  HeldLock lock = LockFile(name, desk.clock);
  AppendTextLines(lock, name, lines);
}

}  // namespace

std::vector<std::string> FoundEntry(const HostPlayerRecord& player, std::string_view thing) {
  return {kEntryStart,
          "  `@" + player.Name + " `!found a " + std::string(thing) + " `!in a meadow today`%! ",
          std::string("    `0") + (Female(player) ? "Her" : "His") +
              " `!visit to `@Kelwick's House `!was quite rewarding.",
          kShortRule};
}

std::vector<std::string> ChildrenEntry(const HostPlayerRecord& player, std::string_view what,
                                       std::string_view place, int count) {
  std::vector<std::string> lines = {kEntryStart};
  std::string number = NumText(count);
  std::string children(what);
  std::string upper_place = UpperAscii(place);
  if (upper_place == "CLOSET") {
    lines.push_back("  `@" + player.Name + " `!was granted `0" + number +
                    (count == 1 ? " new `$Child `!by the `0Fairies `!today! "
                                : " new `$Children `!by the `0Fairies `!today! "));
    lines.push_back("    `%The warrior returned from `0Kelwick's House `%with `0" + number +
                    " `%new `!" + children + ". ");
  } else if (upper_place == "PORCH") {
    lines.push_back("  `@" + player.Name +
                    (count == 1 ? std::string(" `!found `#ONE `!lost `$Orphan Child `!today`%! ")
                                : " `!found `0" + number + " `!lost `$Orphan Children `!today`%! "));
    lines.push_back("    `%The warrior's adventure on `0Kelwick's House's `%porch was very rewarding.");
    lines.push_back("    `%This happy warrior now has `$" + number + " `%new `!" + children + ". ");
  }
  lines.push_back(kShortRule);
  return lines;
}

std::vector<std::string> EventEntry(const HostPlayerRecord& player, NewsKind kind) {
  std::vector<std::string> lines = {kEntryStart};
  const std::string& name = player.Name;
  bool female = Female(player);
  switch (kind) {
    case NewsKind::kRudeToMother:
      lines.push_back("  `@" + name + " `!insulted `0Kelwick's mother `!with `@RUDE `!behavior!");
      lines.push_back(std::string("  `%") + (female ? "She" : "He") +
                      " `#was severely beaten by her over at `@Kelwick's House `!today.");
      break;
    case NewsKind::kWhiteStallion:
      lines.push_back("  `@" + name + " `!was granted a `$White Stallion `!by the `0Fairies");
      lines.push_back("  `!over at `@Kelwick's House `!today.");
      break;
    case NewsKind::kHorseTaken:
      lines.push_back("  `@" + name + " `!made the `$Fairies `!angry, and they confiscated ");
      lines.push_back(std::string("  `%") + (female ? "her" : "his") +
                      " `$horse `!over at `@Kelwick's House `!today.");
      break;
    case NewsKind::kGenderChanged:
      lines.push_back("  `@" + name + " `!was magically changed into a `0" +
                      (female ? "woman" : "man") + " `!by the ");
      lines.push_back("  `$Fairies `!over at `@Kelwick's House `!today.");
      break;
    default:
      break;  // no event lines: the opening line and the rule
  }
  lines.push_back(kLongRule);
  return lines;
}

void NewsFound(const NewsDesk& desk, std::string_view thing) {
  AppendEntry(desk, FoundEntry(desk.player, thing));
}

void NewsChildren(const NewsDesk& desk, std::string_view what, std::string_view place, int count) {
  AppendEntry(desk, ChildrenEntry(desk.player, what, place, count));
}

void NewsEvent(const NewsDesk& desk, NewsKind kind) { AppendEntry(desk, EventEntry(desk.player, kind)); }

void CreateNewsFile(const std::string& file_name, const std::string& caller_name, Console& console,
                    Clock& clock) {
  CreateNewsFileWithHeader(file_name, clock);
  console.BlankLines(1);
  console.WriteColorLine("  `$" + caller_name +
                         " `#Notice:  `!Finished creating `0LOGNOW.TXT `@LORD `!data file.");
  console.WriteColorLine("  `%The IGM could not locate it, so a blank `@LORD News `%file was created.");
  console.BlankLines(1);
  console.WriteColorLine("    `0File used:  `%" + file_name + ".");
  console.Pause(2500);
}

}  // namespace kw
