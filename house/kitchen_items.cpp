#include "house/kitchen_items.h"

#include <algorithm>

namespace kw {
namespace {

constexpr std::string_view kStyleKeys[] = {"ESBLQ", "DSBLQ"};
constexpr MenuChoice kSaucerStyles[] = {
    {"E", "`%- `!Eat it normally", nullptr},
    {"S", "`%- `!Eat it slowly", nullptr},
    {"B", "`%- `!Bottoms up`%!", nullptr},
    {"LQ", " `%- `!Leave it for `@Kelwick", nullptr},
};
constexpr MenuChoice kGlassStyles[] = {
    {"D", "`%- `!Drink it normal", nullptr},
    {"S", "`%- `!Slowly drink it", nullptr},
    {"B", "`%- `!Bottoms up`%!", nullptr},
    {"LQ", " `%- `!Leave it for `@Kelwick", nullptr},
};
constexpr MenuChoice kPlateStyles[] = {
    {"D", "`%- `!Devour food normally", nullptr},
    {"S", "`%- `!Slowly eat it", nullptr},
    {"B", "`%- `!Bottoms up`%!", nullptr},
    {"LQ", " `%- `!Leave it for `@Kelwick", nullptr},
};
static_assert(KeysAgree(kSaucerStyles, kStyleKeys[0]));
static_assert(KeysAgree(kGlassStyles, kStyleKeys[1]));
static_assert(KeysAgree(kPlateStyles, kStyleKeys[1]));

constexpr Question kSaucerQuestion{
    .indent = "     ",
    .choices = kSaucerStyles,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "    `0Saucer:  `$Choices: `![`#",
    .prompt_keys = kStyleKeys[0],
    .prompt_end = "`!]  ",
};
constexpr Question kGlassQuestion{
    .indent = "      ",
    .choices = kGlassStyles,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "     `0Glass:  `$Choices: `![`#",
    .prompt_keys = kStyleKeys[1],
    .prompt_end = "`!]  ",
};
constexpr Question kPlateQuestion{
    .indent = "      ",
    .choices = kPlateStyles,
    .before_prompt = kBlankBeforePrompt,
    .prompt = "     `0Plate:  `$Choices: `![`#",
    .prompt_keys = kStyleKeys[1],
    .prompt_end = "`!]  ",
};

}  // namespace

const std::array<KitchenEventTexts, 3> kKitchenEvents = {{
    {KitchenEvent::kSaucer,
     5,
     "     `0You examine the Saucer`%.  `0It contains some `%",
     {"     `0There are doubts in your mind whether or not it`%'`0s safe to",
      "     `0Eat the stuff`%!  `0Maybe you are on a diet today`%?!"},
     kSaucerQuestion,
     {"    `0You already looked at the `6Dessert Saucer`%,",
      "    `0so you decide not to waste your time on it`%.`2"},
     {{{"     `0You sit down for awhile, and devour the saucer ",
        "     `0of mouth-watering `%"},
       {"     `0You take a seat, and slowly enjoy eating the ",
        "     `0saucer of delectable `%"},
       {"     `0You grab a seat, and then waste no time in eating ",
        "     `0the saucer of scrumptious `%"}}},
     "        `0You feel happy and `$Refreshed`%!`0",
     &VisitorRecord::HadDessert,
     3,
     {Reward::kForestFights, Reward::kCharm, Reward::kGems},
     {{{"`%Chocolate Cake`0", "`%Orange Sherbet`0", "`%Strawberry Pie`0", "`%Banana Pie`0",
        "`%French Coconut Pie`0"},
       {"`%Lemon Meringue Pie`0", "`%Popcorn and Pretzels", "`%Chocolate Ice Cream`0",
        "`%Glazed Doughnuts`0", "Vanilla Pudding`0"},
       {"`%Fudge Brownies`0", "`%Apple Pie", "`%Chocolate Doughnuts`0", "`%Pecan Pie`0",
        "`%Pound Cake`0"}}}},
    {KitchenEvent::kGlass,
     6,
     "      `0You examine the glass`%.  `0It is a bottle of `%",
     {"      `0There are doubts in your mind whether or not it`%'`0s safe to",
      "      `0drink the stuff`%!  `0But maybe if you drank it differently`%?!"},
     kGlassQuestion,
     {"        `0You already looked at the `6Drink Glass`%,",
      "        `0so you decide not to waste your time on it`%.`2"},
     {{{"     `0You sit down for awhile, and drink the bottle ", "     `0of `%"},
       {"     `0You take a seat, and slowly enjoy drinking the ", "     `0bottle of `%"},
       {"     `0You sit down, and waste no time in downing the ", "     `0bottle of `%"}}},
     "        `0You feel `$Refreshed`%!`0",
     &VisitorRecord::HadDrink,
     4,
     {Reward::kDefense, Reward::kMaxHitPoints, Reward::kStrength},
     {{{"`Mountain Dew`0", "`%Diet Coke`0", "`%Diet Sprite`0", "`%Diet Sunkist`0",
        "`%Grape Soda`0"},
       {"`%Kool-Aid`0", "`%Apple Juice`0", "`%Orange Juice`0", "`%Grape Juice`0",
        "`%Lemon-Aide`0"},
       {"`%Smirnoff Ice`0", "`%Irish Cream`0", "`%Jack Daniels Whiskey`0", "`%Scotch Whiskey`0",
        "`%Brandy`0"}}}},
    {KitchenEvent::kPlate,
     6,
     "      `0You examine the Plate`%.  `0It is a meal of `%",
     {"      `0There are doubts in your mind whether or not it`%'`0s safe to",
      "      `0eat the stuff`%!  `0But maybe if you eat it differently`%?!"},
     kPlateQuestion,
     {"      `0You already looked at the `6Dinner Plate`%,",
      "      `0so you decide not to waste your time on it`%.`2"},
     {{{"     `0You sit down for awhile, and enjoy eating the ",
        "     `0plate of delectable `%"},
       {"     `0You sit down, and slowly enjoy eating the ", "     `0plate of scrumptious `%"},
       {"     `0You sit down, and waste no time in eating the ", "     `0plate of delicious `%"}}},
     "        `0You feel happy and `$Refreshed`%!`0",
     &VisitorRecord::HadFood,
     3,
     {Reward::kStrength, Reward::kDefense, Reward::kCharm},
     {{{"`%Italian Lasagna `0", "`%Hamburger and Fries`0", "`%Chili Hot Dogs`0",
        "`%Corned Beef Hash`0", "`%Bacon Cheeseburger`0"},
       {"`%Ham Sandwich`0", "`%Roast Beef Sandwich`0", "`%Salisbury Steak`0",
        "`%Chicken Soup`0", "`%Ravioli`0"},
       {"`%Chicken Noodle Soup`0", "`%Pepperoni Pizza`0", "`%Macaroni and Cheese`0",
        "`%Chicken & Dumplings`0", "`%Sausage Pizza`0"}}}},
}};

const KitchenEventTexts& KitchenEventOf(KitchenEvent event) {
  return kKitchenEvents[static_cast<size_t>(event)];
}

std::string KitchenItemName(const KitchenEventTexts& event, int list, int item) {
  const size_t row = static_cast<size_t>(std::clamp(list, 1, kKitchenLists) - 1);
  const size_t column = static_cast<size_t>(std::clamp(item, 1, kKitchenItemsPerList) - 1);
  return std::string(event.items[row][column]).substr(0, kKitchenItemNameLength);
}

}  // namespace kw
