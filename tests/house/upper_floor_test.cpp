// The places of the upper floor in memory: the hall, the attic, Kelwick's
// room and the closet's fairies, each screen as the caller receives it,
// colour codes and all, and the records and news entries they leave.
#include "house/upper_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/house/house_rig.h"
#include "tests/house/upper_floor_rig.h"

namespace kw {
namespace {

const Lines kHallScreen = {
    "<clear>", "", "", kLongFrame, "",
    "    `0You are now standing in the `!Hall, `0and it's time to make a",
    "    `0decision`%:  `!Will you sneak into `@Kelwick's `!Room`%?  `!Or will you",
    "    `!not`%?  `0There are some stairs leading up into the `!Attic, `0also`%!", "", kLongFrame,
    "", "    `#(`$W`#) `%- `!Talk up the stairs into the `#Attic",
    "    `#(`$E`#) `%- `!Enter `@Kelwick's Room", "    `#(`$V`#) `%- `!View your `#Stats",
    "    `#(`$G,Q`#) `%- `!Go back into the `#Living Room", ""};

TEST(HallGolden, MenuLeftAtOnceIsSaved) {
  HouseRig rig;
  rig.visitor.record.ReadBook = 1;
  rig.Script("Q");
  EXPECT_EQ(HallMenu(rig.visit), Outcome::Leave());
  EXPECT_EQ(rig.VisitorOnDisk().ReadBook, 1);
  Lines expected = kHallScreen;
  expected.insert(expected.end(),
                  {"   `0The Hall:  `$What is your choice? `![`#W,E,V,G,Q]    `$Q", "<pause 1500>"});
  EXPECT_EQ(rig.Transcript(), expected);
}

const Lines kAtticScreen = {
    "<clear>", "", kLongFrame, "",
    "    `0You walk upstairs to the attic, and see an old woman`%.  `0She looks at",
    "    `0you, and says in the snottiest way`3, `%\"`0I`%'`0m `@Kelwick`%'`@s `@Mother`%!",
    "    `0What are you doing in `%MY `0house`3?`%\"  `0You reply by saying`%...", "", kLongFrame,
    "", "    `#(`$1`#) `%- `!How `9RUDE`%!`0",
    "    `#(`$2`#) `%- `!You are the prettiest woman on the earth!",
    "    `#(`$3`#) `%- `!Stick your hands up`%!  `!I'm robbing the joint!",
    "    `#(`$4`#) `%- `!I`%'`!m`%...`6Uhhh`%...`!I'm looking for `@Kelwick`%!`0",
    "    `#(`$5`#) `%- `!What a wonderful perfume you have on`%!",
    "    `#(`$6`#) `%- `!I`%'`!ve come to clean your house for you`%!",
    "    `#(`$7`#) `%- `!You are mighty ugly, old woman`%!",
    "    `#(`$8`#) `%- `!You can make $2000/week working from home`%!",
    "    `#(`$9`#) `%- `!I`%'`!m doing a study on fat slobs like YOU`%!",
    "    `#(`$R`#) `%- `!Run for your `@Life`%!!`0",
    "    `#(`$X`#) `%- `!Run out of house, and back to Town.", ""};

TEST(AtticGolden, PunishedRudeRemarkCostsHitPointsCharmAndANewsEntry) {
  HouseRig rig;  // 50 of 60 hit points, level 5, 10 charm
  // Roll 100; the cane takes 10; 1 x level 5 charm.
  rig.Script("7", {99, 9, 0});
  EXPECT_EQ(AtticVisit(rig.visit), Outcome::Stay());
  EXPECT_EQ(rig.random.asked(), (std::vector<int32_t>{100, 48, 50}));
  EXPECT_EQ(rig.host.record.HitPoints, 40);
  EXPECT_EQ(rig.host.record.Charm, 5);
  EXPECT_EQ(rig.visitor.record.VisitedAttic, 1);
  Lines expected = kAtticScreen;
  expected.insert(
      expected.end(),
      {"  `0In Trouble:  `$Choices:  `![`#1,2,3,4,5,6,7,8,9,R,Q,X]    `$7", "<pause 1500>", "",
       "", "    `0She looks at you angrily, says `!\"You `!Idiot`%!`!\",",
       "    `0and hits you across the head with her cane`%!", "",
       "      `0You `#LOST `$10 `!Hitpoints!`0", "", "      `0You now have `$40 `%Hitpoints.`0",
       "", "    `!For being nasty to old ladies, you should be ashamed of yourself!", "",
       "      `%You `@LOSE `$5 `!Charm Points!", "", "      `0You now have `$5 `%Charm points.`0",
       "", "<more>"});
  EXPECT_EQ(rig.Transcript(), expected);
  EXPECT_EQ(rig.News(),
            "  `%\r\n  `@Gareth `!insulted `0Kelwick's mother `!with `@RUDE `!behavior!\r\n"
            "  `%He `#was severely beaten by her over at `@Kelwick's House `!today.\r\n"
            "                `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n");
}

TEST(Attic, AnswersByRollHitPointsAndLevel) {
  struct Case {
    const char* name;
    PlayerChange change;
    char answer;
    std::vector<int32_t> draws;
    int hit_points, charm, max_hit_points;
    int charm_gained, max_hit_points_gained;
    Lines seen;
  };
  const Case cases[] = {
      {"4 hit points are never hit: the rude dodge",
       [](HostPlayerRecord& p) { p.HitPoints = 4; },
       '1',
       {99},
       4, 10, 60, 0, 0,
       {"", "", "    `0She looks at you angrily, says `%\"You Thief!\"`%,",
        "    `0and then she swings at your head with her cane`%!", "",
        "    `0You manage to dodge her wussy swing and escape`0", "    `0from the old hag`%!", "",
        "<more>"}},
      {"5 hit points and a believable compliment: the lying dodge",
       [](HostPlayerRecord& p) { p.HitPoints = 5; },
       '2',
       {60 - 1},
       5, 10, 60, 0, 0,
       {"", "", "    `0She looks at you angrily, says `%\"You're lying!\"`%,",
        "    `0and she swings at your head with her cain`%!", "",
        "    `0You manage to dodge her wussy swing and escape from`0", "    `0from the old hag`%!",
        "", "<more>"}},
      {"5 hit points and a compliment above 60: hit down to 2",
       [](HostPlayerRecord& p) { p.HitPoints = 5; },
       '5',
       {60, 2},
       2, 10, 60, 0, 0,
       {"", "", "    `0She looks at you angrily, says `%\"You'`%re lying!\"`%,",
        "    `0and hits you across the head with her cane`%!", "",
        "      `0You `#LOST `$3 `!Hit-points!`0", "", "      `0You now have `$2 `!Hit-points.", "",
        "<more>"}},
      {"level 12: at most 50 charm, no gift on a draw but 3",
       [](HostPlayerRecord& p) { p.Level = 12; },
       '6',
       {0, 5, 0},
       50, 60, 60, 50, 0,
       {"", "", "    `0Stunned, she looks at you and says, `%\"Why thank you!\"`%,", "",
        "        `!---`%===`0\xF0\xF0\xF0 `#Charm increases by `$50 `%Points`@! "
        "`0\xF0\xF0\xF0`%===`!---",
        "", "<more>"}},
      {"her gift: 5% of the Max HitPoints",
       [](HostPlayerRecord& p) { p.MaxHitPoints = 1010; },
       '2',
       {0, 0, 2},
       50, 35, 1060, 25, 50,
       {"<more>", "    `0She is happy that someone has visited her in the attic.", "",
        "      `%\"Because you made a lonely lady feel good, I am granting ",
        "      `%you a surprise gift:  `$50 `!Max HitPoints`#!`%\" ", "",
        "    `0You reach out to her, and give her a really big hug. Then ",
        "    `0you leave before she realizes that you are a burglar.", "", "<more>"}},
      {"no gift below level 3",
       [](HostPlayerRecord& p) { p.Level = 2; },
       '2',
       {0, 0, 2},
       50, 20, 60, 10, 0,
       {"        `!---`%===`0\xF0\xF0\xF0 `#Charm increases by `$10 `%Points`@! "
        "`0\xF0\xF0\xF0`%===`!---",
        "", "<more>"}},
      {"at the charm cap the compliment shows no gain",
       [](HostPlayerRecord& p) { p.Charm = 32000; },
       '2',
       {0, 0, 0},
       50, 32000, 60, 0, 0,
       {"    `0Stunned, she looks at you and says, `%\"Why thank you!\"`%,", "", "<more>"}},
      {"the excuse believed: charm not shown",
       {},
       '4',
       {60 - 1, 4},
       50, 15, 60, 5, 0,
       {"", "", "    `0Stunned, she looks at you and says, `%\"`@Kelwick `%is at work!\"",
        "    `0You respond, `%\"I'll go look there, Thanks!\"", "",
        "    `0You walk down the stairs pumped that you got away`%!", "", "<more>"}},
      {"the excuse disbelieved",
       {},
       '4',
       {60, 0},
       49, 10, 60, 0, 0,
       {"", "", "    `0She looks at you angrily, says `%\"You Thief!\"`%,",
        "    `0and hits you across the head with her cane`%!", "",
        "      `0You lost `$1 `!Hit-points!`0", "", "      `0You now have `$49 `!Hit-points`0", "",
        "<more>"}},
      {"the excuse from a weak player",
       [](HostPlayerRecord& p) { p.HitPoints = 3; },
       '4',
       {99},
       3, 10, 60, 0, 0,
       {"", "", "    `0She looks at you angrily, says `%\"You're Lying!\"`%,",
        "    `0and she swings at your head with her cane`%!", "",
        "    `0You manage to dodge her wussy swing and escape", "    `0from the old hag`%!", "",
        "<more>"}},
      {"the run: a fall on the stairs",
       {},
       'R',
       {70, 47},
       2, 10, 60, 0, 0,
       {"", "", "    `0You manage to make it to the stairs`%, `0but on the way down,",
        "    `0you slip and fall, hitting the hallway floor head-first`%!", "",
        "    `0You `#LOST `$48 `!Hit-points!`0", "", "    `0You now have `$2 `!Hit-points.", "",
        "<more>"}},
      {"the run: away unhurt",
       {},
       'R',
       {69},
       50, 10, 60, 0, 0,
       {"", "", "    `0You divert her attention and head for the stairs`%!",
        "    `0When she finally figures out what happened, you're",
        "    `0already in the hall`%!  `0You are `%VERY `0happy you",
        "    `0got away without being hurt.", "", "<more>"}},
      {"a rude remark within 30 is dodged",
       {},
       '9',
       {29},
       50, 10, 60, 0, 0,
       {"    `0You manage to dodge her wussy swing and escape`0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig(c.change);
    rig.Script(std::string(1, c.answer));
    for (int32_t draw : c.draws) rig.random.Add(draw);
    EXPECT_EQ(AtticVisit(rig.visit), Outcome::Stay());
    EXPECT_EQ(rig.random.values_left(), 0u);
    EXPECT_EQ(rig.host.record.HitPoints, c.hit_points);
    EXPECT_EQ(rig.host.record.Charm, c.charm);
    EXPECT_EQ(rig.host.record.MaxHitPoints, c.max_hit_points);
    EXPECT_EQ(rig.visitor.record.CharmGained, c.charm_gained);
    EXPECT_EQ(rig.visitor.record.MaxHitPointsGained, c.max_hit_points_gained);
    EXPECT_EQ(rig.visitor.record.VisitedAttic, 1);
    EXPECT_EQ(rig.News(), "");
    EXPECT_TRUE(HasBlock(rig.Transcript(), c.seen)) << Dump(rig.Transcript());
  }
}

TEST(Attic, APunishedRudeRemarkIsNewsEvenWhenNoCharmCanBeTaken) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.Charm = 40;
    p.Sex = kFemale;
  });
  rig.Script("3", {30, 0, 49});  // 50 x level 5 is more than her 40 charm
  AtticVisit(rig.visit);
  EXPECT_EQ(rig.host.record.Charm, 40);
  EXPECT_EQ(rig.host.record.HitPoints, 49);
  EXPECT_BLOCK(rig, "      `0You now have `$49 `%Hitpoints.`0", "", "<more>");
  EXPECT_EQ(rig.News(),
            "  `%\r\n  `@Gareth `!insulted `0Kelwick's mother `!with `@RUDE `!behavior!\r\n"
            "  `%She `#was severely beaten by her over at `@Kelwick's House `!today.\r\n"
            "                `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n");
}

TEST(Attic, QUsesItUpSilentlyAndASecondVisitIsRefused) {
  HouseRig rig;
  rig.Script("Q\r");
  EXPECT_EQ(AtticVisit(rig.visit), Outcome::Stay());
  EXPECT_TRUE(rig.random.asked().empty());
  EXPECT_EQ(rig.Transcript().back(), "<pause 1500>");
  EXPECT_EQ(rig.visitor.record.VisitedAttic, 1);
  const size_t lines = rig.Transcript().size();
  EXPECT_EQ(AtticVisit(rig.visit), Outcome::Untouched());
  const Lines all = rig.Transcript();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(lines), all.end()),
            (Lines{"", "    `0You decide it would not be very safe",
                   "    `0to go back in the `!Attic`%!", "", "<more>"}));
}

TEST(Attic, XFleesTheHouseWithTheAtticLeftOpen) {
  HouseRig rig;
  rig.Script("X");
  EXPECT_EQ(AtticVisit(rig.visit), Outcome::EndVisit(VisitEnding::kHurried));
  EXPECT_EQ(rig.visitor.record.VisitedAttic, 0);
  EXPECT_TRUE(rig.random.asked().empty());
  EXPECT_BLOCK(rig, "",
               "  `!So you want to leave this awesome `#House, `!and in ",
               "  `!a hurry, huh?  OK-dokey, your wish is granted. Don't ",
               "  `!forget to change your undies if the thought of `@Kelwick ",
               "  `!catching you in his home made you wet yourself `%<G>. `#Goodbye. ", "",
               "<pause 2000>", "  `!Or did his old mother scare you senseless, perhaps? ", "");
}

}  // namespace
}  // namespace kw
