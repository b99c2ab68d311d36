// The places of the ground floor in memory: each menu and event screen as
// the caller receives it, colour codes and all, and the records they leave.
#include "module/house/ground_floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/house/house_rig.h"

namespace kw {
namespace {

using Lines = std::vector<std::string>;

#define KW_FRAME_PATTERN                                                                  \
  "`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-" \
  "`%-=\xF0=-`%-=\xF0=-"
const std::string kFrame4 = "    " KW_FRAME_PATTERN "`%";
const std::string kFrame5 = "     " KW_FRAME_PATTERN "`%";
const std::string kFrame6 = "      " KW_FRAME_PATTERN "`%";
const std::string kWallFrame = "      " KW_FRAME_PATTERN "`%-=\xF0=-";
#undef KW_FRAME_PATTERN

// Lines of `all` from the first that equals `first`, `count` of them.
Lines From(const Lines& all, const std::string& first, size_t count) {
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == first) return Lines(all.begin() + i, all.begin() + std::min(all.size(), i + count));
  return {};
}

TEST(GroundFloorGolden, FoyerLeftAtOnce) {
  HouseRig rig;
  rig.Script("G");
  EXPECT_EQ(FoyerMenu(rig.visit), Outcome::Leave());
  EXPECT_TRUE(rig.state.BeenInside);
  EXPECT_EQ(rig.Transcript(),
            (Lines{"<clear>",
       "",
       "",
       kFrame6,
       "",
       "      `0You enter through the door into what seems to be the `!Foyer`%.",
       "      `0There is also an opening leading to what you think may be",
       "      `0the `!Living Room`%.  `0You notice a `%coat rack `0to your left`%.",
       "",
       kFrame6,
       "",
       "      `#(`$L`#)`!ook at the coat rack",
       "      `#(`$E`#)`!nter the `0Living Room",
       "      `#(`$V`#)`!iew your `0Stats",
       "      `#(`$G,Q`#) `%- `!Get out of here",
       "",
       "     `0The Foyer:  `$What is your choice? `![`#L,E,V,G,Q]    `$G",
       "<pause 1500>"}));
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
  EXPECT_EQ(rig.Transcript(),
            (Lines{"<clear>",
       "",
       "",
       kWallFrame,
       "",
       "      `0It appears as if `@Kelwick `0used to be some kind of `%... `0Interior",
       "      `0Decorator`%.  `0Because these walls sure look `%... `0well`%, `0um `%...",
       "      `0uh`% ... `0NICE`%, `0yeah`%!  `0That`%'`0s it`%!  `0Never mind`%, `0forget all the",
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

}  // namespace
}  // namespace kw
