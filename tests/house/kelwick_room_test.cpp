// Kelwick's room in memory: its menu, the bed, the books and the closet, as
// the caller receives them, and the records they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house/upper_floor.h"
#include "tests/house/house_rig.h"
#include "tests/house/upper_floor_rig.h"

namespace kw {
namespace {

const Lines kRoomScreen = {
    "<clear>", "", "", kFrame4,
    "    `0After struggling with the door for a while`%, `0you`6'`0re able to",
    "    `0force your way into the room`6!  `0The `%bed `0looks pretty well",
    "    `0made`6, `0and his `%bookcase `0is well organized too`6!  `0You also",
    "    `0hear something moving around inside the `%closet`6.  `0You begin",
    "    `0to think about if you should be taking chances this great`6!", kFrame4, "",
    "    `#(`$L`#) `%- `!Look under the Mattress", "    `#(`$R`#) `%- `!Read one of his Books",
    "    `#(`$O`#) `%- `!Open the Closet", "    `#(`$V`#) `%- `!View your `#Stats",
    "    `#(`$G,Q`#) `%- `!Go back into the `#Hall",
    "    `#(`$X`#) `%- `!Run out of house, and back to Town.", "",
    "    `%Notes:  `!You can only `0Search the Mattress, Read a Book, ",
    "    `!or `0Search the Closet `%ONE `%time per Day, `!per event. ", ""};

TEST(KelwickRoomGolden, GoldUnderTheMattressWithTheElixirAtAQuarterOfMaxHitPoints) {
  HouseRig rig([](HostPlayerRecord& p) {
    p.HitPoints = 30;
    p.MaxHitPoints = 120;
  });
  rig.Script("L\rQ", {0, 0});
  EXPECT_EQ(KelwickRoomMenu(rig.visit), Outcome::Leave());
  EXPECT_EQ(rig.host.record.HitPoints, 120);
  EXPECT_EQ(rig.host.record.Gold, 1000 + 25000);
  EXPECT_EQ(rig.VisitorOnDisk().GoldCoins, 25000);
  EXPECT_EQ(rig.VisitorOnDisk().SearchedBed, 1);
  Lines expected = kRoomScreen;
  expected.insert(
      expected.end(),
      {"   `#Kelwick's Room:  `$What is your choice? `![`#L,R,O,V,G,Q,X]    `$L", "<pause 1500>",
       "", "    `0You found `$25,000 `!Gold Coins`%! `$-- `0stashed under the mattress.", "",
       "      `@------------------------------------------------------------",
       "      `!You also find a `#blue bottle `!stashed under the mattress.",
       "        `0Being a curious person, you open it, and take a swig `2...", "",
       "      `%All of a sudden, you feel `$HEALTHY `%once again!", "",
       "        `0The `!Healing Elixir `0healed `$90 `!Hit-Points.", "", "", "<more>"});
  const Lines all = rig.Transcript();
  ASSERT_GT(all.size(), expected.size());
  EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<long>(expected.size())), expected);
}

TEST(KelwickRoom, TheBed) {
  struct Case {
    const char* name;
    PlayerChange change;
    bool searched;
    std::vector<int32_t> draws;
    int hit_points;
    int gold_found;
    Lines seen;
  };
  const Case cases[] = {
      {"31 of 120: no elixir",
       [](HostPlayerRecord& p) {
         p.HitPoints = 31;
         p.MaxHitPoints = 120;
       },
       false,
       {58, 999},
       31,
       1999 * 25,
       {"    `0You found `$49,975 `!Gold Coins`%! `$-- `0stashed under the mattress.", "", "<more>"}},
      {"level 12 at most", [](HostPlayerRecord& p) { p.Level = 12; }, false, {0, 999}, 50, 287856,
       {"    `0You found `$287,856 `!Gold Coins`%! `$-- `0stashed under the mattress."}},
      {"near the gold cap", [](HostPlayerRecord& p) { p.Gold = 1999990000; }, false, {0, 0}, 50,
       10000, {"    `0You found `$10,000 `!Gold Coins`%! `$-- `0stashed under the mattress."}},
      {"60 and above: nothing",
       {},
       false,
       {59},
       50,
       0,
       {"<pause 1500>", "", "", "      `0You found `%Nothing`%!", "", "", "<more>"}},
      {"searched today",
       {},
       true,
       {},
       50,
       0,
       {"<pause 1500>", "", "    `%You decide to search the bed again.",
        "    `0You look under there, and find `6... `%NOTHING`%!", "", "<more>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig(c.change);
    const int32_t gold = rig.host.record.Gold;
    rig.visitor.record.SearchedBed = c.searched;
    rig.Script("L\rQ");
    for (int32_t draw : c.draws) rig.random.Add(draw);
    KelwickRoomMenu(rig.visit);
    EXPECT_EQ(rig.random.values_left(), 0u);
    EXPECT_EQ(rig.host.record.HitPoints, c.hit_points);
    EXPECT_EQ(rig.host.record.Gold, gold + c.gold_found);
    EXPECT_EQ(rig.visitor.record.GoldCoins, c.gold_found);
    EXPECT_EQ(rig.visitor.record.SearchedBed, 1);
    EXPECT_TRUE(HasBlock(rig.Transcript(), c.seen)) << Dump(rig.Transcript());
  }
}

TEST(KelwickRoom, TheBooksRaiseASkillUpTo40AndFromAbove40To100) {
  using H = HostPlayerRecord;
  struct Case {
    const char* name;
    int8_t H::*skill;
    int before;
    int32_t draw;
    int after;
    int counted;
    std::string title;
  };
  const std::string kZorro = "       `0You read a book about `%Zorro`6?";
  const std::string kSword = "       `0You read the `$\"`#Sword in the Stone`$\"";
  const std::string kRobin = "       `0You read `$\"`#Robin Hood`$\"";
  const std::string kTale = "        `0You read some useless fairy tale about a `#Dragon`6!";
  const Case cases[] = {
      {"Zorro", &H::DeathKnightSkill, 4, 10, 5, 1, kZorro},
      {"the Sword in the Stone", &H::MysticalSkill, 41, 2, 42, 1, kSword},
      {"Robin Hood", &H::ThievingSkill, 99, 14, 100, 1, kRobin},
      {"a tale", &H::MysticalSkill, 0, 6, 0, 0, kTale},
      {"40 reads only the tale", &H::DeathKnightSkill, 40, 0, 40, 0, kTale},
      {"100 reads only the tale", &H::ThievingSkill, 100, 4, 100, 0, kTale},
      {"above 100 comes down, uncounted", &H::MysticalSkill, 120, 7, 100, 0, kSword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig([&](H& p) {
      p.DeathKnightSkill = 4;
      p.*c.skill = static_cast<int8_t>(c.before);
    });
    rig.Script("R\rR\rQ", {c.draw});
    KelwickRoomMenu(rig.visit);
    EXPECT_EQ(rig.host.record.*c.skill, c.after);
    EXPECT_EQ(rig.VisitorOnDisk().SkillPoints, c.counted);
    EXPECT_EQ(rig.VisitorOnDisk().ReadBook, 1);
    EXPECT_BLOCK(rig, "<pause 1500>", "",
                 "    `0You pick up a book from the shelf and start to read `6...", "", c.title, "",
                 "", "<more>");
    EXPECT_BLOCK(rig, "<pause 1500>", "",
                 "      `!You start to reach for another book to read `%... ",
                 "      `0Then you figure that is enough reading for today`%!", "", "<more>");
  }
}

TEST(KelwickRoom, OpeningTheClosetAgainMayCostHitPointsDownToOne) {
  struct Case {
    const char* name;
    int hit_points, level;
    std::vector<int32_t> draws;
    int after;
  };
  const Case cases[] = {
      {"5 hit points cost nothing", 5, 12, {9}, 5},
      {"a roll below 7 costs nothing", 20, 3, {5}, 20},
      {"level 3, base 6: 18", 20, 3, {6, 5}, 2},
      {"level 3, base 7: exactly 1", 20, 3, {9, 6}, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseRig rig([&](HostPlayerRecord& p) {
      p.HitPoints = static_cast<int16_t>(c.hit_points);
      p.Level = static_cast<int16_t>(c.level);
    });
    rig.visitor.record.SearchedCloset = 1;
    rig.Script("O\rQ");
    for (int32_t draw : c.draws) rig.random.Add(draw);
    KelwickRoomMenu(rig.visit);
    EXPECT_EQ(rig.random.values_left(), 0u);
    EXPECT_EQ(rig.host.record.HitPoints, c.after);
    EXPECT_EQ(rig.VisitorOnDisk().SearchedCloset, 1);
    Lines seen = {"<pause 1500>", "", "      `!You decide to look inside the closet again.",
                  "      `0You`%'`0ve already looked in there`%!", "",
                  "        `6You must really like the smell of dirty clothes`%!", ""};
    if (c.after != c.hit_points) {
      const std::string lost = std::to_string(c.hit_points - c.after);
      seen.insert(seen.end(),
                  {"        `%You `$LOSE `0" + lost + " `!Hit-Points!", "",
                   "        `!You now have `$" + std::to_string(c.after) + " `%Hit-Points! ", "",
                   "        `0Your health deterioriates seriously due to the stench`%."});
    }
    seen.insert(seen.end(), {"", "<more>"});
    EXPECT_TRUE(HasBlock(rig.Transcript(), seen)) << Dump(rig.Transcript());
  }
}

TEST(KelwickRoom, AFruitlessClosetStaysOpenOnlyOnTheHomeBoard) {
  for (bool home_board : {false, true}) {
    SCOPED_TRACE(home_board);
    HouseRig rig;
    rig.config.HomeBoardMode = home_board;
    // Trash; then again: on the home board a new draw (trash again), else the
    // second opening's roll of 1.
    rig.Script("O\rO\rQ", {40, home_board ? 99 : 0});
    KelwickRoomMenu(rig.visit);
    EXPECT_EQ(rig.random.values_left(), 0u);
    EXPECT_EQ(rig.random.asked(), (std::vector<int32_t>{100, home_board ? 100 : 10}));
    EXPECT_EQ(rig.visitor.record.SearchedCloset, home_board ? 0 : 1);
    EXPECT_BLOCK(rig, "<pause 1500>", "", "      `0You open the closet and see nothing but trash`6!",
                 "      `0You close the door before you die of the smell`6!", "", "", "<more>");
  }
}

TEST(KelwickRoom, TheFairiesCloseTheClosetOnTheHomeBoardToo) {
  HouseRig rig;
  rig.config.HomeBoardMode = true;
  rig.Script("O3\rQ", {39, 0});  // the fairies; big time help granted
  KelwickRoomMenu(rig.visit);
  EXPECT_EQ(rig.host.record.GamesWon, 1);
  EXPECT_EQ(rig.VisitorOnDisk().SearchedCloset, 1);
}

TEST(KelwickRoom, XRunsOutOfTheHouse) {
  HouseRig rig;
  rig.Script("X");
  EXPECT_EQ(KelwickRoomMenu(rig.visit), Outcome::EndVisit(VisitEnding::kHurried));
  EXPECT_BLOCK(rig, "<pause 1500>", "", "  `!So you want to leave this awesome `#House, `!and in ");
  EXPECT_EQ(rig.Transcript().back(), "<pause 2000>");
}

}  // namespace
}  // namespace kw
