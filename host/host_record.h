// The host game's player record and hand-off file, without the door (the
// hand-off as the door reads and writes it: module/hand_off.h).
//
//   HostPlayerRecord  the 236-byte record of PLAYER.DAT: named fields decoded
//                     from the bytes read, every other byte carried through
//   HostState         what the run keeps of the host: the record, its number,
//                     the hand-off lines, the host directory and file names
//   LoadHostRecord / SaveHostRecord / MarkOnlineAndSave   record I/O under
//                     the PLAYER.DAT lock
//   LordDirFrom       the host directory from the /G value
//   FindSpouse        the spouse's name for the stats screen
//   HandOffText       INFO.<node> as written back at the end
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/text.h"
#include "platform/clock.h"

namespace kw {

inline constexpr size_t kHostRecordSize = 236;
using HostRecordBytes = std::array<uint8_t, kHostRecordSize>;

struct HostPlayerRecord {
  std::string Name;        // CountedString 20
  std::string RealName;    // CountedString 50
  int16_t HitPoints = 0;
  int16_t MaxHitPoints = 0;
  int16_t WeaponNumber = 0;
  std::string WeaponName;  // CountedString 20
  int16_t ForestFights = 0;
  int16_t PlayerFights = 0;
  int32_t Gold = 0;
  int32_t Bank = 0;
  int16_t Defense = 0;
  int16_t Strength = 0;
  int16_t Charm = 0;
  int16_t Level = 0;
  std::string ArmourName;  // CountedString 20
  int16_t ArmourNumber = 0;
  int8_t LifeState = 0;
  int16_t Gems = 0;
  int32_t Experience = 0;
  int8_t Sex = 0;  // 5 = female
  int16_t Lays = 0;
  int8_t OnNow = 0;
  int8_t Class = 0;
  int16_t Horse = 0;
  int16_t Kids = 0;
  int16_t GamesWon = 0;
  int8_t DeathKnightSkill = 0;
  int8_t MysticalSkill = 0;
  int8_t ThievingSkill = 0;
  int8_t DeathKnightUses = 0;
  int8_t MysticalUses = 0;
  int8_t ThievingUses = 0;
  int16_t MarriedTo = 0;
  int16_t PlayerKills = 0;

  // The bytes as read; fields the module never names, and the bytes after a
  // text's length, are written back from here unchanged.
  HostRecordBytes raw{};
};

inline constexpr int8_t kFemale = 5;

HostPlayerRecord DecodeHostRecord(const HostRecordBytes& bytes);
// The record's bytes: `raw` with every field that differs from what `raw`
// holds written over it. A field left alone keeps its bytes exactly, even a
// text whose stored length byte is out of range.
HostRecordBytes EncodeHostRecord(const HostPlayerRecord& record);
// True when the byte at `offset` of a record lies in a field the module
// names (and so may change); every other byte is carried through as read.
bool HostRecordFieldByte(size_t offset);

// The hand-off file keeps 14 lines.
inline constexpr int kHandOffLines = 14;

struct HostState {
  HostPlayerRecord record;
  bool HostRecordLoaded = false;
  // The whole number from hand-off line 1 (never cut to 8 bits, so the
  // module can only ever write the record the host named).
  int64_t PlayerRecordNumber = 0;
  bool Rip = false;
  bool Fairy = false;
  bool CleanMode = true;
  std::string LordDir;        // host directory, with a trailing separator
  std::string HandOffFile;    // LordDir + "INFO." + node
  std::string PlayerFile;     // LordDir + "PLAYER.DAT"
  bool HandOffRead = false;   // the hand-off file was read successfully
  // Lines of the hand-off file as kept for the rewrite (1-based in the file).
  std::array<std::string, kHandOffLines> lines;
  std::string SpouseName = kBlank;  // kBlank: not married
  HostPlayerRecord spouse;
};

// The host directory from the /G value: kept as given, with a separator added
// unless it is empty or ends in one or in a colon; a blank value (the door's
// default " ") is the program's current directory `current_dir`.
std::string LordDirFrom(const std::string& drop_dir, const std::string& current_dir);

// The whole records a player file holds (0 when it has gone).
int64_t PlayerRecordsIn(const std::string& player_file);

void LoadHostRecord(HostState& host, Clock& clock);
// Writes the record back; does nothing until a record was loaded, so a record
// that was never read can never be written.
void SaveHostRecord(HostState& host, Clock& clock);
void MarkOnlineAndSave(HostState& host, Clock& clock);

// The bard the female players may marry (the host's MARBARD.DAT).
inline constexpr const char* kBardName = "Aldric the Bard";
void FindSpouse(HostState& host, Clock& clock);

// The 14 lines of the hand-off file with `minutes_left` on line 5, CR LF each.
std::string HandOffText(const HostState& host, int minutes_left);
}  // namespace kw
