// demo_world: writes a small host game directory and the module's settings,
// so a local visit, and the sysop commands, can be tried on a fresh machine.
//
//   demo_world <host-directory> <module-directory>
//
// The host directory gets PLAYER.DAT (six players of different levels,
// sexes, horses and marriages), INFO.1 for a local visit as the first player,
// MARRAGE.DAT, MARBARD.DAT, a news file LOGNOW.TXT and a stand-in for the
// game's program, `lord`, which INSTALL looks for; the module directory gets
// KELWICK4.DAT and the history notes KELWHIST.TXT. Existing files are
// replaced.
#include <sys/stat.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_record.h"
#include "platform/files.h"

namespace kw {
namespace {

struct DemoPlayer {
  const char* name;       // may carry colour codes, as the host's names do
  const char* real_name;  // the board's user name: the visitor record's key
  int16_t level;
  int8_t sex;  // 5 = female
  int8_t skill_class;
  int16_t horse;
  int16_t married_to;  // record number of the spouse, -1 = none
  int16_t kids;
  int32_t gold, bank, experience;
  int16_t weapon_number;
  const char* weapon_name;
  int16_t armour_number;
  const char* armour_name;
};

// Record 0 is the player of the local visit; records 1 and 2 are married to
// each other; record 3 is married to the barmaid (MARRAGE.DAT), record 4 to
// the bard (MARBARD.DAT).
constexpr DemoPlayer kPlayers[] = {
    {"`$Demo Knight", "Demo Sysop", 4, 0, 1, 0, -1, 0, 1520, 300, 9800, 3, "Short Sword", 3,
     "Leather Vest"},
    {"Mirela", "Mirela Voss", 9, 5, 2, 1, 2, 3, 84000, 1200000, 2400000, 10, "Blood Sword", 9,
     "Armour of Faith"},
    {"Corvin", "Corvin Hale", 8, 0, 3, 1, 1, 3, 56000, 600000, 1900000, 9, "Wan's Weapon", 8,
     "Chain Mail"},
    {"`@Brannoc", "Brannoc Pike", 12, 0, 1, 0, -1, 1, 2000000000, 1500000000, 950000000, 15,
     "Death Sword", 15, "Armour of Deaths"},
    {"Ysolde", "Ysolde Farr", 2, 5, 2, 0, -1, 0, 250, 0, 1100, 1, "Stick", 1, "Coat"},
    {"Tamlin", "Tamlin Reed", 1, 0, 3, 0, -1, 0, 10, 0, 0, 0, "Fists", 0, "Skin"},
};
constexpr int kLocalPlayer = 0;
constexpr int kBarmaidsSpouse = 3;
constexpr int kBardsSpouse = 4;

std::string PlayerFileBytes() {
  std::string bytes;
  for (const DemoPlayer& player : kPlayers) {
    HostPlayerRecord record;  // raw all zero: the host's own bytes stay blank
    record.Name = player.name;
    record.RealName = player.real_name;
    record.Level = player.level;
    record.HitPoints = static_cast<int16_t>(player.level * 15);
    record.MaxHitPoints = static_cast<int16_t>(player.level * 15);
    record.WeaponNumber = player.weapon_number;
    record.WeaponName = player.weapon_name;
    record.ArmourNumber = player.armour_number;
    record.ArmourName = player.armour_name;
    record.ForestFights = 15;
    record.PlayerFights = 3;
    record.Gold = player.gold;
    record.Bank = player.bank;
    record.Experience = player.experience;
    record.Defense = static_cast<int16_t>(player.level * 12);
    record.Strength = static_cast<int16_t>(player.level * 10);
    record.Charm = static_cast<int16_t>(player.level * 3);
    record.Gems = static_cast<int16_t>(player.level * 2);
    record.Sex = player.sex;
    record.Class = player.skill_class;
    record.Horse = player.horse;
    record.MarriedTo = player.married_to;
    record.Kids = player.kids;
    int8_t* skills[] = {&record.DeathKnightSkill, &record.MysticalSkill, &record.ThievingSkill};
    int8_t* uses[] = {&record.DeathKnightUses, &record.MysticalUses, &record.ThievingUses};
    *skills[player.skill_class - 1] = static_cast<int8_t>(player.level * 4);
    *uses[player.skill_class - 1] = static_cast<int8_t>(player.level / 4 + 1);
    record.OnNow = 0;
    HostRecordBytes encoded = EncodeHostRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string HandOffBytes() {
  const DemoPlayer& player = kPlayers[kLocalPlayer];
  return Lines({std::to_string(kLocalPlayer), "1", "RIP NO", "FAIRY YES", "60", player.real_name,
                "Demo", "Sysop",
                "0",  // port 0: a local visit on this terminal
                "0", "0", "TEXT", "0", "CLEAN MODE OFF"});
}

std::string NewsBytes() {
  return Lines({"`2  The Daily Happenings....",
                "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-",
                "  `%", "  `@Mirela `!and `@Corvin `!were seen walking by the river.",
                "           `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-"});
}

std::string ConfigBytes(const std::string& host_dir, const std::string& module_dir) {
  return Lines({host_dir, module_dir, "Demo Sysop", "Demo Knight", "The Demo Board", "5"});
}

// The game's program as INSTALL finds it: a script that says what it is.
std::string GameStandInBytes() {
  return "#!/bin/sh\n"
         "echo 'The demo world holds no game: this stands in for its program, which "
         "kelwick INSTALL looks for.' >&2\n"
         "exit 1\n";
}

std::string HistoryBytes() {
  return Lines({
      "`$Kelwick's House `0- history notes for this board",
      "",
      "`0Version 4.30 keeps one exploration of the house per visit and",
      "`0counts every entry of the day, refused ones too.",
      "",
      "`0The visitor database starts again on the first visit of each day;",
      "`0its backup is refreshed at every entry, and a lost database is",
      "`0rebuilt from it.",
      "",
      "`0Ask your sysop for the daily number of visits on this board.",
  });
}

void MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) ThrowIoError("create directory", path, errno);
}

// The settings name directories as the running programs will see them: the
// module's from its own resolved path, so absolute and without links.
std::string AbsoluteDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) ThrowIoError("resolve", path, errno);
  return JoinPath(resolved, "");
}

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <host-directory> <module-directory>\n", argv[0]);
    return 2;
  }
  std::string host_dir, module_dir;
  try {
    MakeDirectory(argv[1]);
    MakeDirectory(argv[2]);
    host_dir = AbsoluteDirectory(argv[1]);
    module_dir = AbsoluteDirectory(argv[2]);
    WriteFileAtomic(host_dir + "PLAYER.DAT", PlayerFileBytes());
    WriteFileAtomic(host_dir + "INFO.1", HandOffBytes());
    WriteFileAtomic(host_dir + "MARRAGE.DAT", Lines({std::to_string(kBarmaidsSpouse)}));
    WriteFileAtomic(host_dir + "MARBARD.DAT", Lines({std::to_string(kBardsSpouse)}));
    WriteFileAtomic(host_dir + "LOGNOW.TXT", NewsBytes());
    const std::string stand_in = host_dir + "lord";
    WriteFileAtomic(stand_in, GameStandInBytes());
    if (::chmod(stand_in.c_str(), 0755) != 0) ThrowIoError("make runnable", stand_in, errno);
    WriteFileAtomic(module_dir + "KELWICK4.DAT", ConfigBytes(host_dir, module_dir));
    WriteFileAtomic(module_dir + "KELWHIST.TXT", HistoryBytes());
  } catch (const FatalIoError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  std::printf("Demo host directory written: %s\nModule settings written: %s\n", host_dir.c_str(),
              module_dir.c_str());
  return 0;
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) { return kw::Main(argc, argv); }
