// Whole visits in-process: real files in temporary host and module
// directories, virtual time, a scripted caller; checked by the files written
// and by what the caller saw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/text.h"
#include "house/house_texts.h"
#include "module/visit.h"
#include "platform/ascii.h"
#include "program/run.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Version screen MORE, head back to town, the porch's MORE, no stats, no
// reports, goodbye MORE.
constexpr const char* kStraightThrough = "\rH\rNN\r";

constexpr const char* kFrontYardPrompt = "Front Yard:  What is your choice? [L,G,V,H,Q,1]";
constexpr const char* kSeparator = "  = = = = = = = = = = = = = = = = = = = = = = = = = = = = = =";

std::unique_ptr<VisitWorld> OnePlayer(std::function<void(HostPlayerRecord&)> change = {}) {
  auto world = std::make_unique<VisitWorld>(
      std::vector<PlayerSpec>{{.change = std::move(change)}});
  world->WriteHandOff(1, 0);
  return world;
}

VisitOptions Typing(std::string keys) {
  VisitOptions options;
  options.keys = std::move(keys);
  options.random = ThenNothingOnTheWayOut({});
  return options;
}

TEST(Visit, FiveEntriesADayReachTheFrontYardAndTheSixthIsRefused) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  for (int entry = 1; entry <= 5; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    VisitResult visit = RunVisit(world, Typing(kStraightThrough));
    EXPECT_EQ(visit.exit_code, 0);
    EXPECT_TRUE(Contains(visit.transcript, kFrontYardPrompt));
    EXPECT_TRUE(Contains(visit.transcript, "You have made " + std::to_string(entry) +
                                               " visits to this IGM today."));
    EXPECT_TRUE(Contains(visit.transcript, "Do you wish to see your LORD Stats?"));
    EXPECT_FALSE(Contains(visit.transcript, "naughty"));
    ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
    EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, entry);
  }

  VisitResult refused = RunVisit(world, Typing(kStraightThrough));
  EXPECT_EQ(refused.exit_code, 0);
  const std::string& seen = refused.transcript;
  EXPECT_TRUE(Contains(seen, "   That's enough visits to Kelwick's House for today."));
  EXPECT_TRUE(Contains(seen, "   This IGM is usable only 5 Times per Day."));
  EXPECT_TRUE(Contains(seen, "   You have made 6 visits to this IGM today."));
  EXPECT_TRUE(Contains(seen, "   You are a naughty warrior for trying to use this IGM "));
  EXPECT_TRUE(Contains(seen, "  Thanks for visiting the Kelwick's House LORD IGM today. "));
  EXPECT_FALSE(Contains(seen, kFrontYardPrompt));
  EXPECT_FALSE(Contains(seen, "Do you wish to see"));
  // The separator before the departure events is not written: only the two
  // of the stat check and the visit count.
  EXPECT_EQ(Occurrences(seen, kSeparator), 2);
  EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, 6);
  EXPECT_TRUE(Contains(world.ReadModuleFile("KELW-USE.TXT"), "Gareth"));
}

TEST(Visit, NoVisitsAllowedRefusesTheFirstEntry) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(0);
  VisitResult visit = RunVisit(world, Typing(kStraightThrough));
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_TRUE(Contains(visit.transcript, "   This IGM is usable only 0 Times per Day."));
  EXPECT_TRUE(Contains(visit.transcript, "   You have made 1 visits to this IGM today."));
  EXPECT_FALSE(Contains(visit.transcript, kFrontYardPrompt));
  EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, 1);
}

// The visit's files are named from the program's own directory, whatever the
// program file is called, and nothing else is left there.
TEST(Visit, KeepsItsDataFilesInTheProgramsDirectory) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  VisitOptions options = Typing(kStraightThrough);
  options.prepare = [&](kw::Run& run) { run.services.program_path = world.module_dir() + "kw-node"; };
  VisitResult visit = RunVisit(world, options);
  EXPECT_EQ(visit.exit_code, 0);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.module_dir()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"KELW-USE.TXT", "KELWBACK.DAT", "KELWICK4.DAT",
                                          "KELWPLAY.DAT", "KELWTIME.DAT"}));
}

TEST(Visit, IgmPathSpeltInOtherCaseStillKeepsTheFilesInTheModuleDirectory) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5, "The Test Board", UpperAscii(world.module_dir()));
  VisitResult visit = RunVisit(world, Typing(kStraightThrough));
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_TRUE(Contains(visit.transcript, kFrontYardPrompt));
  EXPECT_FALSE(Contains(visit.transcript, "Invalid IGM Directory Path"));
  EXPECT_EQ(world.ReadModuleFile("KELWBACK.DAT"), world.ReadModuleFile("KELWPLAY.DAT"));
}

TEST(Visit, EntryRemovesTheRewritesAKilledNodeLeftInBothDirectories) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  const std::string gone = std::to_string(GoneProcessId());
  const std::string live = std::to_string(::getpid());
  auto leave = [](const std::string& path) { std::ofstream(path, std::ios::binary) << "half"; };
  const std::string removed[] = {world.module_dir() + ".KELWBACK.DAT." + gone + ".417.tmp",
                                 world.module_dir() + ".KELW-USE.TXT." + gone + ".9.tmp",
                                 world.host_dir() + ".INFO.1." + gone + ".88.tmp"};
  const std::string kept[] = {world.module_dir() + ".KELWPLAY.DAT." + live + ".5.tmp",
                              world.host_dir() + "INFO.1." + gone + ".88.tmp",
                              world.host_dir() + ".LOGNOW.TXT." + gone + ".tmp"};
  for (const std::string& path : removed) leave(path);
  for (const std::string& path : kept) leave(path);

  VisitResult visit = RunVisit(world, Typing(kStraightThrough));
  EXPECT_EQ(visit.exit_code, 0);
  for (const std::string& path : removed) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(Visit, PlayerOffLineIsPutBackOnAndSavedTheNoteOnlyOnTheHomeBoard) {
  struct Case {
    const char* bbs_name;
    bool note;
  };
  for (const Case& c : {Case{"The Test Board", false}, Case{"castle DUNMERE", true}}) {
    SCOPED_TRACE(c.bbs_name);
    auto owner = OnePlayer([](HostPlayerRecord& r) { r.OnNow = 0; });
    VisitWorld& world = *owner;
    world.WriteConfig(5, c.bbs_name);
    VisitResult visit = RunVisit(world, Typing(kStraightThrough));
    EXPECT_EQ(Contains(visit.transcript, "  NOTE:  Turned player's On_Now LORD Stat back on."), c.note);
    const std::string note_and_trip = visit.transcript;
    if (c.note) {
      EXPECT_LT(note_and_trip.find("On_Now"), note_and_trip.find("You begin the trip"));
    }
    EXPECT_EQ(world.PlayerOnDisk(0).OnNow, 1);
  }
}

TEST(Visit, EveryByteOfThePlayerRecordComesBackButTheOnLineFlag) {
  auto owner = OnePlayer([](HostPlayerRecord& r) { r.OnNow = 0; });
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  ASSERT_EQ(RunVisit(world, Typing(kStraightThrough)).exit_code, 0);
  std::string before = world.PlayerFileBytes();
  std::string after = world.ReadHostFile("PLAYER.DAT");
  ASSERT_EQ(after.size(), before.size());
  before[170] = 1;
  EXPECT_EQ(after, before);
}

TEST(FrontYard, CapsTheStatsOnEntryAndSavesThemAtTheEnd) {
  auto owner = OnePlayer([](HostPlayerRecord& r) {
    r.Gold = 2100000000;
    r.Charm = 32001;
    r.Strength = 32000;
  });
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  // V: the stats screen already shows the capped gold.
  VisitResult visit = RunVisit(world, Typing("\rV\rH\rNN\r"));
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_TRUE(Contains(visit.transcript, "  Gold on Hand : 2,000,000,000"));
  EXPECT_TRUE(Contains(visit.transcript, "  Charm        : 32,000"));
  EXPECT_TRUE(Contains(visit.transcript, "  IGM Uses Today: 1 of 5"));
  HostPlayerRecord saved = world.PlayerOnDisk(0);
  EXPECT_EQ(saved.Gold, 2000000000);
  EXPECT_EQ(saved.Charm, 32000);
  EXPECT_EQ(saved.Strength, 32000);
}

TEST(FrontYard, OneExplorationPerVisit) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  // Version MORE; G: door MORE, G out of the foyer; G again: the
  // already-inside text and its MORE, then the porch's MORE, the end's
  // questions and MORE.
  VisitResult visit = RunVisit(world, Typing("\rG\rGG\r\rNN\r"));
  EXPECT_EQ(visit.exit_code, 0);
  const std::string& seen = visit.transcript;
  EXPECT_EQ(Occurrences(seen, "You open the door slowly and it appears nobody is home."), 1);
  EXPECT_TRUE(Contains(seen, "        You have already been inside the house, and are not "));
  EXPECT_TRUE(Contains(seen, "ONE time per visit.  Running IGM exit process now."));
  EXPECT_LT(seen.find("Running IGM exit process now."), seen.find("You have made 1 visits"));
}

TEST(FrontYard, SignAndMissingHistoryNotes) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  VisitResult visit = RunVisit(world, Typing("\rL\r1\rH\rNN\r"));
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_TRUE(Contains(visit.transcript, "     --== Kelwick's House v4.30 ==--"));
  EXPECT_TRUE(Contains(visit.transcript, "     Could not find the IGM's History Notes File.  Your sysop "));
}

TEST(Visit, BothQuestionsAnsweredYes) {
  auto owner = OnePlayer([](HostPlayerRecord& r) { r.Horse = 1; });
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  // Stats MORE, then the report screens: MORE between the two reports.
  VisitResult visit = RunVisit(world, Typing("\rH\rY\rY\r\r"));
  EXPECT_EQ(visit.exit_code, 0);
  // The stats screen of the end sees the player leaving, on the horse.
  EXPECT_TRUE(Contains(visit.transcript, "  You are departing Kelwick's home, riding your Horse."));
  EXPECT_FALSE(Contains(visit.transcript, "is eating Oats"));
  EXPECT_TRUE(Contains(visit.transcript, "Gareth's Stats..."));
  EXPECT_TRUE(Contains(visit.transcript, "Visitors Usage Report #2, Page 2:"));
  EXPECT_TRUE(Contains(visit.transcript, "  Thanks for visiting the Kelwick's House LORD IGM today. "));
}

TEST(HurriedQuit, AtZeroHitPointsStoresTheDeadState) {
  auto owner = OnePlayer();
  VisitWorld& world = *owner;
  world.WriteConfig(5);
  VisitOptions options = Typing("\r");
  options.prepare = [](kw::Run& run) {
    run.module_entry = [](kw::Run& current) {
      // The entry's own steps up to the house, then a flight from it.
      VisitContext visit = current.Visit();
      ASSERT_EQ(BeginVisit(visit, [&current] { SetDoorForVisit(current.door.info()); }),
                VisitEntry::kAllowed);
      visit.host.record.HitPoints = 0;
      HurriedQuitText(visit.console);
      HurriedQuit(visit);
      current.door.DoorExit(0);
    };
  };
  VisitResult visit = RunVisit(world, options);
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_TRUE(Contains(visit.transcript, "  a hurry, huh?  OK-dokey, your wish is granted. Don't "));
  EXPECT_TRUE(Contains(visit.transcript, "  You find your way back into Town.  You wonder when you "));
  EXPECT_FALSE(Contains(visit.transcript, "Do you wish to see"));
  EXPECT_EQ(world.PlayerOnDisk(0).LifeState, 5);
  EXPECT_EQ(world.PlayerOnDisk(0).OnNow, 1);
  ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
  EXPECT_EQ(world.VisitorsOnDisk()[0].VisitsToday, 1);
  EXPECT_TRUE(Contains(world.ReadModuleFile("KELW-USE.TXT"), "Gareth"));
}

}  // namespace
}  // namespace kw
