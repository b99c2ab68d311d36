// Whole visits through the ground floor: real files in temporary host and
// module directories, a scripted caller and scripted draws; checked by the
// host record and the visitor record written and by what the caller saw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/bounded_change.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Version MORE, G, the door's MORE; `inside` from the foyer back to the
// foyer; then out: G, H, nothing on the way out, no stats, no reports, the
// goodbye MORE.
VisitOptions Inside(const std::string& inside, std::vector<int32_t> draws) {
  VisitOptions options;
  options.keys = "\rG\r" + inside + "GH" + kPastThePorch + "NN\r";
  options.random = ThenNothingOnTheWayOut(std::move(draws));
  return options;
}

// The n of the way out's draws after the house's.
std::vector<int32_t> ThenTheWayOut(std::vector<int32_t> asked) {
  asked.insert(asked.end(), {4, 5, 2});
  return asked;
}

struct Visited {
  VisitResult result;
  HostPlayerRecord player;
  VisitorRecord visitor;
};

Visited Visit(PlayerChange change, const VisitOptions& options) {
  auto world = OnePlayerWorld(std::move(change));
  Visited visited{RunVisit(*world, options), {}, {}};
  visited.player = world->PlayerOnDisk(0);
  visited.visitor = world->VisitorsOnDisk().at(0);
  return visited;
}

TEST(CoatRackVisit, TradesUpToTheHouseArmourAndDown) {
  struct Case {
    const char* name;
    int armour_number;
    const char* armour_name;
    int defense, draw;
    int defense_after, number_after;
    const char* stored;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"up to 16",
       15,
       "Armour of Lore",
       31000,
       15,
       31200,
       15,
       "Kelwick's Armour",
       {"      - Kelwick's Armour", "      (T)rade your Armour of Lore for the Kelwick's Armour",
        "           You GAINED 200 Defense Points!", "       Armour Exchange - DONE -",
        "    You now have the Kelwick's Armour."}},
      {"down",
       10,
       "Full Body Armour",
       200,
       1,
       53,
       2,
       "Heavy Coat",
       {"      - Heavy Coat", "           You LOST 147 Defense Points!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visited visit = Visit(
        [&](HostPlayerRecord& p) {
          p.ArmourNumber = static_cast<int16_t>(c.armour_number);
          p.ArmourName = c.armour_name;
          p.Defense = static_cast<int16_t>(c.defense);
        },
        Inside("LTY\r", {c.draw}));
    EXPECT_EQ(visit.result.exit_code, 0);
    EXPECT_EQ(visit.result.random_asked.at(0), c.armour_number + 1);
    EXPECT_EQ(visit.player.Defense, c.defense_after);
    EXPECT_EQ(visit.player.ArmourNumber, c.number_after);
    EXPECT_EQ(visit.player.ArmourName, c.stored);
    EXPECT_EQ(visit.visitor.VisitedCoatRack, 1);
    for (const std::string& line : c.seen)
      EXPECT_TRUE(Contains(visit.result.transcript, line)) << line;
  }
}

TEST(CoatRackVisit, LeavingOrDecliningStillUsesItUpForTheDay) {
  for (const char* answer : {"L", "TN\r"}) {
    SCOPED_TRACE(answer);
    // Look, answer, then look again: the second look is the "already" text.
    Visited visit = Visit({}, Inside(std::string("L") + answer + "L\r", {1}));
    EXPECT_EQ(visit.result.exit_code, 0);
    EXPECT_EQ(visit.result.random_asked, ThenTheWayOut({2}));  // Coat: 1 or 2
    EXPECT_EQ(visit.visitor.VisitedCoatRack, 1);
    EXPECT_EQ(visit.player.ArmourNumber, 1);
    EXPECT_EQ(visit.player.Defense, 40);
    EXPECT_TRUE(Contains(visit.result.transcript,
                         "      You already know what's hanging on the coat rack,"));
    EXPECT_EQ(Contains(visit.result.transcript, "       Armour Exchange - Cancelled -"),
              answer[0] == 'T');
  }
}

TEST(CouchVisit, EachCushionsRewardByLevel) {
  struct Case {
    const char* name;
    int level;
    char cushion;
    std::vector<int32_t> draws;
    int16_t HostPlayerRecord::*stat16;  // or Gold when null
    int64_t gained;
    std::string seen;
  };
  using H = HostPlayerRecord;
  const Case cases[] = {
      {"old, level 1", 1, 'O', {40}, &H::Gems, 4, "        You found 4 Gems in the couch!"},
      {"old, level 10", 10, 'O', {99}, &H::Gems, 42, "        You found 42 Gems in the couch!"},
      {"old, level 12", 12, 'O', {55}, &H::Gems, 50, "        You found 50 Gems in the couch!"},
      {"stained, level 10, least",
       10,
       'S',
       {40, 0},
       nullptr,
       200000,
       "        You found 200,000 Gold Coins in the couch!"},
      {"stained, level 10, most",
       10,
       'S',
       {99, 749},
       nullptr,
       274900,
       "        You found 274,900 Gold Coins in the couch!"},
      {"stained, level 1",
       1,
       'S',
       {40, 10},
       nullptr,
       210,
       "        You found 210 Gold Coins in the couch!"},
      {"stained, level 12",
       12,
       'S',
       {40, 100},
       nullptr,
       360000,
       "        You found 360,000 Gold Coins in the couch!"},
      {"lumpy, level 1", 1, 'L', {40}, &H::ForestFights, 4, "        You GAIN 4 Forest Fights!"},
      {"lumpy, level 10",
       10,
       'L',
       {40},
       &H::ForestFights,
       40,
       "        You GAIN 40 Forest Fights!"},
      {"lumpy, level 12",
       12,
       'L',
       {40},
       &H::ForestFights,
       48,
       "        You GAIN 48 Forest Fights!"},
      {"four in ten hide nothing",
       12,
       'S',
       {39},
       &H::Gems,
       0,
       "        You found nothing in the cushions!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The living room, the couch, a cushion, its MORE; back to the foyer.
    Visited visit = Visit([&](HostPlayerRecord& p) { p.Level = static_cast<int16_t>(c.level); },
                          Inside(std::string("EM") + c.cushion + "\rG", c.draws));
    EXPECT_EQ(visit.result.exit_code, 0);
    EXPECT_EQ(visit.result.random_left, 0u);
    const HostPlayerRecord start = TestPlayer({});
    if (c.stat16 == nullptr) {
      EXPECT_EQ(visit.player.Gold, start.Gold + c.gained);
      EXPECT_EQ(visit.visitor.GoldCoins, c.gained);
    } else {
      EXPECT_EQ(visit.player.*c.stat16, start.*c.stat16 + c.gained);
    }
    if (c.stat16 == &H::Gems) {
      EXPECT_EQ(visit.visitor.GemsFound, c.gained);
    }
    if (c.stat16 == &H::ForestFights) {
      EXPECT_EQ(visit.visitor.ForestFightsGained, c.gained);
    }
    EXPECT_EQ(visit.visitor.SearchedCouch, 1);
    EXPECT_TRUE(Contains(visit.result.transcript, c.seen));
  }
}

TEST(CouchVisit, ASearchThatGivesNothingEarnsAnotherUntilOneGivesSomething) {
  // Old cushion at the gem cap: nothing, the note, a second chance. Stained
  // with an empty roll: nothing again, a third chance. Lumpy: 20 forest
  // fights, and the chances end.
  Visited visit = Visit([](HostPlayerRecord& p) { p.Gems = 32000; },
                        Inside("EMO\rM\rS\rM\rL\rM\rG", {41, 0, 99}));
  const std::string& seen = visit.result.transcript;
  EXPECT_EQ(visit.result.exit_code, 0);
  EXPECT_EQ(visit.result.random_left, 0u);
  EXPECT_TRUE(Contains(seen, "        You found 0 Gems in the couch!"));
  EXPECT_TRUE(Contains(seen, "        Note: You already have 32,000 Gems.  So no reward today."));
  EXPECT_EQ(Occurrences(seen, "      You already checked out the cushions, so you decide"), 3);
  EXPECT_EQ(
      Occurrences(seen, "    This is a good luck day for you.  You find a \"Second Chance\" "), 2);
  EXPECT_TRUE(Contains(seen, "        You did not find anything, and get enraged!"));
  EXPECT_TRUE(Contains(seen, "        You GAIN 20 Forest Fights!"));
  EXPECT_EQ(visit.player.Gems, 32000);
  EXPECT_EQ(visit.player.ForestFights, 30);
  EXPECT_EQ(visit.visitor.GemsFound, 0);
  EXPECT_EQ(visit.visitor.ForestFightsGained, 20);
  EXPECT_EQ(visit.visitor.SearchedCouch, 1);
}

TEST(CouchVisit, CapNotesForGoldAndForestFights) {
  struct Case {
    char cushion;
    PlayerChange change;
    std::vector<std::string> note;
  };
  const Case cases[] = {
      {'S',
       [](HostPlayerRecord& p) { p.Gold = kTwoBillion; },
       {"        You found 0 Gold Coins in the couch!",
        "        Note: You already have Two Billion Gold in Nand.",
        "           So no reward today."}},
      {'L',
       [](HostPlayerRecord& p) { p.ForestFights = 32000; },
       {"        You GAIN 0 Forest Fights!",
        "        Note: You already have 32,000+ Forest Fights.", "           So no reward today."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cushion);
    // The M after the cushion's MORE is the second chance; the MORE of the
    // token, then an empty cushion.
    Visited visit =
        Visit(c.change, Inside(std::string("EM") + c.cushion + "\rM\rO\rG", {40, 5, 0}));
    EXPECT_EQ(visit.result.exit_code, 0);
    for (const std::string& line : c.note)
      EXPECT_TRUE(Contains(visit.result.transcript, line)) << line;
    EXPECT_TRUE(Contains(visit.result.transcript,
                         "    token lying on the floor by the couch.  It grants you one"));
  }
}

TEST(WallVisit, OffersUpToOneBetterButNeverTheHouseSword) {
  struct Case {
    int weapon, draw;
    const char* offered;
  };
  for (const Case& c : {Case{0, 0, "Stick"}, Case{15, 15, "Death Sword"},
                        Case{12, 12, "Niras's Teeth"}, Case{15, 0, "Stick"}}) {
    SCOPED_TRACE(c.weapon);
    // Look, leave, look again: the "already" text.
    Visited visit =
        Visit([&](HostPlayerRecord& p) { p.WeaponNumber = static_cast<int16_t>(c.weapon); },
              Inside("ELLL\rG", {c.draw}));
    EXPECT_EQ(visit.result.exit_code, 0);
    EXPECT_EQ(visit.result.random_asked, ThenTheWayOut({c.weapon + 1}));
    EXPECT_TRUE(Contains(visit.result.transcript, std::string("      - ") + c.offered + "\r\n"));
    EXPECT_TRUE(
        Contains(visit.result.transcript, "      You already know what's hanging on the wall,"));
    EXPECT_EQ(visit.visitor.ViewedWall, 1);
    EXPECT_EQ(visit.player.WeaponNumber, c.weapon);
  }
}

TEST(WallVisit, DeclinedTradeChangesNothing) {
  VisitOptions options = Inside("ELTN\rG", {3});
  options.random.push_back(1);  // a mishap's draw, were one made
  Visited visit = Visit({}, options);
  EXPECT_EQ(visit.result.exit_code, 0);
  EXPECT_TRUE(Contains(visit.result.transcript, "       Weapon Exchange - Cancelled -"));
  EXPECT_EQ(visit.player.WeaponNumber, 3);
  EXPECT_EQ(visit.player.Strength, 50);
  EXPECT_EQ(visit.visitor.ViewedWall, 1);
  EXPECT_EQ(visit.result.random_left, 1u);  // no trade, no mishap draw
}

// The caller hangs up at a prompt inside the house: what was saved stays,
// the host record is saved by the end step.
TEST(HouseVisit, HangingUpInsideKeepsEveryChangeMadeSoFar) {
  {
    SCOPED_TRACE("at the MORE after a dropped weapon");
    auto world = OnePlayerWorld([](HostPlayerRecord& p) {
      p.WeaponNumber = 12;
      p.WeaponName = "Crystal Shard";
      p.Strength = 600;
    });
    VisitOptions options;
    options.keys = "\rG\rELTY";
    options.random = {12, 1};
    options.hang_up_after_keys = true;
    VisitResult result = RunVisit(*world, options);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_TRUE(Contains(result.transcript, "  new Nira's Teeth.  It suddenly slips out of your"));
    const HostPlayerRecord player = world->PlayerOnDisk(0);
    EXPECT_EQ(player.WeaponNumber, 13);
    EXPECT_EQ(player.WeaponName, "Nira's Teeth");
    EXPECT_EQ(player.Strength, 855);
    EXPECT_EQ(player.HitPoints, 25);
    const VisitorRecord visitor = world->VisitorsOnDisk().at(0);
    EXPECT_EQ(visitor.StrengthGained, -45);
    EXPECT_EQ(visitor.HitPointsGained, -25);
    EXPECT_EQ(visitor.ViewedWall, 0);  // set after the trade, saved after the pass
  }
  {
    SCOPED_TRACE("at the living room's prompt after a search");
    auto world = OnePlayerWorld([](HostPlayerRecord& p) { p.ArmourNumber = 0; });
    VisitOptions options;
    options.keys = "\rG\rLTY\rEMO\r";
    options.random = {0, 40};
    options.hang_up_after_keys = true;
    VisitResult result = RunVisit(*world, options);
    EXPECT_NE(result.exit_code, 0);
    const HostPlayerRecord player = world->PlayerOnDisk(0);
    EXPECT_EQ(player.ArmourNumber, 1);
    EXPECT_EQ(player.Gems, 4 + 21);
    const VisitorRecord visitor = world->VisitorsOnDisk().at(0);
    EXPECT_EQ(visitor.VisitedCoatRack, 1);
    EXPECT_EQ(visitor.SearchedCouch, 1);
    EXPECT_EQ(visitor.GemsFound, 21);
  }
}

TEST(KitchenVisit, AllThreeEventsCloseTheKitchen) {
  // Saucer, list 1 item 1, roll 8: refreshed, 15 forest fights. Glass, list
  // 2 item 5, roll 4: tasted good and still 20 max hit points. Plate, list 3
  // item 1, roll 1: tasted good, nothing. Then W is denied.
  Visited visit = Visit({}, Inside("EWCE\rED\rLD\rW\rG", {0, 0, 7, 1, 4, 3, 2, 0, 0}));
  const std::string& seen = visit.result.transcript;
  EXPECT_EQ(visit.result.exit_code, 0);
  EXPECT_EQ(visit.result.random_left, 0u);
  EXPECT_TRUE(Contains(seen, "     of mouth-watering Chocolate Cake."));
  EXPECT_TRUE(Contains(seen, "        You feel happy and Refreshed!"));
  EXPECT_TRUE(Contains(seen, "      You examine the glass.  It is a bottle of Lemon-Aide!"));
  EXPECT_TRUE(Contains(
      seen,
      "     of Lemon-Aide.\r\n\r\n        It tasted good, but you don't feel any different."));
  EXPECT_TRUE(Contains(seen, "        You GAIN 20 Max Hit-Points!"));
  // The dish's lone backtick shows as nothing.
  EXPECT_TRUE(Contains(seen, "      You examine the Plate.  It is a meal of Chicken Noodle Soup!"));
  EXPECT_EQ(Occurrences(seen, "  Player has not used all three Kitchen Events yet, so "), 2);
  EXPECT_TRUE(Contains(seen, "    All three Kitchen Events have been used by player."));
  EXPECT_TRUE(Contains(seen, "    well.  So another visit to the Kitchen today is denied. "));
  EXPECT_EQ(Occurrences(seen, "You are now in the Kitchen."), 3);
  EXPECT_EQ(visit.visitor.HadDessert, 1);
  EXPECT_EQ(visit.visitor.HadDrink, 1);
  EXPECT_EQ(visit.visitor.HadFood, 1);
  EXPECT_EQ(visit.visitor.ForestFightsGained, 15);
  EXPECT_EQ(visit.visitor.MaxHitPointsGained, 20);
  EXPECT_EQ(visit.visitor.StrengthGained, 0);
  EXPECT_EQ(visit.player.ForestFights, 25);
  EXPECT_EQ(visit.player.MaxHitPoints, 80);
  EXPECT_EQ(visit.player.Strength, 50);
}

TEST(KitchenVisit, LevelTwelveDrinkFromListTwoStopsAtTheMaxHitPointsCap) {
  struct Case {
    int max_hit_points, gained;
  };
  for (const Case& c : {Case{1000, 48}, Case{31970, 30}, Case{32000, 0}}) {
    SCOPED_TRACE(c.max_hit_points);
    Visited visit = Visit(
        [&](HostPlayerRecord& p) {
          p.Level = 12;
          p.MaxHitPoints = static_cast<int16_t>(c.max_hit_points);
        },
        Inside("EWED\rGG", {1, 0, 4}));
    EXPECT_EQ(visit.result.exit_code, 0);
    EXPECT_EQ(visit.player.MaxHitPoints, c.max_hit_points + c.gained);
    EXPECT_EQ(visit.player.HitPoints, 50);
    EXPECT_EQ(visit.visitor.MaxHitPointsGained, c.gained);
    EXPECT_TRUE(Contains(visit.result.transcript,
                         "        You GAIN " + std::to_string(c.gained) + " Max Hit-Points!"));
  }
}

TEST(KitchenVisit, LeavingADishDrawsANewOneAndStatsShowTheRedisplayNotice) {
  // Saucer: list 1 item 1, left; again: list 3 item 4, left; V; leave.
  Visited visit = Visit({}, Inside("EWCLCLV\rGG", {0, 0, 2, 3}));
  const std::string& seen = visit.result.transcript;
  EXPECT_EQ(visit.result.exit_code, 0);
  EXPECT_EQ(visit.result.random_asked, ThenTheWayOut({3, 5, 3, 5}));
  EXPECT_TRUE(Contains(seen, "It contains some Chocolate Cake!"));
  EXPECT_TRUE(Contains(seen, "It contains some Pecan Pie!"));
  EXPECT_TRUE(Contains(seen, "Gareth's Stats..."));
  EXPECT_EQ(Occurrences(seen, "  the Kitchen Menu screen will be redisplayed in 3 seconds."), 3);
  EXPECT_TRUE(Contains(seen, "  You decide to leave the Kitchen, and explore somewhere "));
  EXPECT_TRUE(Contains(seen, "    You leave the Kitchen, and go back into the Living Room."));
  EXPECT_EQ(visit.visitor.HadDessert, 0);
}

}  // namespace
}  // namespace kw
