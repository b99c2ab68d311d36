#include "house/rewards.h"

#include <string>

#include "console/text.h"
#include "host/bounded_change.h"

namespace kw {
namespace {

enum class Told {
  kAlways,      // the message and the total, whatever was given
  kGainsOnly,   // nothing said and nothing counted when the stat came down
  kGainOrLoss,  // counted either way; a loss has its own message
};

struct RewardRow {
  Reward reward;
  int16_t HostPlayerRecord::*stat;
  int16_t VisitorRecord::*total;
  Told told;
  const char* before_amount;
  const char* after_amount;
  const char* second_line;  // nullptr: none
  const char* lost_before_amount;  // kGainOrLoss
};

constexpr RewardRow kRewards[] = {
    {Reward::kForestFights, &HostPlayerRecord::ForestFights, &VisitorRecord::ForestFightsGained,
     Told::kAlways, "      `!You `@GAIN `$", " `0Forest Fights.", nullptr, nullptr},
    {Reward::kGems, &HostPlayerRecord::Gems, &VisitorRecord::GemsFound, Told::kAlways,
     "      `!You `@GAIN `$", " `%precious Gem stones `%-- `0Diamonds`%!!",
     "      `!You quickly add them to your `#Gems Pouch.", nullptr},
    {Reward::kDefense, &HostPlayerRecord::Defense, &VisitorRecord::DefenseGained, Told::kAlways,
     "      `!You `@GAIN `$", " `0Defense Points.", nullptr, nullptr},
    {Reward::kMaxHitPoints, &HostPlayerRecord::MaxHitPoints, &VisitorRecord::MaxHitPointsGained,
     Told::kGainsOnly, "        `%You `$GAIN `0", " `!Max Hit-Points!", nullptr, nullptr},
    {Reward::kStrength, &HostPlayerRecord::Strength, &VisitorRecord::StrengthGained,
     Told::kGainOrLoss, "        `%You `$GAIN `0", " `!Strength Points!", nullptr,
     "        `%You `#LOST `0"},
    {Reward::kCharm, &HostPlayerRecord::Charm, &VisitorRecord::CharmGained, Told::kGainsOnly,
     "          `%You `$GAIN `0", " `!Charm Points!", nullptr, nullptr},
};

const RewardRow& RowOf(Reward reward) {
  for (const RewardRow& row : kRewards)
    if (row.reward == reward) return row;
  return kRewards[0];
}

}  // namespace

int64_t GiveReward(Reward reward, int64_t amount, HostPlayerRecord& player, VisitorRecord& visitor,
                   Console& console) {
  const RewardRow& row = RowOf(reward);
  const int64_t given = GainStat(player.*row.stat, amount, kStatCap);
  const bool counted = row.told != Told::kGainsOnly || given >= 0;
  if (counted) ChangeStat(visitor.*row.total, given);

  const std::string shown = CommaText(static_cast<int32_t>(given));
  if (row.told == Told::kAlways) {
    console.BlankLines(1);
    console.WriteColorLine(row.before_amount + shown + row.after_amount);
    if (row.second_line != nullptr) console.WriteColorLine(row.second_line);
    console.BlankLines(1);
  } else if (given >= 0 || row.told == Told::kGainOrLoss) {
    console.BlankLines(1);
    const char* before = given >= 0 ? row.before_amount : row.lost_before_amount;
    console.WriteColorLine(before + shown + row.after_amount);
  }
  console.Pause(2000);
  return given;
}

}  // namespace kw
