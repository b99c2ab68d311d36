// The places of the ground floor in memory: each menu and event screen as
// the caller receives it, colour codes and all, and the records they leave.
#include "house/ground_floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/house/house_rig.h"
#include "tests/house/upper_floor_rig.h"

namespace kw {
namespace {

// Lines of `all` from the first that equals `first`, `count` of them.
Lines From(const Lines& all, const std::string& first, size_t count) {
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == first)
      return Lines(all.begin() + i, all.begin() + std::min(all.size(), i + count));
  return {};
}

TEST(GroundFloorGolden, FoyerLeftAtOnce) {
  HouseRig rig;
  rig.Script("G");
  EXPECT_EQ(FoyerMenu(rig.visit), Outcome::Leave());
  EXPECT_TRUE(rig.state.BeenInside);
  EXPECT_EQ(
      rig.Transcript(),
      (Lines{"<clear>", "", "", kFrame6, "",
             "      `0You enter through the door into what seems to be the `!Foyer`%.",
             "      `0There is also an opening leading to what you think may be",
             "      `0the `!Living Room`%.  `0You notice a `%coat rack `0to your left`%.", "",
             kFrame6, "", "      `#(`$L`#)`!ook at the coat rack",
             "      `#(`$E`#)`!nter the `0Living Room", "      `#(`$V`#)`!iew your `0Stats",
             "      `#(`$G,Q`#) `%- `!Get out of here", "",
             "     `0The Foyer:  `$What is your choice? `![`#L,E,V,G,Q]    `$G", "<pause 1500>"}));
}

TEST(GroundFloorGolden, CoatRackTradeUpToTheHouseArmour) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.ArmourNumber = 15;
    p.ArmourName = "Armour of Lore";
    p.Defense = 31000;
  });
  rig.Script("TY", {15});
  CoatRack(rig.visit);
  EXPECT_EQ(rig.random.asked(), std::vector<int32_t>{16});
  EXPECT_EQ(rig.host.record.ArmourNumber, 15);
  EXPECT_EQ(rig.host.record.ArmourName, "Kelwick's Armour");
  EXPECT_EQ(rig.host.record.Defense, 31200);
  EXPECT_EQ(rig.VisitorOnDisk().VisitedCoatRack, 1);
  EXPECT_EQ(rig.Transcript(),
            (Lines{"<clear>",
                   "",
                   "",
                   kFrame6,
                   "",
                   "      `0You look at the coat rack and see the following articles of",
                   "      `0clothing hanging on it`%. ...",
                   "",
                   kFrame6,
                   "",
                   "      `%- `$Yellow `2raincoat",
                   "      `%- `#Dirty `2underclothes",
                   "      `%- `@Kelwick's Armour",
                   "      `%- `2EXTREMELY `%old `2and `6rusty `2armour",
                   "",
                   "      `#(`$T`#)`!rade your `%Armour of Lore `!for the `@Kelwick's Armour",
                   "      `#(`$L`#)`!eave all of `%'`!em hangin`%'`0",
                   "",
                   "     `0Coat Rack:  `$What is your choice? `![`#T,L]    `$T",
                   "<pause 1500>",
                   "",
                   "",
                   "      `0Do you really want to trade your `%Armour of Lore",
                   "      `0for the `@Kelwick's Armour`%?",
                   "",
                   "     `0Armour Trade:  `$What is your choice? `![`#Y,N]    `$Y",
                   "<pause 1500>",
                   "",
                   "           `!You `0GAINED `$200 `%Defense Points!",
                   "",
                   "       `!Armour Exchange `%- `@DONE `%-",
                   "",
                   "    `0You now have the `$Kelwick's Armour`%.",
                   "",
                   "<more>"}));
}

TEST(GroundFloorGolden, LivingRoomLeftAtOnceIsSaved) {
  HouseRig rig;
  rig.visitor.record.ViewedWall = 1;
  rig.Script("G");
  EXPECT_EQ(LivingRoomMenu(rig.visit), Outcome::Leave());
  EXPECT_EQ(rig.VisitorOnDisk().ViewedWall, 1);
  EXPECT_EQ(rig.Transcript(),
            (Lines{"<clear>",
                   "",
                   "",
                   kFrame6,
                   "",
                   "      `0You enter the living room and see many passages`%, `0leading",
                   "      `0into various parts of the house.  `0And out of the corner of ",
                   "      `0your eye`%, `0you notice something hanging on the wall`%.",
                   "",
                   kFrame6,
                   "",
                   "      `#(`$M`#)`%- `!Move the cushions on the couch`0",
                   "      `#(`$L`#)`%- `!Look on the wall`0",
                   "      `#(`$W`#)`%- `!Walk to the `#Kitchen`0",
                   "      `#(`$E`#)`%- `!Enter into the `#Hallway`0",
                   "      `#(`$V`#)`%- `!View your `#Stats",
                   "      `#(`$G,Q`#) `%- `!Return to the `#Foyer`0",
                   "",
                   "       `0Living Room:  `$Choices: `![`#M,L,W,E,V,G,Q`!]    `$G",
                   "<pause 1500>"}));
}

TEST(GroundFloorGolden, CushionsAfterTheSecondChanceToken) {
  HouseRig rig([](HostPlayerRecord& p) { p.Level = 1; });
  rig.visitor.record.SearchedCouch = 1;
  rig.state.CushionSecondChance = true;
  rig.Script("\rO", {40});
  EXPECT_EQ(MoveCushions(rig.visit), Outcome::Stay());
  EXPECT_EQ(rig.host.record.Gems, 8);
  EXPECT_EQ(rig.visitor.record.GemsFound, 4);
  EXPECT_EQ(rig.visitor.record.SearchedCouch, 1);
  EXPECT_FALSE(rig.state.CushionSecondChance);
  EXPECT_EQ(rig.Transcript(),
            (Lines{"",
                   "      `!You already checked out the cushions`%, `!so you decide",
                   "      `!not to waste your time on them again`%.`2",
                   "",
                   "    `0This is a good luck day for you.  You find a `!\"Second Chance\" ",
                   "    `0token lying on the floor by the couch.  It grants you one",
                   "    `0more chance to search the couch, since your first search",
                   "    `0yielded nothing of value for your efforts. ",
                   "",
                   "<more>",
                   "<clear>",
                   "",
                   "",
                   kFrame6,
                   "",
                   "      `0You decide to move around the cushions on the couch`%, `0but",
                   "      `0you feel you should only move `%one `0of the cushions`%.  `0Which",
                   "      `0cushion will you move`%?",
                   "",
                   kFrame6,
                   "",
                   "      `#(`$O`#)`%- `!Old cushion`0",
                   "      `#(`$S`#)`%- `!Stained cushion`0",
                   "      `#(`$L`#)`%- `!Llumpy cushion`0",
                   "",
                   "",
                   "     `0Cushion:  `$Choices: `![`#O,S,L`!]  `$O",
                   "<pause 1500>",
                   "",
                   "",
                   "        `0You found `@4 `!Gems `0in the couch`%!",
                   "",
                   "",
                   "<more>"}));
}

TEST(GroundFloorGolden, WallTradeThatDropsTheWeapon) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.WeaponNumber = 12;
    p.WeaponName = "Crystal Shard";
    p.Strength = 600;
  });
  rig.Script("TY", {12, 1});
  EXPECT_EQ(WallWeapons(rig.visit), Outcome::Stay());
  EXPECT_EQ(rig.random.asked(), (std::vector<int32_t>{13, 4}));
  EXPECT_EQ(rig.visitor.record.ViewedWall, 1);
  // Both records reached the disk with the mishap, before its MORE prompt.
  HostState on_disk;
  on_disk.PlayerFile = rig.host.PlayerFile;
  LoadHostRecord(on_disk, rig.clock);
  const HostPlayerRecord& saved = on_disk.record;
  EXPECT_EQ(saved.WeaponNumber, 13);
  EXPECT_EQ(saved.WeaponName, "Nira's Teeth");
  EXPECT_EQ(saved.Strength, 855);
  EXPECT_EQ(saved.HitPoints, 25);
  EXPECT_EQ(rig.VisitorOnDisk().StrengthGained, -45);
  EXPECT_EQ(rig.VisitorOnDisk().HitPointsGained, -25);
  EXPECT_EQ(
      rig.Transcript(),
      (Lines{"<clear>",
             "",
             "",
             kWallFrame,
             "",
             "      `0It appears as if `@Kelwick `0used to be some kind of `%... `0Interior",
             "      `0Decorator`%.  `0Because these walls sure look `%... `0well`%, `0um `%...",
             "      `0uh`% ... `0NICE`%, `0yeah`%!  `0That`%'`0s it`%!  `0Never mind`%, `0forget "
             "all the",
             "      nice junk`%, `0this is what you see hanging on the wall`%:",
             "",
             kWallFrame,
             "",
             "      `%- `0A `#mount `0of some kind",
             "      `%- `2A `5TERRIBLE `2painting",
             "      `%- `@Niras's Teeth",
             "",
             "      `#(`$T`#)`!rade your `%Crystal Shard `!for the `@Niras's Teeth`2",
             "      `#(`$L.Q`#) `%- `!Leave all of `%'`!em there`0",
             "",
             "",
             "     `0Wall:  `$Choices: `![`#T,L,Q`!]    `$T",
             "<pause 1500>",
             "",
             "      `0Do you really want to trade your `%Crystal Shard",
             "      `0for the `$Niras's Teeth`%?",
             "",
             "     `0Weapon Trade:  `$Choices: `![`#Y,N`!]  `$Y",
             "<pause 1500>",
             "",
             "",
             "           `!You `0GAINED `$300 `%Strength Points!",
             "",
             "  `0An awful thing happens while you are admiring your brand",
             "  `0new `$Nira's Teeth.  `0It suddenly slips out of your",
             "  `0sweaty hands, and falls right on top of your feet`@!!  `@OUCH`%!! ",
             "",
             "    `%You `@LOSE `$45 `#Strength Points`%!",
             "    `%Due to blood loss, you `@LOSE `$25 `#Hit-Points`%!",
             "",
             "  `0You have `$25 `#Hit-Points `0left`%!",
             "  `%You have `$855 `#Strength Points`%!",
             "",
             "    `%You pick up your weapon from the floor, and use some ",
             "    `%cloth you find to bandage your wounded feet with.  ",
             "",
             "       `!Weapon Exchange `%- `@DONE! `%-",
             "",
             "    `0You now have the `$Niras's Teeth`%.",
             "",
             "<more>"}));
}

TEST(GroundFloorGolden, KitchenLeftAtOnce) {
  HouseRig rig;
  rig.Script("G");
  EXPECT_EQ(KitchenMenu(rig.visit), Outcome::Leave());
  EXPECT_EQ(rig.Transcript(),
            (Lines{"<clear>",
                   "",
                   "",
                   kFrame4,
                   "    `0You are now in the `!Kitchen`%.  `0Not much`%, `0but it is a kitchen`%,",
                   "    `0nevertheless`%!  `0There is a `%large glass `0of something on the",
                   "    `0counter`%. `0You notice a `%covered plate `0sitting on a table, with ",
                   "    `0a `%covered dessert saucer `0sitting beside it.  Both of them are ",
                   "    `0still warm.  The room's air is full of delectable aromas. ",
                   "",
                   "    `0Feeling thirsty, you are curious about what is in the `%glass. ",
                   "    `0You are hungry, and wonder what the `%plate and saucer `0contain.",
                   "    `0Will you eat `#Kelwick's `0dinner, or will you leave it alone? ",
                   kFrame4,
                   "",
                   "    `#(`$E`#)`%- `!Examine the glass`0",
                   "    `#(`$L`#)`%- `!Look at the plate`0",
                   "    `#(`$C`#)`%- `!Check out the saucer`0",
                   "    `#(`$V`#)`%- `!View your `#Stats",
                   "    `#(`$G,Q`#) `%- `!Go back to the `#Living Room`0",
                   "",
                   "",
                   "     `0Kitchen:  `$Choices: `![`#C,E,V,L,G,Q]    `$G",
                   "<pause 1500>",
                   "",
                   "  `!You decide to leave the `0Kitchen, `!and explore somewhere ",
                   "  `!else in the house for awhile.",
                   "<pause 2500>",
                   "",
                   "",
                   "    `!You leave the `0Kitchen, `!and go back into the `0Living Room`%.",
                   "<pause 2500>"}));
}

TEST(GroundFloorGolden, SaucerEatenNormally) {
  HouseRig rig;
  rig.Script("CE\rG", {0, 0, 7});
  EXPECT_EQ(KitchenMenu(rig.visit), Outcome::Leave());
  EXPECT_EQ(rig.host.record.ForestFights, 25);
  EXPECT_EQ(rig.VisitorOnDisk().HadDessert, 1);
  EXPECT_EQ(rig.VisitorOnDisk().ForestFightsGained, 15);
  const Lines seen = rig.Transcript();
  EXPECT_EQ(From(seen, kFrame5, 32),
            (Lines{kFrame5,
                   "",
                   "     `0You examine the Saucer`%.  `0It contains some `%`%Chocolate Cake`0`%!",
                   "     `0There are doubts in your mind whether or not it`%'`0s safe to",
                   "     `0Eat the stuff`%!  `0Maybe you are on a diet today`%?!",
                   "",
                   kFrame5,
                   "",
                   "     `#(`$E`#)`%- `!Eat it normally",
                   "     `#(`$S`#)`%- `!Eat it slowly",
                   "     `#(`$B`#)`%- `!Bottoms up`%!",
                   "     `#(`$L,Q`#) `%- `!Leave it for `@Kelwick",
                   "",
                   "    `0Saucer:  `$Choices: `![`#E,S,B,L,Q`!]    `$E",
                   "<pause 1500>",
                   "",
                   "",
                   "     `0You sit down for awhile, and devour the saucer ",
                   "     `0of mouth-watering `%`%Chocolate Cake`0`%.",
                   "",
                   "        `0You feel happy and `$Refreshed`%!`0",
                   "",
                   "",
                   "<more>",
                   "",
                   "      `!You `@GAIN `$15 `0Forest Fights.",
                   "",
                   "<pause 2000>",
                   "",
                   "  `%Player has not used all three `%Kitchen Events `%yet, so ",
                   "  `%the Kitchen Menu screen will be redisplayed in 3 seconds.",
                   "<pause 3000>"}));
}

// Every armour the coat rack can offer and every weapon the wall can, as
// the offer line shows it.
TEST(GroundFloorOffers, EveryItemAsOffered) {
  const char* armours[] = {
      "Coat",          "Heavy Coat",       "Leather Vest",     "Bronze Armour",
      "Iron Armour",   "Graphite Armour",  "Erdrick's Armour", "Armour of Death",
      "Able's Armour", "Full Body Armour", "Blood Armour",     "Magic Protection",
      "Belar's Mail",  "Golden Armour",    "Armour of Lore",   "Kelwick's Armour"};
  for (int32_t draw = 0; draw < 16; ++draw) {
    HouseRig rig([](HostPlayerRecord& p) { p.ArmourNumber = 15; });
    rig.Script("L", {draw});
    CoatRack(rig.visit);
    EXPECT_EQ(From(rig.Transcript(), "      `%- `#Dirty `2underclothes", 2).back(),
              std::string("      `%- `@") + armours[draw]);
  }
  const char* weapons[] = {"Stick",         "Dagger",        "Short Sword",   "Long Sword",
                           "Huge Axe",      "Bone Cruncher", "Twin Swords",   "Power Axe",
                           "Able's Sword",  "Wan's Weapon",  "Spear of Gold", "Crystal Shard",
                           "Niras's Teeth", "Blood Sword",   "Death Sword"};
  for (int32_t draw = 0; draw < 15; ++draw) {
    HouseRig rig([](HostPlayerRecord& p) { p.WeaponNumber = 15; });
    rig.Script("Q", {draw});
    WallWeapons(rig.visit);
    EXPECT_EQ(From(rig.Transcript(), "      `%- `2A `5TERRIBLE `2painting", 2).back(),
              std::string("      `%- `@") + weapons[draw]);
  }
}

// A text as the recording console shows it: colour codes as codes, a
// backtick before any other character (or before another backtick) gone.
std::string AsRecorded(const std::string& text) {
  RecordingConsole screen;
  screen.console.WriteColorLine(text);
  return screen.device.Transcript().at(0);
}

// The dishes of every list, as the examine line shows them: cut to 22
// characters, so some lose their closing code or keep a lone backtick.
TEST(GroundFloorOffers, EveryDishAsExamined) {
  struct Event {
    char key;
    const char* examine;
    const char* dishes[3][5];
  };
  const Event events[] = {
      {'C',
       "     `0You examine the Saucer`%.  `0It contains some `%",
       {{"`%Chocolate Cake`0", "`%Orange Sherbet`0", "`%Strawberry Pie`0", "`%Banana Pie`0",
         "`%French Coconut Pie`0"},
        {"`%Lemon Meringue Pie`0", "`%Popcorn and Pretzels", "`%Chocolate Ice Cream`0",
         "`%Glazed Doughnuts`0", "Vanilla Pudding`0"},
        {"`%Fudge Brownies`0", "`%Apple Pie", "`%Chocolate Doughnuts`0", "`%Pecan Pie`0",
         "`%Pound Cake`0"}}},
      {'E',
       "      `0You examine the glass`%.  `0It is a bottle of `%",
       {{"`Mountain Dew`0", "`%Diet Coke`0", "`%Diet Sprite`0", "`%Diet Sunkist`0",
         "`%Grape Soda`0"},
        {"`%Kool-Aid`0", "`%Apple Juice`0", "`%Orange Juice`0", "`%Grape Juice`0",
         "`%Lemon-Aide`0"},
        {"`%Smirnoff Ice`0", "`%Irish Cream`0", "`%Jack Daniels Whiskey`0", "`%Scotch Whiskey`0",
         "`%Brandy`0"}}},
      {'L',
       "      `0You examine the Plate`%.  `0It is a meal of `%",
       {{"`%Italian Lasagna `0", "`%Hamburger and Fries`0", "`%Chili Hot Dogs`0",
         "`%Corned Beef Hash`0", "`%Bacon Cheeseburger`0"},
        {"`%Ham Sandwich`0", "`%Roast Beef Sandwich`0", "`%Salisbury Steak`0", "`%Chicken Soup`0",
         "`%Ravioli`0"},
        {"`%Chicken Noodle Soup`0", "`%Pepperoni Pizza`0", "`%Macaroni and Cheese`0",
         "`%Chicken & Dumplings`0", "`%Sausage Pizza`0"}}},
  };
  for (const Event& event : events) {
    for (int32_t list = 0; list < 3; ++list) {
      for (int32_t item = 0; item < 5; ++item) {
        SCOPED_TRACE(testing::Message()
                     << event.key << " list " << list + 1 << " item " << item + 1);
        HouseRig rig;
        rig.Script(std::string(1, event.key) + "LG", {list, item});
        KitchenMenu(rig.visit);
        const std::string dish = std::string(event.dishes[list][item]).substr(0, 22);
        const std::string line = AsRecorded(std::string(event.examine) + dish + "`%!");
        EXPECT_EQ(From(rig.Transcript(), line, 1), Lines{line});
      }
    }
  }
}

// Each event in each style: its screen, the two lines of the style with the
// dish, and how it felt.
TEST(GroundFloorKitchen, EveryEventInEveryStyle) {
  struct Event {
    char key;
    const char* frame_indent;
    Lines screen;  // from the doubt lines to the prompt
    const char* keys;
    const char* styles[3][2];
    const char* refreshed;
  };
  const Event events[] = {
      {'C',
       "     ",
       {"     `0There are doubts in your mind whether or not it`%'`0s safe to",
        "     `0Eat the stuff`%!  `0Maybe you are on a diet today`%?!", "", kFrame5, "",
        "     `#(`$E`#)`%- `!Eat it normally", "     `#(`$S`#)`%- `!Eat it slowly",
        "     `#(`$B`#)`%- `!Bottoms up`%!", "     `#(`$L,Q`#) `%- `!Leave it for `@Kelwick", ""},
       "ESB",
       {{"     `0You sit down for awhile, and devour the saucer ", "     `0of mouth-watering `%"},
        {"     `0You take a seat, and slowly enjoy eating the ", "     `0saucer of delectable `%"},
        {"     `0You grab a seat, and then waste no time in eating ",
         "     `0the saucer of scrumptious `%"}},
       "        `0You feel happy and `$Refreshed`%!`0"},
      {'E',
       "      ",
       {"      `0There are doubts in your mind whether or not it`%'`0s safe to",
        "      `0drink the stuff`%!  `0But maybe if you drank it differently`%?!", "", kFrame6, "",
        "      `#(`$D`#)`%- `!Drink it normal", "      `#(`$S`#)`%- `!Slowly drink it",
        "      `#(`$B`#)`%- `!Bottoms up`%!", "      `#(`$L,Q`#) `%- `!Leave it for `@Kelwick", ""},
       "DSB",
       {{"     `0You sit down for awhile, and drink the bottle ", "     `0of `%"},
        {"     `0You take a seat, and slowly enjoy drinking the ", "     `0bottle of `%"},
        {"     `0You sit down, and waste no time in downing the ", "     `0bottle of `%"}},
       "        `0You feel `$Refreshed`%!`0"},
      {'L',
       "      ",
       {"      `0There are doubts in your mind whether or not it`%'`0s safe to",
        "      `0eat the stuff`%!  `0But maybe if you eat it differently`%?!", "", kFrame6, "",
        "      `#(`$D`#)`%- `!Devour food normally", "      `#(`$S`#)`%- `!Slowly eat it",
        "      `#(`$B`#)`%- `!Bottoms up`%!", "      `#(`$L,Q`#) `%- `!Leave it for `@Kelwick", ""},
       "DSB",
       {{"     `0You sit down for awhile, and enjoy eating the ", "     `0plate of delectable `%"},
        {"     `0You sit down, and slowly enjoy eating the ", "     `0plate of scrumptious `%"},
        {"     `0You sit down, and waste no time in eating the ", "     `0plate of delicious `%"}},
       "        `0You feel happy and `$Refreshed`%!`0"},
  };
  const std::map<char, std::string> prompts = {
      {'C', "    `0Saucer:  `$Choices: `![`#E,S,B,L,Q`!]    `$"},
      {'E', "     `0Glass:  `$Choices: `![`#D,S,B,L,Q`!]    `$"},
      {'L', "     `0Plate:  `$Choices: `![`#D,S,B,L,Q`!]    `$"}};
  const std::string kTastedGood =
      "        `0It tasted good`%, `0but you don`%'`0t feel any different`%.";
  for (const Event& event : events) {
    for (int style = 0; style < 3; ++style) {
      SCOPED_TRACE(testing::Message() << event.key << " style " << style + 1);
      // Roll 5 for the first style (refreshed), 1 for the others.
      HouseRig rig;
      const char style_key = event.keys[style];
      rig.Script(std::string(1, event.key) + style_key + "\rG", {1, 1, style == 0 ? 4 : 0});
      KitchenMenu(rig.visit);
      const Lines seen = rig.Transcript();
      Lines screen = From(seen, event.screen.front(), event.screen.size() + 1);
      Lines expected = event.screen;
      expected.push_back(prompts.at(event.key) + style_key);
      EXPECT_EQ(screen, expected);
      const std::string first = event.styles[style][0];
      const Lines eaten = From(seen, first, 4);
      ASSERT_EQ(eaten.size(), 4u);
      EXPECT_EQ(eaten[1].substr(0, std::string(event.styles[style][1]).size()),
                event.styles[style][1]);
      EXPECT_EQ(eaten[1].substr(eaten[1].size() - 3), "`%.");
      EXPECT_EQ(eaten[3], style == 0 ? std::string(event.refreshed) : kTastedGood);
      EXPECT_EQ(rig.visitor.record.*(event.key == 'C'   ? &VisitorRecord::HadDessert
                                     : event.key == 'E' ? &VisitorRecord::HadDrink
                                                        : &VisitorRecord::HadFood),
                1);
    }
  }
}

// A daily event already used: its text, the MORE, and nothing saved (the
// kitchen's own save after the choice writes the record unchanged).
TEST(GroundFloorKitchen, AlreadyUsedTexts) {
  struct Case {
    const char* name;
    std::function<void(HouseRig&)> run;
    Lines lines;
  };
  const Case cases[] = {
      {"coat rack",
       [](HouseRig& rig) {
         rig.visitor.record.VisitedCoatRack = 1;
         CoatRack(rig.visit);
       },
       {"", "      `0You already know what`%'`0s hanging on the coat rack`%,",
        "      `0so you decide not to waste your time on it`%.`0", "", "<more>"}},
      {"wall",
       [](HouseRig& rig) {
         rig.visitor.record.ViewedWall = 1;
         EXPECT_EQ(WallWeapons(rig.visit), Outcome::Untouched());
       },
       {"", "      `0You already know what`%'`0s hanging on the wall`%,",
        "      `0so you decide not to waste your time on it`%.", "", "<more>"}},
      {"couch",
       [](HouseRig& rig) {
         rig.visitor.record.SearchedCouch = 1;
         EXPECT_EQ(MoveCushions(rig.visit), Outcome::Untouched());
       },
       {"", "      `!You already checked out the cushions`%, `!so you decide",
        "      `!not to waste your time on them again`%.`2", "", "<more>"}},
  };
  // The flags are set in memory only, so a save would show them on disk.
  auto expect_nothing_saved = [](HouseRig& rig, const std::string& visitor_before,
                                 const HostRecordBytes& player_before) {
    EXPECT_EQ(EncodeVisitorRecord(rig.VisitorOnDisk()), visitor_before);
    EXPECT_EQ(EncodeHostRecord(rig.PlayerOnDisk()), player_before);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig;
    const std::string visitor_before = EncodeVisitorRecord(rig.VisitorOnDisk());
    const HostRecordBytes player_before = EncodeHostRecord(rig.PlayerOnDisk());
    c.run(rig);
    EXPECT_EQ(rig.Transcript(), c.lines);
    EXPECT_TRUE(rig.random.asked().empty());
    expect_nothing_saved(rig, visitor_before, player_before);
  }
  struct Dish {
    char key;
    uint8_t VisitorRecord::*flag;
    Lines lines;
  };
  const Dish dishes[] = {
      {'C',
       &VisitorRecord::HadDessert,
       {"    `0You already looked at the `6Dessert Saucer`%,",
        "    `0so you decide not to waste your time on it`%.`2"}},
      {'E',
       &VisitorRecord::HadDrink,
       {"        `0You already looked at the `6Drink Glass`%,",
        "        `0so you decide not to waste your time on it`%.`2"}},
      {'L',
       &VisitorRecord::HadFood,
       {"      `0You already looked at the `6Dinner Plate`%,",
        "      `0so you decide not to waste your time on it`%.`2"}},
  };
  for (const Dish& dish : dishes) {
    SCOPED_TRACE(dish.key);
    HouseRig rig;
    rig.visitor.record.*dish.flag = 1;
    // The kitchen saves after every choice: the record as it was.
    const std::string visitor_before = EncodeVisitorRecord(rig.visitor.record);
    const HostRecordBytes player_before = EncodeHostRecord(rig.PlayerOnDisk());
    rig.Script(std::string(1, dish.key) + "\rG");
    KitchenMenu(rig.visit);
    Lines expected = dish.lines;
    expected.insert(expected.end(), {"", "<more>", "<clear>"});
    EXPECT_EQ(From(rig.Transcript(), dish.lines.front(), 5), expected);
    expect_nothing_saved(rig, visitor_before, player_before);
  }
}

TEST(GroundFloorKitchen, TheLastEventSendsThePlayerBackAndTheLivingRoomDeniesTheKitchen) {
  HouseRig rig;
  rig.visitor.record.HadDessert = 1;
  rig.visitor.record.HadDrink = 1;
  rig.Script("WLD\rW\rG", {0, 0, 0});
  EXPECT_EQ(LivingRoomMenu(rig.visit), Outcome::Leave());
  const Lines seen = rig.Transcript();
  EXPECT_EQ(From(seen, "    `!All three `%Kitchen Events `!have been used by player.", 6),
            (Lines{"    `!All three `%Kitchen Events `!have been used by player.", "", "", "",
                   "    `!You leave the `0Kitchen, `!and go back into the `0Living Room`%.",
                   "<pause 2500>"}));
  EXPECT_EQ(
      From(seen, "    `!You have already visited the `0Kitchen `!today.  There is ", 6),
      (Lines{"    `!You have already visited the `0Kitchen `!today.  There is ",
             "    `!no point in looking there again, now that you have eaten ",
             "    `0Kelwick's `#dinner and dessert, `!and drunk his `#beverage `!as ",
             "    `!well.  So another visit to the `0Kitchen `!today is denied. ", "", "<more>"}));
  EXPECT_EQ(rig.VisitorOnDisk().HadFood, 1);
}

TEST(GroundFloorCouch, WhatEachSearchSays) {
  struct Case {
    const char* name;
    PlayerChange change;
    char cushion;
    std::initializer_list<int32_t> draws;
    Lines lines;  // after the echo's pause
    bool second_chance;
  };
  const Case cases[] = {
      {"nothing",
       {},
       'S',
       {39},
       {"", "", "        `0You found nothing in the cushions`%!", "", "<more>"},
       true},
      {"gems at the cap",
       [](HostPlayerRecord& p) { p.Gems = 32000; },
       'O',
       {40},
       {"", "", "        `0You found `@0 `!Gems `0in the couch`%!", "",
        "        `#Note: You already have `$32,000 `0Gems.  `#So no reward today.", "", "<more>"},
       true},
      {"gold",
       {},
       'S',
       {40, 0},
       {"", "", "        `0You found `@25,000 `!Gold Coins `0in the couch`%!", "", "", "<more>"},
       false},
      {"gold at the cap",
       [](HostPlayerRecord& p) { p.Gold = 2000000000; },
       'S',
       {40, 0},
       {"", "", "        `0You found `@0 `!Gold Coins `0in the couch`%!", "",
        "        `#Note: You already have `$Two Billion `0Gold in Nand.",
        "           `#So no reward today.", "", "<more>"},
       true},
      {"forest fights",
       {},
       'L',
       {40},
       {"", "", "        `0You did not find anything, and get enraged`%!", "",
        "        `0You `$GAIN `!20 `0Forest Fights!", "", "", "<more>"},
       false},
      {"forest fights at the cap",
       [](HostPlayerRecord& p) { p.ForestFights = 32000; },
       'L',
       {40},
       {"", "", "        `0You did not find anything, and get enraged`%!", "",
        "        `0You `$GAIN `!0 `0Forest Fights!", "",
        "        `#Note: `%You already have `$32,000+ `0Forest Fights.",
        "           `%So no reward today.", "", "<more>"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig(c.change);
    rig.Script(std::string(1, c.cushion), c.draws);
    MoveCushions(rig.visit);
    const Lines seen = rig.Transcript();
    const Lines after(std::find(seen.begin(), seen.end(), "<pause 1500>") + 1, seen.end());
    EXPECT_EQ(after, c.lines);
    EXPECT_EQ(rig.state.CushionSecondChance, c.second_chance);
  }
}

TEST(GroundFloorTrades, DeclinedAtTheCoatRackAndTheWall) {
  struct Case {
    const char* name;
    void (*look)(VisitContext&);
    Lines ending;
  };
  const Case cases[] = {
      {"coat rack", [](VisitContext& visit) { CoatRack(visit); },
       {"", "       `!Armour Exchange `%- `@Cancelled `%-", "", "", "<more>"}},
      {"wall", [](VisitContext& visit) { WallWeapons(visit); },
       {"<pause 1500>", "", "       `!Weapon Exchange `%- `@Cancelled `%-", "", "<more>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig;
    rig.Script("TN", {1});
    c.look(rig.visit);
    const Lines seen = rig.Transcript();
    EXPECT_EQ(Lines(seen.end() - 5, seen.end()), c.ending);
    EXPECT_EQ(rig.host.record.ArmourNumber, 1);
    EXPECT_EQ(rig.host.record.WeaponNumber, 3);
  }
}

// The two trades differ on purpose: the coat rack is used up as soon as it
// is looked at and saves the visitor record with a trade taken (the foyer
// saves nothing after its choices); the wall is used up once answered and
// leaves the save to the living room.
TEST(GroundFloorTrades, WhenEachIsUsedUpAndWhatATradeSaves) {
  struct Case {
    const char* name;
    Outcome (*look)(VisitContext&);
    const char* keys;
    std::initializer_list<int32_t> draws;
    uint8_t VisitorRecord::*flag;
    bool on_disk;
  };
  const Case cases[] = {
      {"coat rack left", &CoatRack, "L", {1}, &VisitorRecord::VisitedCoatRack, false},
      {"coat rack declined", &CoatRack, "TN", {1}, &VisitorRecord::VisitedCoatRack, false},
      {"coat rack traded", &CoatRack, "TY", {1}, &VisitorRecord::VisitedCoatRack, true},
      {"wall left", &WallWeapons, "Q", {1}, &VisitorRecord::ViewedWall, false},
      {"wall declined", &WallWeapons, "TN", {1}, &VisitorRecord::ViewedWall, false},
      {"wall traded", &WallWeapons, "TY", {1, 0}, &VisitorRecord::ViewedWall, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig;
    rig.Script(c.keys, c.draws);
    EXPECT_EQ(c.look(rig.visit), Outcome::Stay());
    EXPECT_EQ(rig.visitor.record.*c.flag, 1);
    EXPECT_EQ(rig.VisitorOnDisk().*c.flag, c.on_disk ? 1 : 0);
    EXPECT_EQ(rig.random.values_left(), 0u);
  }
}

}  // namespace
}  // namespace kw
