/*
 * Converts between the fixed-size records of the database files and their in-memory structs,
 * working on bytes alone. Tables pair each numeric field with its offset, and decoder and encoder
 * walk the same tables, so the two directions agree on the layout. Decoding keeps a copy of the
 * input bytes in the record; encoding starts from that copy and lays the fields over it, so bytes
 * outside the current texts survive a round trip.
 */
#include "visitors/visitor_record.h"

#include <cassert>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace kw {

namespace {

// Little-endian field access on the record's bytes.
template <typename Integer>
Integer ReadLittle(const uint8_t* bytes) {
  using Unsigned = std::make_unsigned_t<Integer>;
  // Assembled in the unsigned type and cast at the end, which makes the result independent of the
  // host's byte order: the bytes FE FF become 0xFFFE and, as int16_t, -2.
  Unsigned value = 0;
  for (size_t i = 0; i < sizeof(Integer); ++i) value |= static_cast<Unsigned>(bytes[i]) << (8 * i);
  return static_cast<Integer>(value);
}

template <typename Integer>
void WriteLittle(uint8_t* bytes, Integer value) {
  using Unsigned = std::make_unsigned_t<Integer>;
  // The conversion keeps the bit pattern of a negative number, so -2 as int16_t is written as FE
  // FF, the reverse of ReadLittle.
  Unsigned bits = static_cast<Unsigned>(value);
  for (size_t i = 0; i < sizeof(Integer); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The length sits in byte 0 and the text starts at byte 1, so a field takes capacity + 1 bytes.
// The clamp keeps a bad length from running into the next field: with capacity 20, a length byte
// of 200 gives 20 characters.
std::string ReadCounted(const uint8_t* bytes, size_t capacity) {
  size_t length = bytes[0] > capacity ? capacity : bytes[0];
  return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

// Writes the length byte and the characters; the rest of the field keeps the
// bytes that were there.
void WriteCounted(uint8_t* bytes, size_t capacity, std::string_view text) {
  size_t length = text.size() > capacity ? capacity : text.size();
  bytes[0] = static_cast<uint8_t>(length);
  std::memcpy(bytes + 1, text.data(), length);
}

// Offsets of the record's fields.
enum Offset : size_t {
  // Each offset is the previous one plus that field's size: 0 + 1 + 50 = 51 for the second text,
  // then 51 + 1 + 20 = 72. Changing a capacity in the header would shift everything after it.
  kRealName = 0,
  kLordName = 51,
  kPlayerNumber = 72,
  kVisitsToday = 73,
  kHitPoints = 74,
  kMaxHitPoints = 76,
  kStrength = 78,
  kDefense = 80,
  kCharm = 82,
  kGems = 84,
  kGold = 86,
  kWisdom = 90,
  kKids = 94,
  kSkillPoints = 95,
  kSkillUses = 96,
  kForestFights = 97,
  kFirstFlag = 99,
};

// The ten one-byte flags, in file order from offset 99.
constexpr uint8_t VisitorRecord::* kFlags[] = {
    &VisitorRecord::HadDrink,       &VisitorRecord::HadFood,         &VisitorRecord::ReadBook,
    &VisitorRecord::SearchedBed,    &VisitorRecord::SearchedCloset,  &VisitorRecord::SearchedCouch,
    &VisitorRecord::ViewedWall,     &VisitorRecord::VisitedAttic,    &VisitorRecord::VisitedCoatRack,
    &VisitorRecord::HadDessert,
};
// 99 + 10 flags = 109. This catches a flag added or dropped, but not two flags swapped.
static_assert(kFirstFlag + std::size(kFlags) == kVisitorRecordSize);

// The member pointer lets one loop serve all fields of a width; its type must match the bytes the
// field takes in the file.
struct Int16Field {
  size_t offset;
  int16_t VisitorRecord::* field;
};
constexpr Int16Field kInt16Fields[] = {
    {kHitPoints, &VisitorRecord::HitPointsGained}, {kMaxHitPoints, &VisitorRecord::MaxHitPointsGained},
    {kStrength, &VisitorRecord::StrengthGained},   {kDefense, &VisitorRecord::DefenseGained},
    {kCharm, &VisitorRecord::CharmGained},         {kGems, &VisitorRecord::GemsFound},
    {kForestFights, &VisitorRecord::ForestFightsGained},
};

struct Int32Field {
  size_t offset;
  int32_t VisitorRecord::* field;
};
// Four bytes each: 86 to 89 and 90 to 93.
constexpr Int32Field kInt32Fields[] = {
    {kGold, &VisitorRecord::GoldCoins},
    {kWisdom, &VisitorRecord::WisdomPoints},
};

struct ByteField {
  size_t offset;
  uint8_t VisitorRecord::* field;
};
constexpr ByteField kByteFields[] = {
    {kPlayerNumber, &VisitorRecord::PlayerNumber}, {kVisitsToday, &VisitorRecord::VisitsToday},
    {kKids, &VisitorRecord::KidsAdopted},          {kSkillPoints, &VisitorRecord::SkillPoints},
    {kSkillUses, &VisitorRecord::SkillUsePoints},
};

}  // namespace

VisitorRecord DecodeVisitorRecord(std::string_view bytes) {
  // Compiled out under NDEBUG, so the caller has to guarantee the length; bytes beyond the first
  // record are ignored.
  assert(bytes.size() >= kVisitorRecordSize);
  VisitorRecord record;
  // Copied before any field is read, since the fields below are taken from this copy.
  std::memcpy(record.raw.data(), bytes.data(), kVisitorRecordSize);
  const uint8_t* raw = record.raw.data();
  record.RealName = ReadCounted(raw + kRealName, kRealNameCapacity);
  record.LordName = ReadCounted(raw + kLordName, kLordNameCapacity);
  for (const auto& [offset, field] : kByteFields) record.*field = raw[offset];
  for (const auto& [offset, field] : kInt16Fields) record.*field = ReadLittle<int16_t>(raw + offset);
  for (const auto& [offset, field] : kInt32Fields) record.*field = ReadLittle<int32_t>(raw + offset);
  for (size_t i = 0; i < std::size(kFlags); ++i) record.*kFlags[i] = raw[kFirstFlag + i];
  return record;
}

std::string EncodeVisitorRecord(const VisitorRecord& record) {
  // Works on a copy, so the record's own `raw` keeps the old bytes. If "Anna" was read and the
  // name is now "Al", the field becomes 2, A, l, n, a. A record that was never decoded starts from
  // zeros.
  std::array<uint8_t, kVisitorRecordSize> bytes = record.raw;
  uint8_t* raw = bytes.data();
  WriteCounted(raw + kRealName, kRealNameCapacity, record.RealName);
  WriteCounted(raw + kLordName, kLordNameCapacity, record.LordName);
  for (const auto& [offset, field] : kByteFields) raw[offset] = record.*field;
  for (const auto& [offset, field] : kInt16Fields) WriteLittle<int16_t>(raw + offset, record.*field);
  for (const auto& [offset, field] : kInt32Fields) WriteLittle<int32_t>(raw + offset, record.*field);
  for (size_t i = 0; i < std::size(kFlags); ++i) raw[kFirstFlag + i] = record.*kFlags[i];
  return std::string(reinterpret_cast<const char*>(raw), kVisitorRecordSize);
}

std::vector<VisitorRecord> DecodeVisitorRecords(std::string_view file_bytes) {
  std::vector<VisitorRecord> records;
  records.reserve(file_bytes.size() / kVisitorRecordSize);
  // Testing the record's end drops a partial tail: 250 bytes give records at 0 and 109, and the
  // last 32 bytes are left out. A record's index in the result times 109 is its file offset.
  for (size_t at = 0; at + kVisitorRecordSize <= file_bytes.size(); at += kVisitorRecordSize)
    records.push_back(DecodeVisitorRecord(file_bytes.substr(at, kVisitorRecordSize)));
  return records;
}

// Year, month and day take two bytes each, low byte first, so 2024 (0x07E8) starts the file as E8
// 07. Values outside 0 to 65535 lose their upper bits.
std::string EncodeDatabaseDate(const DatabaseDate& date) {
  std::string bytes(kDatabaseDateSize, '\0');
  auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
  WriteLittle<uint16_t>(raw, static_cast<uint16_t>(date.year));
  WriteLittle<uint16_t>(raw + 2, static_cast<uint16_t>(date.month));
  WriteLittle<uint16_t>(raw + 4, static_cast<uint16_t>(date.day));
  return bytes;
}

DatabaseDate DecodeDatabaseDate(std::string_view bytes) {
  assert(bytes.size() >= kDatabaseDateSize);
  auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  // Read as unsigned, so no part is ever negative. Nothing here checks that the three form a
  // calendar date.
  return {ReadLittle<uint16_t>(raw), ReadLittle<uint16_t>(raw + 2), ReadLittle<uint16_t>(raw + 4)};
}

}  // namespace kw
