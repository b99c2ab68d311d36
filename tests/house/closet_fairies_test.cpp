// The closet's fairies in memory: the wish list, the fairy that flies off,
// each wish and its punishment, the records saved and the news written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house/upper_floor.h"
#include "tests/house/house_rig.h"
#include "tests/house/upper_floor_rig.h"

namespace kw {
namespace {

constexpr const char* kRule = "                `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n";
constexpr const char* kShortRule = "           `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n";

// The fairies with the chance draw `chance` (0 to 19 grants), then `draws`.
void Wish(HouseRig& rig, char wish, std::vector<int32_t> draws, bool granted = true) {
  rig.Script(std::string(1, wish) + "\r");
  for (int32_t draw : draws) rig.random.Add(draw);
  EXPECT_EQ(ClosetFairies(rig.visit), granted);
  EXPECT_EQ(rig.random.values_left(), 0u);
}

TEST(ClosetFairiesGolden, TheWishListWithBothRemindersAndAFairyThatFliesOff) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.Experience = 1234567;
    p.Bank = 5000;
    p.Kids = 3;
  });
  rig.state.HasHorse = true;
  rig.state.HasFairy = true;
  Wish(rig, '2', {30}, false);
  EXPECT_EQ(rig.VisitorOnDisk().SearchedCloset, 1);  // saved before the key
  EXPECT_EQ(rig.host.record.Horse, 0);
  EXPECT_EQ(
      rig.Transcript(),
      (Lines{"<clear>", "", kLongFrame,
             "    `0When you open the closet you see what seems to be millions",
             "    `0of `!Fairies `0fly out of the closet`%!  `0You see a `!Fairy `0in front",
             "    `0of you that says`%, `%\"`!Thank you for releasing us`%!  `!We have been",
             "    `!in here forever`%!  `!What can we ever do to repay you`%?\"", kLongFrame, "",
             "    `#(`$1`#)`!I could really use some `0Experience`%!",
             "       `0You have `$1,234,567 `%Experience Points.",
             "    `#(`$2`#)`!I need some `0transportation`%!",
             "       `%Reminder:  `0You already have a `!Horse.",
             "    `#(`$3`#)`!I need some `0big time help`%!",
             "       `0You have `$5,000 `%Gold in Bank.",
             "    `#(`$4`#)`!I want some `0Children `!to adopt`%!",
             "       `0You currently have `$3 `%Children.", "    `#(`$5`#)`!I want a `0Sex Change `%!",
             "    `#(`$T`#)`!ry to catch one of the `0Fairies`%!",
             "       `@Warning:  `!They can't be captured in this IGM.",
             "     `%Reminder:  `0You already have a `!Fairy.", "",
             "   `0The Closet:  `$What is your choice? `![`#1,2,3,4,5,T]  ", "<clear>", "", "", kFrame4,
             "", "    `%\"`0I`%'`0m sorry but I have to go`%!\", `0said the `!Fairy`%.",
             "    `0Then the `!F`6airy `0flew with the other `!F`6airies `0out the window`%.", "",
             kFrame4, "", "", "<more>"}));
}

TEST(ClosetFairiesGolden, ExperienceAt1750MillionIsNotGreedButMeetsTheCaps) {
  HouseRig rig([](HostPlayerRecord& p) { p.Experience = 1750000000; });
  Wish(rig, '1', {19});
  EXPECT_EQ(rig.host.record.Experience, 2000000000);
  EXPECT_EQ(rig.PlayerOnDisk().Experience, 2000000000);
  EXPECT_EQ(rig.VisitorOnDisk().WisdomPoints, 250000000);
  EXPECT_BLOCK(rig, "<clear>", "", "", kFrame8, "",
               "        `%\"`0I will give you some for helping us`%!\", `0said the `!Fairy`%.",
               "        `0then the `!Fairy `0flew off with the others out the window`%.", "",
               "        `0You `%GAIN `$250,000,000 `!Experience Points`%!", "",
               "        `0You find yourself alone in an empty bedroom.", "",
               "        `0You currently have `$2,000,000,000 `!Experience Points.", "", kFrame8, "",
               "", "<more>");
}

TEST(ClosetFairies, TheExperienceWish) {
  struct Case {
    const char* name;
    int32_t experience, wisdom;
    int32_t experience_after, wisdom_after;
    int kids_after;
    Lines seen;
  };
  const Case cases[] = {
      {"1,900,000,000 is greed",
       1900000000,
       0,
       1425000000,
       -475000000,
       0,
       {"    `%\"`0You are `%WAY `0too experienced to be asking for more`%!\",",
        "    `0said the `!Fairy`%. `%\"`0Now you will be punished for such greed`@!`%\"",
        "    `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%.", "",
        "        `%The angry `0Fairies `%punish you severely. ",
        "        `#You `@LOSE `$475,000,000 `0Experience Points`!!", ""}},
      {"at the cap greed can take nothing: two children instead", 2000000000, 0, 2000000000, 0, 2,
       {"        `%You are unlucky, and don't get any Wisdom from the Fairies."}},
      {"0 gives two children instead",
       0,
       0,
       0,
       0,
       2,
       {"", "        `%You are unlucky, and don't get any Wisdom from the Fairies.",
        "        `%Instead the Fairies grant you `!Two `%new `0Children.",
        "        `%You now have `$2 `!Kids, `#Gareth.",
        "        `%You have adopted `$2 `0Children `%in this IGM today.", ""}},
      {"the day's cap reduces a reward",
       750000000,
       400000000,
       850000000,
       500000000,
       0,
       {"        `0Your `%Fairy Wisdom `0reward was reduced to `$100,000,000 `%Exp. Points.", "",
        "        `0You find yourself alone in an empty bedroom."}},
      {"a reward that brings the day's wisdom to exactly the cap is not reduced",
       500000000,
       400000000,
       600000000,
       500000000,
       0,
       {"        `0You `%GAIN `$100,000,000 `!Experience Points`%!", "",
        "        `0You find yourself alone in an empty bedroom."}},
      {"a fifth, rounded half to even", 12, 0, 14, 2, 0,
       {"        `0You `%GAIN `$2 `!Experience Points`%!"}},
      {"a record past the day's cap gets nothing more", 1000, 600000000, 1000, 600000000, 0,
       {"        `0Your `%Fairy Wisdom `0reward was reduced to `$0 `%Exp. Points."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig([&](HostPlayerRecord& p) { p.Experience = c.experience; });
    rig.visitor.record.WisdomPoints = c.wisdom;
    Wish(rig, '1', {0});
    EXPECT_EQ(rig.PlayerOnDisk().Experience, c.experience_after);
    EXPECT_EQ(rig.PlayerOnDisk().Kids, c.kids_after);
    EXPECT_EQ(rig.VisitorOnDisk().WisdomPoints, c.wisdom_after);
    EXPECT_EQ(rig.VisitorOnDisk().KidsAdopted, c.kids_after);
    EXPECT_TRUE(HasBlock(rig.Transcript(), c.seen)) << Dump(rig.Transcript());
  }
}

TEST(ClosetFairies, TheTwoChildrenInsteadOfWisdomStopAtTheChildrensCap) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.Experience = 0;
    p.Kids = 31999;
  });
  Wish(rig, '1', {0});
  EXPECT_EQ(rig.host.record.Kids, 32000);
  EXPECT_EQ(rig.visitor.record.KidsAdopted, 2);
  EXPECT_BLOCK(rig, "        `%You now have `$32,000 `!Kids, `#Gareth.");
}

TEST(ClosetFairies, AWhiteStallionWithItsForestFightsAndTheNews) {
  HouseRig rig;  // 10 forest fights, no horse
  Wish(rig, '2', {0});
  EXPECT_EQ(rig.host.record.Horse, 1);
  EXPECT_EQ(rig.host.record.ForestFights, 12);
  EXPECT_EQ(rig.visitor.record.ForestFightsGained, 2);
  EXPECT_TRUE(rig.state.HasHorse);
  EXPECT_TRUE(rig.state.FairyHorseGranted);
  EXPECT_BLOCK(rig, "<clear>", "", "", kFrame5, "",
               "       `%\"`0You now have a `$Horse`%!  `0You will find a `!White stallion ",
               "       `0waiting outside by the porch`%!\", `%said the `!Fairy`%.", "",
               "       `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%.", "",
               "        `!You `$GAIN `@2 `0Forest Fights.", "", kFrame5, "", "", "<more>");
  EXPECT_EQ(rig.News(), std::string("  `%\r\n") +
                            "  `@Gareth `!was granted a `$White Stallion `!by the `0Fairies\r\n" +
                            "  `!over at `@Kelwick's House `!today.\r\n" + kRule);
}

TEST(ClosetFairies, AHorseOwnersGreedCostsTheHorseAndAQuarterOfTheExperience) {
  for (int32_t experience : {9000, 0}) {
    SCOPED_TRACE(experience);
    HouseRig rig([&](HostPlayerRecord& p) {
      p.Horse = 1;
      p.Experience = experience;
      p.Sex = kFemale;
    });
    rig.state.HasHorse = true;
    Wish(rig, '2', {0});
    EXPECT_EQ(rig.host.record.Horse, 0);
    EXPECT_FALSE(rig.state.HasHorse);
    EXPECT_FALSE(rig.state.FairyHorseGranted);
    EXPECT_EQ(rig.host.record.Experience, experience - experience / 4);
    Lines seen = {
        "     `%\"`0You are stupid`%! `0You already `%HAVE `0a `$Horse`%!\", `%said the `!Fairy`%.",
        "", "       `%\"`#Now you will be punished for your greed`%!\"", "",
        "     `!\"You no longer have a `%Horse, `$Gareth`%!\" ", "",
        "       `%You realize that you will have to `@WALK `%back to town now`0! "};
    if (experience > 0) seen.insert(seen.end(), {"", "     `!\"You also `@LOSE `$2,250 `0Experience Points`%! `!\" "});
    seen.insert(seen.end(),
                {"", "       `0Then the `!Fairy `0flew with the other `!Fairies `0out the window`%."});
    EXPECT_TRUE(HasBlock(rig.Transcript(), seen)) << Dump(rig.Transcript());
    // The news only when experience was taken.
    EXPECT_EQ(rig.News(), experience == 0
                              ? ""
                              : std::string("  `%\r\n") +
                                    "  `@Gareth `!made the `$Fairies `!angry, and they confiscated \r\n" +
                                    "  `%her `$horse `!over at `@Kelwick's House `!today.\r\n" + kRule);
  }
}

TEST(ClosetFairies, BigTimeHelpIsAGameWon) {
  HouseRig rig([](HostPlayerRecord& p) { p.GamesWon = 7; });
  Wish(rig, '3', {0});
  EXPECT_EQ(rig.host.record.GamesWon, 8);
  EXPECT_BLOCK(rig, "<clear>", "", "", kFrame4, "",
               "    `%\"`0You are more advanced than the others`%!\",`0said the `!Fairy`%.",
               "    `0then the `!Fairy `0flew with the other `!Fairies `0out the window`%.", "",
               kFrame4, "", "", "<more>");
}

TEST(ClosetFairies, TheChildrenWish) {
  struct Case {
    const char* name;
    int kids, adopted;
    std::vector<int32_t> draws;  // after the chance draw
    int kids_after, adopted_after;
    Lines seen;
    std::string news;
  };
  const Case cases[] = {
      {"31,999 children get exactly one",
       31999,
       0,
       {0},
       32000,
       1,
       {"    `%\"`!You now have `$ONE `!new `0Child`%!\", `%the `2Fairy `%says.", "",
        "      `0\"Congratulations, you now have a new `$Son! ", "",
        "      `%\"`%You now have `$32,000 `0Children, `!Gareth.",
        "      `0\"You have adopted `$1 `!orphan `0today.\" ", "",
        "      `0Then the `!Fairy `0flies off with the other `!Fairies `0out the window`%.", "", "",
        kFrame8, "", "<more>"},
       "  `@Gareth `!was granted `01 new `$Child `!by the `0Fairies `!today! \r\n"
       "    `%The warrior returned from `0Kelwick's House `%with `01 `%new `!`$Son. \r\n"},
      {"twin girls",
       3,
       5,
       {1, 3},
       5,
       7,
       {"    `!This is a good day, and the `0Fairies `!feel generous towards you.",
        "    `%\"`!You now have `$TWO `%new `0Children`%!\", `%the `2Fairy `%says.", "",
        "      `0\"Congratulations, you now have `!identical twins `%-- `$Girls! ", "",
        "      `%\"`%You now have `$5 `0Children, `!Gareth.",
        "      `0\"You have adopted `$7 `!orphans `0today.\" "},
       "  `@Gareth `!was granted `02 new `$Children `!by the `0Fairies `!today! \r\n"
       "    `%The warrior returned from `0Kelwick's House `%with `02 `%new `!`$Daughters. \r\n"},
      {"twin boys",
       0,
       0,
       {0, 1},
       2,
       2,
       {"      `0\"Congratulations, you now have `!identical twins `%-- `$Boys! "},
       "  `@Gareth `!was granted `02 new `$Children `!by the `0Fairies `!today! \r\n"
       "    `%The warrior returned from `0Kelwick's House `%with `02 `%new `!`$Sons. \r\n"},
      {"a daughter",
       0,
       0,
       {1, 2},
       1,
       1,
       {"      `0\"Congratulations, you now have a new `$Daughter! "},
       "  `@Gareth `!was granted `01 new `$Child `!by the `0Fairies `!today! \r\n"
       "    `%The warrior returned from `0Kelwick's House `%with `01 `%new `!`$Daughter. \r\n"},
      {"32,000 is greed: a tenth taken",
       32000,
       0,
       {},
       28800,
       0,
       {"   `0The Closet:  `$What is your choice? `![`#1,2,3,4,5,T]  ", "", kFrame8, "",
        "    `%\"`0You are stupid`%! `0You already `%HAVE `#32,000+ `!Kids`%!\", `%he says. ", "",
        "      `%\"`0Now you will be punished for your greed`%!\"", "",
        "      `0Then the `!Fairy `0flies off with the other `!Fairies `0out the window`%.", "",
        "      `!\"Your Greed is punished severely!, `$Gareth`%!\" ", "",
        "        `@You `%LOSE `$3,200 `@Children!!", "",
        "      `!They all disappear from your home, and you never see them again!", "", kFrame8,
        "", "<more>"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig([&](HostPlayerRecord& p) { p.Kids = static_cast<int16_t>(c.kids); });
    rig.visitor.record.KidsAdopted = static_cast<uint8_t>(c.adopted);
    std::vector<int32_t> draws = {0};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    Wish(rig, '4', draws);
    EXPECT_EQ(rig.host.record.Kids, c.kids_after);
    EXPECT_EQ(rig.visitor.record.KidsAdopted, c.adopted_after);
    EXPECT_TRUE(HasBlock(rig.Transcript(), c.seen)) << Dump(rig.Transcript());
    EXPECT_EQ(rig.News(), c.news.empty() ? "" : "  `%\r\n" + c.news + kShortRule);
  }
}

TEST(ClosetFairies, TheSexChangeBothWaysIsNews) {
  struct Case {
    int sex, after;
    const char* now;
    const char* news_name;
  };
  for (const Case& c : {Case{0, 5, "    `0Your wish is granted.  You are now a `!woman.", "woman"},
                        Case{5, 0, "    `0Your wish is granted.  You are now a `!man.", "man"},
                        Case{3, 5, "    `0Your wish is granted.  You are now a `!woman.", "woman"}}) {
    SCOPED_TRACE(c.sex);
    HouseRig rig([&](HostPlayerRecord& p) { p.Sex = static_cast<int8_t>(c.sex); });
    Wish(rig, '5', {0});
    EXPECT_EQ(rig.host.record.Sex, c.after);
    EXPECT_BLOCK(rig, "<clear>", "", "", kFrame2, "",
                 "   `0Your wish was granted.  Your `%Gender `0has been changed. ", "", c.now, "",
                 "  `%Your armour has been magically altered to fit your new body`0!", "", kFrame2,
                 "", "", "<more>");
    EXPECT_EQ(rig.News(), std::string("  `%\r\n  `@Gareth `!was magically changed into a `0") +
                              c.news_name + " `!by the \r\n" +
                              "  `$Fairies `!over at `@Kelwick's House `!today.\r\n" + kRule);
  }
}

TEST(ClosetFairies, CatchingAFairyLeavesOneHitPointAndSwapsOnlyAManOrAWoman) {
  struct Case {
    int sex, after;
  };
  for (const Case& c : {Case{0, 5}, Case{5, 0}, Case{3, 3}}) {
    SCOPED_TRACE(c.sex);
    HouseRig rig([&](HostPlayerRecord& p) { p.Sex = static_cast<int8_t>(c.sex); });
    Wish(rig, 'T', {0});
    EXPECT_EQ(rig.host.record.Sex, c.after);
    EXPECT_EQ(rig.host.record.HitPoints, 1);
    EXPECT_EQ(rig.News(), "");
    EXPECT_BLOCK(rig, "<clear>", "", "", kFrame4, "",
                 "    `0Before you start to swing, the `!Fairy `0says`%\", `0forever be ",
                 "    `0humiliated for having such thoughts`%!",
                 "    `0Then the `!Fairy `0flies with the other `!Fairies `0out the window`%.", "",
                 kFrame4, "", "    `!You `@LOSE `!ALL but `#1 `!of your `0HitPoints!!",
                 "    `0Your Gender has been swapped to the opposite sex.",
                 "    `0It is `@NOT `0really smart to harass a `!Fairy.", "", "", "<more>");
  }
}

}  // namespace
}  // namespace kw
