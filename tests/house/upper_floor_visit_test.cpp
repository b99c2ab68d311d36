// Whole visits through the upper floor and out: real files in temporary host
// and module directories, a scripted caller and scripted draws; checked by
// the records and the news written and by what the caller saw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/visit/visit_world.h"
#include "visit/news.h"

namespace kw {
namespace {

// Version MORE, G, the door's MORE, the living room and the hall.
constexpr const char* kToTheHall = "\rG\rEE";

VisitOptions Keys(std::string keys, std::vector<int32_t> draws = {}) {
  VisitOptions options;
  options.keys = std::move(keys);
  options.random = std::move(draws);
  return options;
}

TEST(UpperFloorVisit, XFromTheAtticEndsTheVisitWithTheAtticLeftOpen) {
  auto world = OnePlayerWorld();
  VisitResult result = RunVisit(*world, Keys(std::string(kToTheHall) + "WX\r"));
  EXPECT_EQ(result.exit_code, 0);
  const std::string& seen = result.transcript;
  EXPECT_TRUE(Contains(seen, "  Or did his old mother scare you senseless, perhaps? \r\n\r\n"
                             "  = = = = = = = = = = = = = = = = = = = = = = = = = = = = = ="));
  EXPECT_TRUE(Contains(seen, "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\r\n"));
  EXPECT_TRUE(Contains(seen, "  will have the courage to risk robbing the House again. "));
  EXPECT_FALSE(Contains(seen, "Do you wish to see"));
  EXPECT_TRUE(result.random_asked.empty());  // no departure events
  const VisitorRecord visitor = world->VisitorsOnDisk().at(0);
  EXPECT_EQ(visitor.VisitedAttic, 0);
  EXPECT_EQ(visitor.VisitsToday, 1);
  EXPECT_EQ(world->PlayerOnDisk(0).LifeState, 1);
  EXPECT_TRUE(Contains(world->ReadModuleFile("KELW-USE.TXT"), "Gareth"));
}

TEST(UpperFloorVisit, XFromKelwicksRoomAtZeroHitPointsStoresTheDeadState) {
  auto world = OnePlayerWorld([](HostPlayerRecord& p) { p.HitPoints = 0; });
  VisitResult result = RunVisit(*world, Keys(std::string(kToTheHall) + "EX\r"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(Contains(result.transcript, "  catching you in his home made you wet yourself <G>. Goodbye. "));
  EXPECT_FALSE(Contains(result.transcript, "Or did his old mother"));
  EXPECT_EQ(world->PlayerOnDisk(0).LifeState, 5);
  EXPECT_EQ(world->PlayerOnDisk(0).HitPoints, 0);
}

TEST(UpperFloorVisit, TheAtticTheFairiesHorseAndTheWayOut) {
  auto world = OnePlayerWorld();
  // Attic: a rude remark, hit for 10, 5 charm lost. The closet: the fairies,
  // the horse wish granted. Back out through every place; the porch finds
  // nobody; the stats screen, no reports.
  VisitResult result =
      RunVisit(*world, Keys(std::string(kToTheHall) + "W1\r" + "EO2\rG" + "GGGH" + "\r" + "Y\rN\r",
                            {99, 9, 0, 0, 0, 0, 0}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.random_left, 0u);
  // The attic's, the closet's, the fairies'; no meadow for a player on a horse.
  EXPECT_EQ(result.random_asked, (std::vector<int32_t>{100, 48, 50, 100, 50, 5, 2}));
  const std::string& seen = result.transcript;
  EXPECT_TRUE(Contains(seen, "  Kelwick's House Notice:  Finished creating LOGNOW.TXT LORD data file."));
  EXPECT_TRUE(Contains(seen, "  You are departing Kelwick's home, riding your NEW Horse."));
  EXPECT_TRUE(Contains(seen, "  You were granted a Horse by the Fairies."));
  EXPECT_EQ(Occurrences(seen, "You are now standing in the Hall"), 3);

  const HostPlayerRecord player = world->PlayerOnDisk(0);
  EXPECT_EQ(player.HitPoints, 40);
  EXPECT_EQ(player.Charm, 5);
  EXPECT_EQ(player.Horse, 1);
  EXPECT_EQ(player.ForestFights, 12);
  const VisitorRecord visitor = world->VisitorsOnDisk().at(0);
  EXPECT_EQ(visitor.VisitedAttic, 1);
  EXPECT_EQ(visitor.SearchedCloset, 1);
  EXPECT_EQ(visitor.ForestFightsGained, 2);

  const std::string news = world->ReadHostFile("LOGNOW.TXT");
  const std::string header = std::string(kNewsHeader[0]) + "\r\n" + kNewsHeader[1] + "\r\n";
  EXPECT_EQ(news.substr(0, header.size()), header);
  EXPECT_EQ(Occurrences(news, "  `%\r\n"), 2);
  EXPECT_LT(news.find("insulted `0Kelwick's mother"), news.find("White Stallion"));
}

TEST(UpperFloorVisit, AHorseFromTheMeadowIsShownAsNewOnTheWayOut) {
  auto world = OnePlayerWorld([](HostPlayerRecord& p) { p.ForestFights = 14; });
  // Head back at once: the meadow's horse (its MORE), nobody on the porch
  // (its MORE), the stats screen (its MORE), no reports.
  VisitResult result = RunVisit(*world, Keys("\rH\r\rY\rN\r", {1, 0, 0}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(Contains(result.transcript, "    \"Congratulations, Gareth, you now have a red Stallion!"));
  EXPECT_TRUE(Contains(result.transcript, "        You GAIN 4 Forest Fights."));
  EXPECT_TRUE(Contains(result.transcript, "  You are departing Kelwick's home, riding your NEW Horse."));
  EXPECT_EQ(world->PlayerOnDisk(0).Horse, 1);
  EXPECT_EQ(world->PlayerOnDisk(0).ForestFights, 18);
  EXPECT_EQ(world->VisitorsOnDisk().at(0).ForestFightsGained, 4);
  EXPECT_TRUE(Contains(world->ReadHostFile("LOGNOW.TXT"), "found a `$red stallion `!in a meadow today"));
}

}  // namespace
}  // namespace kw
