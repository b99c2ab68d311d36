// The events on the way out of a normal end, in memory: the meadow's horse
// with its forest fights, the porch's orphans, and their news entries.
#include "house/departure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/house/house_rig.h"
#include "tests/house/upper_floor_rig.h"

namespace kw {
namespace {

constexpr const char* kShortRule = "           `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n";

TEST(MeadowHorse, FoundOneTimeInFourWithAQuarterMoreForestFights) {
  struct Case {
    const char* name;
    int sex, forest_fights;
    int32_t draw;
    bool found;
    int fights_after;
  };
  const Case cases[] = {
      {"a mare, 14 fights give 4 (3.5 to even)", 5, 14, 1, true, 18},
      {"a stallion, 10 fights give 2 (2.5 to even)", 0, 10, 1, true, 12},
      {"3 fights give none", 0, 3, 1, true, 3},
      {"near the cap", 0, 31999, 1, true, 32000},
      {"not found", 0, 10, 3, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig([&](HostPlayerRecord& p) {
      p.Sex = static_cast<int8_t>(c.sex);
      p.ForestFights = static_cast<int16_t>(c.forest_fights);
    });
    rig.Script("\r", {c.draw});
    MeadowHorseEvent(rig.visit);
    EXPECT_EQ(rig.random.asked(), std::vector<int32_t>{4});
    EXPECT_EQ(rig.state.MeadowHorseFound, c.found);
    EXPECT_EQ(rig.state.HasHorse, c.found);
    EXPECT_EQ(rig.host.record.Horse, c.found ? 1 : 0);
    EXPECT_EQ(rig.host.record.ForestFights, c.fights_after);
    EXPECT_EQ(rig.visitor.record.ForestFightsGained, c.fights_after - c.forest_fights);
    if (!c.found) {
      EXPECT_TRUE(rig.Transcript().empty());
      EXPECT_EQ(rig.News(), "");
      continue;
    }
    const bool mare = c.sex == 5;
    Lines seen = {"    `!The strangest thing occurs after you leave the house's ",
                  "    `!yard on your way back into the Forest.  You walk through ",
                  "    `!some trees and find a beautiful meadow.  You see a `%horse ",
                  "    `!grazing in it, equipped with bridle, saddle and horse-shoes. ", "",
                  "       `0It spots you, and comes over to where you are standing.", "",
                  std::string("    `0\"Congratulations, `$Gareth, `0you now have a `@red ") +
                      (mare ? "Mare" : "Stallion") + "`%!"};
    if (c.fights_after > c.forest_fights)
      seen.insert(seen.end(), {"", "        `!You `$GAIN `@" +
                                       std::to_string(c.fights_after - c.forest_fights) +
                                       " `0Forest Fights."});
    seen.insert(seen.end(), {"", "    `!You lead your new horse back to the porch so you can",
                             "    `!take one last look around for treasure before leaving.", "",
                             "<more>"});
    EXPECT_EQ(rig.Transcript(), seen);
    EXPECT_EQ(rig.News(),
              std::string("  `%\r\n  `@Gareth `!found a ") +
                  (mare ? "`$red mare" : "`$red stallion") + " `!in a meadow today`%! \r\n" +
                  "    `0" + (mare ? "Her" : "His") +
                  " `!visit to `@Kelwick's House `!was quite rewarding.\r\n" + kShortRule);
  }
}

TEST(MeadowHorse, AnyHorseAtAllIsNoReasonToFindOne) {
  HouseRig rig([](HostPlayerRecord& p) { p.Horse = 2; });
  rig.Script("", {1});
  MeadowHorseEvent(rig.visit);
  EXPECT_EQ(rig.random.asked(), std::vector<int32_t>{4});  // the draw is still made
  EXPECT_TRUE(rig.state.HasHorse);
  EXPECT_FALSE(rig.state.MeadowHorseFound);  // so the stats screen shows no new horse
  EXPECT_EQ(rig.host.record.Horse, 2);
  EXPECT_TRUE(rig.Transcript().empty());
}

TEST(PorchOrphans, OneOrphanGolden) {
  HouseRig rig;
  rig.Script("\r\r", {1, 1});
  PorchOrphanEvent(rig.visit);
  EXPECT_EQ(rig.state.ChildGender, 2);
  EXPECT_EQ(rig.host.record.Kids, 1);
  EXPECT_EQ(rig.visitor.record.KidsAdopted, 1);
  EXPECT_EQ(rig.Transcript(),
            (Lines{"    `!An amazing event occurs as you leave the house and sit down ",
                   "    `!for a few minutes of rest on its porch.  A young `%orphan ",
                   "    `%child `!crawls out of some bushes, and then toddles over to you.", "",
                   "     `0You quickly take the little `!child `0into your arms.", "",
                   "   `$\"Congratulations.  `0You just adopted `%a child.  `!It's a girl`%!`0\" ",
                   "",
                   "   `!\"Take good care of your new `%daughter `!now, `$Gareth`%.\" ", "",
                   "        `%You now have `$1 `0Children. ", "", "<more>", "<more>"}));
  EXPECT_EQ(rig.News(),
            std::string("  `%\r\n  `@Gareth `!found `#ONE `!lost `$Orphan Child `!today`%! \r\n") +
                "    `%The warrior's adventure on `0Kelwick's House's `%porch was very rewarding.\r\n"
                "    `%This happy warrior now has `$1 `%new `!`$daughter. \r\n" +
                kShortRule);
}

TEST(PorchOrphans, TwoOrphansPast99AdoptionsThenTheBypass) {
  HouseRig rig([](HostPlayerRecord& p) { p.Kids = 7; });
  rig.visitor.record.KidsAdopted = 99;
  rig.Script("\r\r\r", {3, 0});
  PorchOrphanEvent(rig.visit);
  EXPECT_EQ(rig.visitor.record.KidsAdopted, 101);
  EXPECT_EQ(rig.host.record.Kids, 9);
  EXPECT_BLOCK(rig, "    `!An amazing event occurs as you leave the house and sit down ",
               "    `!for a few minutes of rest on its porch.  `0Two `!young `%orphan ",
               "    `%kids `!crawl out of some bushes, and they toddle over to you.", "",
               "     `0You quickly take the little `%children `0into your arms.", "",
               "     `$\"Congratulations.  `0You just adopted `%two boys`#!", "",
               "   `!Take good care of your `%two new sons `!now, `$Gareth`%.`0\" ", "",
               "        `%You now have `$9 `0Children. ", "", "<more>", "<more>");
  EXPECT_EQ(rig.News(),
            std::string("  `%\r\n  `@Gareth `!found `02 `!lost `$Orphan Children `!today`%! \r\n") +
                "    `%The warrior's adventure on `0Kelwick's House's `%porch was very rewarding.\r\n"
                "    `%This happy warrior now has `$2 `%new `!`$sons. \r\n" +
                kShortRule);

  const size_t before = rig.Transcript().size();
  PorchOrphanEvent(rig.visit);
  EXPECT_EQ(rig.random.asked().size(), 2u);  // no draw for the bypass
  const Lines all = rig.Transcript();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()),
            (Lines{"  `!Player has `0adopted `$100+ `0kids today.",
                   "  `!Bypassing Random Adoptions Event.", "", "<more>"}));
}

TEST(PorchOrphans, TheBypassBeginsAtExactly100AdoptionsToday) {
  struct Case {
    int adopted;
    bool bypassed;
  };
  for (const Case& c : {Case{99, false}, Case{100, true}, Case{255, true}}) {
    SCOPED_TRACE(c.adopted);
    HouseRig rig;
    rig.visitor.record.KidsAdopted = static_cast<uint8_t>(c.adopted);
    rig.Script("\r\r", {1, 0});
    PorchOrphanEvent(rig.visit);
    EXPECT_EQ(rig.random.asked().empty(), c.bypassed);
    EXPECT_EQ(rig.host.record.Kids, c.bypassed ? 0 : 1);
    EXPECT_EQ(HasBlock(rig.Transcript(), {"  `!Player has `0adopted `$100+ `0kids today.",
                                          "  `!Bypassing Random Adoptions Event."}),
              c.bypassed)
        << Dump(rig.Transcript());
  }
}

TEST(PorchOrphans, TheWordsForABoyAndForTwoGirls) {
  struct Case {
    int32_t roll, gender;
    Lines seen;
  };
  const Case cases[] = {
      {1, 0, {"   `$\"Congratulations.  `0You just adopted `%a child.  `!It's a boy`%!`0\" ", "",
              "   `!\"Take good care of your new `%son `!now, `$Gareth`%.\" "}},
      {3, 1, {"     `$\"Congratulations.  `0You just adopted `%two girls`#!", "",
              "   `!Take good care of your `%two new daughters `!now, `$Gareth`%.`0\" "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    HouseRig rig;
    rig.Script("\r\r", {c.roll, c.gender});
    PorchOrphanEvent(rig.visit);
    EXPECT_TRUE(HasBlock(rig.Transcript(), c.seen)) << Dump(rig.Transcript());
  }
}

TEST(PorchOrphans, At31999ChildrenTwoOrphansAreOneAndOtherRollsAreNone) {
  struct Case {
    int kids;
    int32_t roll;
    int after;
  };
  for (const Case& c : {Case{31999, 3, 32000}, Case{31999, 1, 32000}, Case{5, 0, 5},
                        Case{5, 2, 5}, Case{5, 4, 5}}) {
    SCOPED_TRACE(std::to_string(c.kids) + " roll " + std::to_string(c.roll + 1));
    HouseRig rig([&](HostPlayerRecord& p) { p.Kids = static_cast<int16_t>(c.kids); });
    rig.Script("\r\r", {c.roll, 0});
    PorchOrphanEvent(rig.visit);
    EXPECT_EQ(rig.random.asked(), (std::vector<int32_t>{5, 2}));  // the gender is drawn always
    EXPECT_EQ(rig.host.record.Kids, c.after);
    EXPECT_EQ(rig.visitor.record.KidsAdopted, c.after - c.kids);
    if (c.after == c.kids) {
      EXPECT_EQ(rig.Transcript(), Lines{"<more>"});
    }
  }
}

}  // namespace
}  // namespace kw
