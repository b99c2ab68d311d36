// The visitor database's record: one 109-byte VisitorRecord per player per
// day in KELWPLAY.DAT (and its copy KELWBACK.DAT), and the 6-byte date record
// of KELWTIME.DAT.
//
//   visitor_record.h/.cpp  record layouts, decoding and encoding (pure)
//   database.h/.cpp        the day check, entry, saves, backup and recovery
//                          (under the lock protocol of platform/lock.h)
//   notices.h/.cpp         the texts the caller shows for the database's notices
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr size_t kVisitorRecordSize = 109;
inline constexpr size_t kRealNameCapacity = 50;
inline constexpr size_t kLordNameCapacity = 20;
inline constexpr size_t kDatabaseDateSize = 6;

// Field names are the record's own. Text fields hold the characters up to
// their length byte; the bytes after it (undefined in the file) are kept in
// `raw` and written back unchanged, as are the bytes of a record read from a
// file in general.
struct VisitorRecord {
  std::string RealName;  // the key: the player's user name on the board
  std::string LordName;  // the player's name in the game
  uint8_t PlayerNumber = 0;  // low 8 bits of the host record number
  uint8_t VisitsToday = 0;
  int16_t HitPointsGained = 0;
  int16_t MaxHitPointsGained = 0;
  int16_t StrengthGained = 0;
  int16_t DefenseGained = 0;
  int16_t CharmGained = 0;
  int16_t GemsFound = 0;
  int32_t GoldCoins = 0;
  int32_t WisdomPoints = 0;
  uint8_t KidsAdopted = 0;
  uint8_t SkillPoints = 0;
  uint8_t SkillUsePoints = 0;
  int16_t ForestFightsGained = 0;
  // Once-a-day flags (0 no, 1 yes; any other byte read is kept as it is).
  uint8_t HadDrink = 0;
  uint8_t HadFood = 0;
  uint8_t ReadBook = 0;
  uint8_t SearchedBed = 0;
  uint8_t SearchedCloset = 0;
  uint8_t SearchedCouch = 0;
  uint8_t ViewedWall = 0;
  uint8_t VisitedAttic = 0;
  uint8_t VisitedCoatRack = 0;
  uint8_t HadDessert = 0;

  std::array<uint8_t, kVisitorRecordSize> raw{};
};

// Decodes one record; `bytes` must hold kVisitorRecordSize bytes. A length
// byte beyond its field's capacity is read as the capacity.
VisitorRecord DecodeVisitorRecord(std::string_view bytes);
// The record's 109 bytes: `raw` with every field laid over it. Texts longer
// than their capacity are cut to it.
std::string EncodeVisitorRecord(const VisitorRecord& record);
// Every whole record of a database file's bytes, in file order; a partial
// record at the end (a file cut short) is not a record.
std::vector<VisitorRecord> DecodeVisitorRecords(std::string_view file_bytes);

// The PlayerNumber field is one byte; host record numbers are not cut, so the
// field holds their low 8 bits and comparisons use the same.
constexpr uint8_t PlayerNumberField(int64_t host_record_number) {
  return static_cast<uint8_t>(host_record_number & 0xFF);
}

// KELWTIME.DAT: the date the current database was started.
struct DatabaseDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const DatabaseDate&) const = default;
};

std::string EncodeDatabaseDate(const DatabaseDate& date);
// Needs kDatabaseDateSize bytes.
DatabaseDate DecodeDatabaseDate(std::string_view bytes);

}  // namespace kw
