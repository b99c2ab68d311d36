// The coat rack's armour and the living-room wall's weapon: one trade a day
// each, the same flow with a row per kind. Where the rows differ, the row
// says why.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host_record.h"
#include "house/equipment.h"
#include "house/ground_floor.h"
#include "house/house_texts.h"

namespace kw {
namespace {

using Lines = std::span<const std::string_view>;

// When looking uses the trade up for the day.
enum class UsedUp {
  kOnLooking,       // before the answer, whatever it is
  kAfterTheAnswer,  // once the answer and any trade are done
};

// What reaches the disk with a trade that was taken.
enum class TradeSave {
  kVisitorRecord,  // the visitor record, before the MORE prompt
  kByTheRoom,      // nothing here: the room saves after the choice
};

struct TradeRow {
  const DailyEvent& daily;  // its flag, already-used lines and the look itself
  int16_t HostPlayerRecord::*number;
  std::string HostPlayerRecord::*name;
  std::string (*display_name)(int number);
  int highest_offer;
  std::string (*frame)(int indent);
  Lines description;
  Lines articles;  // what hangs there, the offer ("{offered}") among it
  const Question& look;
  UsedUp used_up;
  Lines confirm;  // before the question of the trade
  const Question& sure;
  Lines answered;  // after the answer, before either outcome
  // The trade itself, with its own messages.
  void (*trade)(VisitContext& visit, int offered_number);
  Lines done;
  Lines cancelled;
  TradeSave save;
};

// Each line filled, "" as a blank line.
void WriteFilledLines(Console& console, Lines lines, std::span<const Field> fields) {
  for (std::string_view line : lines) {
    if (line.empty())
      console.BlankLines(1);
    else
      console.WriteColorLine(Filled(line, fields));
  }
}

Outcome LookAt(const TradeRow& row, VisitContext& visit) {
  Console& console = visit.console;
  HostPlayerRecord& player = visit.host.record;
  const int offered_number = std::min(Roll(visit, player.*row.number + 1), row.highest_offer);
  const Field fields[] = {{"{held}", player.*row.name},
                          {"{offered}", row.display_name(offered_number)}};
  const std::string frame = row.frame(6);
  OpenFrame(console, frame);
  WriteFilledLines(console, row.description, {});
  console.BlankLines(1);
  console.WriteColorLine(frame);
  console.BlankLines(1);
  WriteFilledLines(console, row.articles, fields);
  if (row.used_up == UsedUp::kOnLooking) visit.visitor.record.*row.daily.used = 1;
  if (AskQuestion(console, row.look, fields) == 'T') {
    WriteFilledLines(console, row.confirm, fields);
    const char answer = AskQuestion(console, row.sure, fields);
    WriteFilledLines(console, row.answered, fields);
    if (answer == 'Y') {
      row.trade(visit, offered_number);
      WriteFilledLines(console, row.done, fields);
      if (row.save == TradeSave::kVisitorRecord) SaveVisitor(visit);
    } else {
      WriteFilledLines(console, row.cancelled, fields);
    }
    console.MorePrompt();
  }
  if (row.used_up == UsedUp::kAfterTheAnswer) visit.visitor.record.*row.daily.used = 1;
  return Outcome::Stay();
}

// The armour row.

void TradeTheArmour(VisitContext& visit, int offered_number) {
  TradeArmour(visit.host.record, visit.console, visit.host.record.ArmourNumber, offered_number);
}

constexpr MenuChoice kCoatRackChoices[] = {
    {"T", "`!rade your `%{held} `!for the `@{offered}", nullptr},
    {"L", "`!eave all of `%'`!em hangin`%'`0", nullptr},
};
constexpr std::string_view kCoatRackKeys = "TL";
static_assert(KeysAgree(kCoatRackChoices, kCoatRackKeys));
constexpr Question kCoatRackQuestion{
    .indent = "      ",
    .choices = kCoatRackChoices,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "     `0Coat Rack:  `$What is your choice? `![`#",
    .prompt_keys = kCoatRackKeys,
    .prompt_end = "]  ",
};

constexpr Question kArmourTrade{
    .choices = kYesNo,
    .prompt = "     `0Armour Trade:  `$What is your choice? `![`#",
    .prompt_keys = kYesNoKeys,
    .prompt_end = "]  ",
};

constexpr std::string_view kCoatRackDescription[] = {
    "      `0You look at the coat rack and see the following articles of",
    "      `0clothing hanging on it`%. ..."};
constexpr std::string_view kCoatRackArticles[] = {
    "      `%- `$Yellow `2raincoat", "      `%- `#Dirty `2underclothes",
    "      `%- `@{offered}", "      `%- `2EXTREMELY `%old `2and `6rusty `2armour", ""};
constexpr std::string_view kArmourConfirm[] = {
    "", "", "      `0Do you really want to trade your `%{held}",
    "      `0for the `@{offered}`%?", ""};
constexpr std::string_view kArmourDone[] = {
    "       `!Armour Exchange `%- `@DONE `%-", "", "    `0You now have the `${offered}`%.", ""};
constexpr std::string_view kArmourCancelled[] = {
    "", "       `!Armour Exchange `%- `@Cancelled `%-", "", ""};

Outcome LookAtTheCoatRack(VisitContext& visit);
constexpr DailyEvent kCoatRack{
    &VisitorRecord::VisitedCoatRack,
    {"      `0You already know what`%'`0s hanging on the coat rack`%,",
     "      `0so you decide not to waste your time on it`%.`0"},
    &LookAtTheCoatRack,
};

constexpr TradeRow kCoatRackRow{
    .daily = kCoatRack,
    .number = &HostPlayerRecord::ArmourNumber,
    .name = &HostPlayerRecord::ArmourName,
    .display_name = &ArmourDisplayName,
    .highest_offer = kHouseItem,  // the house's own armour may hang here
    .frame = &HouseFrame,
    .description = kCoatRackDescription,
    .articles = kCoatRackArticles,
    .look = kCoatRackQuestion,
    // Used up before the answer, so hanging up at the question cannot look
    // at the rack a second time the same day.
    .used_up = UsedUp::kOnLooking,
    .confirm = kArmourConfirm,
    .sure = kArmourTrade,
    .answered = {},
    .trade = &TradeTheArmour,
    .done = kArmourDone,
    .cancelled = kArmourCancelled,
    // The foyer saves nothing after its choices, so the trade saves the
    // visitor record itself; the host record waits for the end of the visit.
    .save = TradeSave::kVisitorRecord,
};

// The weapon row.

// The mishap is on disk before its message: the next key wait may end the run.
void TradeTheWeapon(VisitContext& visit, int offered_number) {
  HostPlayerRecord& player = visit.host.record;
  if (const std::optional<MishapLosses> losses =
          TradeWeapon(player, visit.visitor.record, visit.console, visit.random,
                      player.WeaponNumber, offered_number)) {
    MarkOnlineAndSave(visit.host, visit.clock);
    SaveVisitor(visit);
    DroppedWeaponText(player, visit.console, *losses);
  }
  visit.console.BlankLines(1);
}

constexpr MenuChoice kWallChoices[] = {
    {"T", "`!rade your `%{held} `!for the `@{offered}`2", nullptr},
    {"LQ", " `%- `!Leave all of `%'`!em there`0", nullptr},
};
constexpr std::string_view kWallKeys = "TLQ";
static_assert(KeysAgree(kWallChoices, kWallKeys));
constexpr Question kWallQuestion{
    .indent = "      ",
    .choices = kWallChoices,
    .before_prompt = kTwoBlanksBeforePrompt,
    .prompt = "     `0Wall:  `$Choices: `![`#",
    .prompt_keys = kWallKeys,
    .prompt_end = "`!]  ",
    .key_separator = ".",
};
constexpr Question kWeaponTrade{
    .choices = kYesNo,
    .prompt = "     `0Weapon Trade:  `$Choices: `![`#",
    .prompt_keys = kYesNoKeys,
    .prompt_end = "`!]",
};

constexpr std::string_view kWallDescription[] = {
    "      `0It appears as if `@Kelwick `0used to be some kind of `%... `0Interior",
    "      `0Decorator`%.  `0Because these walls sure look `%... `0well`%, `0um `%...",
    "      `0uh`% ... `0NICE`%, `0yeah`%!  `0That`%'`0s it`%!  `0Never mind`%, `0forget all the",
    "      nice junk`%, `0this is what you see hanging on the wall`%:"};
constexpr std::string_view kWallArticles[] = {
    "      `%- `0A `#mount `0of some kind", "      `%- `2A `5TERRIBLE `2painting",
    "      `%- `@{offered}", ""};
constexpr std::string_view kWeaponConfirm[] = {
    "", "      `0Do you really want to trade your `%{held}", "      `0for the `${offered}`%?",
    ""};
constexpr std::string_view kBlank[] = {""};
constexpr std::string_view kWeaponDone[] = {
    "       `!Weapon Exchange `%- `@DONE! `%-", "", "    `0You now have the `${offered}`%.", ""};
constexpr std::string_view kWeaponCancelled[] = {"       `!Weapon Exchange `%- `@Cancelled `%-",
                                                 ""};

Outcome LookAtTheWall(VisitContext& visit);
constexpr DailyEvent kWall{
    &VisitorRecord::ViewedWall,
    {"      `0You already know what`%'`0s hanging on the wall`%,",
     "      `0so you decide not to waste your time on it`%."},
    &LookAtTheWall,
};

constexpr TradeRow kWallRow{
    .daily = kWall,
    .number = &HostPlayerRecord::WeaponNumber,
    .name = &HostPlayerRecord::WeaponName,
    .display_name = &WeaponDisplayName,
    .highest_offer = kHighestHostItem,  // never the house's own sword
    // One pattern longer than the other ground-floor places' frames.
    .frame = &HouseFrameOfTwelve,
    .description = kWallDescription,
    .articles = kWallArticles,
    .look = kWallQuestion,
    // Used up once answered; the living room saves it after the choice.
    .used_up = UsedUp::kAfterTheAnswer,
    .confirm = kWeaponConfirm,
    .sure = kWeaponTrade,
    .answered = kBlank,
    .trade = &TradeTheWeapon,
    .done = kWeaponDone,
    .cancelled = kWeaponCancelled,
    // The living room saves the visitor record after every choice; the
    // mishap saves both records itself (TradeTheWeapon).
    .save = TradeSave::kByTheRoom,
};

Outcome LookAtTheCoatRack(VisitContext& visit) { return LookAt(kCoatRackRow, visit); }
Outcome LookAtTheWall(VisitContext& visit) { return LookAt(kWallRow, visit); }

}  // namespace

Outcome CoatRack(VisitContext& visit) { return RunDaily(kCoatRack, visit); }
Outcome WallWeapons(VisitContext& visit) { return RunDaily(kWall, visit); }

}  // namespace kw
