#include "host/host_record.h"

#include <algorithm>

#include "console/text.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

namespace {

// --- Record layout: one table per field width, walked by one loop each ---

struct TextField {
  size_t offset;
  size_t capacity;
  std::string HostPlayerRecord::*member;
};
template <typename Int>
struct IntField {
  size_t offset;
  Int HostPlayerRecord::*member;
};

using R = HostPlayerRecord;
constexpr TextField kTextFields[] = {
    {0, 20, &R::Name}, {21, 50, &R::RealName}, {82, 20, &R::WeaponName}, {131, 20, &R::ArmourName}};
constexpr IntField<int16_t> kInt16Fields[] = {
    {72, &R::HitPoints},   {78, &R::MaxHitPoints}, {80, &R::WeaponNumber}, {105, &R::ForestFights},
    {107, &R::PlayerFights}, {117, &R::Defense},   {119, &R::Strength},    {121, &R::Charm},
    {127, &R::Level},      {152, &R::ArmourNumber}, {156, &R::Gems},       {166, &R::Lays},
    {180, &R::Horse},      {210, &R::Kids},        {212, &R::GamesWon},    {221, &R::MarriedTo},
    {227, &R::PlayerKills}};
constexpr IntField<int32_t> kInt32Fields[] = {
    {109, &R::Gold}, {113, &R::Bank}, {158, &R::Experience}};
constexpr IntField<int8_t> kInt8Fields[] = {
    {154, &R::LifeState},       {162, &R::Sex},           {170, &R::OnNow},
    {179, &R::Class},           {214, &R::DeathKnightSkill}, {215, &R::MysticalSkill},
    {216, &R::ThievingSkill},   {217, &R::DeathKnightUses}, {218, &R::MysticalUses},
    {219, &R::ThievingUses}};

template <typename Int>
Int GetLittleEndian(const HostRecordBytes& bytes, size_t offset) {
  using Unsigned = std::make_unsigned_t<Int>;
  Unsigned value = 0;
  for (size_t i = 0; i < sizeof(Int); ++i) value |= Unsigned(Unsigned(bytes[offset + i]) << (8 * i));
  return static_cast<Int>(value);
}

template <typename Int>
void PutLittleEndian(HostRecordBytes& bytes, size_t offset, Int value) {
  using Unsigned = std::make_unsigned_t<Int>;
  Unsigned bits = static_cast<Unsigned>(value);
  for (size_t i = 0; i < sizeof(Int); ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// A stored length beyond the capacity is outside input: read no further than
// the field.
std::string GetText(const HostRecordBytes& bytes, const TextField& field) {
  size_t length = std::min<size_t>(bytes[field.offset], field.capacity);
  return std::string(reinterpret_cast<const char*>(&bytes[field.offset + 1]), length);
}

void PutText(HostRecordBytes& bytes, const TextField& field, const std::string& text) {
  size_t length = std::min(text.size(), field.capacity);
  bytes[field.offset] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<long>(field.offset + 1));
}

template <typename Int, size_t N>
void DecodeInts(const HostRecordBytes& bytes, const IntField<Int> (&fields)[N], R& record) {
  for (const auto& field : fields) record.*field.member = GetLittleEndian<Int>(bytes, field.offset);
}

template <typename Int, size_t N>
void EncodeInts(HostRecordBytes& bytes, const IntField<Int> (&fields)[N], const R& record) {
  for (const auto& field : fields) PutLittleEndian<Int>(bytes, field.offset, record.*field.member);
}

HostRecordBytes ToBytes(const std::string& data) {
  HostRecordBytes bytes{};
  std::copy_n(data.begin(), std::min(data.size(), bytes.size()), bytes.begin());
  return bytes;
}

// --- Host directory ---

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The first number of a marriage file's first line; nullopt when it holds
// none.
std::optional<int64_t> FirstNumberOf(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (line[i] == '-' || line[i] == '+') negative = line[i++] == '-';
  size_t digits_begin = i;
  int64_t value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - digits_begin < 18)
    value = value * 10 + (line[i++] - '0');
  if (i == digits_begin) return std::nullopt;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

int64_t PlayerRecordsIn(const std::string& player_file) {
  std::optional<int64_t> size = FileSize(player_file);
  return size ? *size / static_cast<int64_t>(kHostRecordSize) : 0;
}

HostPlayerRecord DecodeHostRecord(const HostRecordBytes& bytes) {
  HostPlayerRecord record;
  record.raw = bytes;
  for (const TextField& field : kTextFields) record.*field.member = GetText(bytes, field);
  DecodeInts(bytes, kInt16Fields, record);
  DecodeInts(bytes, kInt32Fields, record);
  DecodeInts(bytes, kInt8Fields, record);
  return record;
}

HostRecordBytes EncodeHostRecord(const HostPlayerRecord& record) {
  HostRecordBytes bytes = record.raw;
  // Integers written unchanged give the same bytes; texts are written only
  // when changed, so an untouched field keeps even an odd length byte.
  for (const TextField& field : kTextFields)
    if (GetText(record.raw, field) != record.*field.member) PutText(bytes, field, record.*field.member);
  EncodeInts(bytes, kInt16Fields, record);
  EncodeInts(bytes, kInt32Fields, record);
  EncodeInts(bytes, kInt8Fields, record);
  return bytes;
}

bool HostRecordFieldByte(size_t offset) {
  auto within = [offset](size_t start, size_t size) { return offset >= start && offset < start + size; };
  for (const TextField& field : kTextFields)
    if (within(field.offset, field.capacity + 1)) return true;
  for (const auto& field : kInt16Fields)
    if (within(field.offset, 2)) return true;
  for (const auto& field : kInt32Fields)
    if (within(field.offset, 4)) return true;
  for (const auto& field : kInt8Fields)
    if (within(field.offset, 1)) return true;
  return false;
}

std::string LordDirFrom(const std::string& drop_dir, const std::string& current_dir) {
  std::string dir = Blank(drop_dir) ? current_dir : drop_dir;
  if (!dir.empty() && dir[0] != '/' && !current_dir.empty() && !Blank(drop_dir))
    dir = JoinPath(current_dir, dir);
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\' && dir.back() != ':') dir += '/';
  return dir;
}

void LoadHostRecord(HostState& host, Clock& clock) {
  std::string data;
  {
    HeldLock lock = LockFile(host.PlayerFile, clock);
    data = ReadRecord(host.PlayerFile, host.PlayerRecordNumber, kHostRecordSize);
  }
  host.record = DecodeHostRecord(ToBytes(data));
  host.HostRecordLoaded = true;
}

void SaveHostRecord(HostState& host, Clock& clock) {
  if (!host.HostRecordLoaded) return;
  host.record.OnNow = 1;
  HostRecordBytes bytes = EncodeHostRecord(host.record);
  {
    HeldLock lock = LockFile(host.PlayerFile, clock);
    // Never grow the file: a player file that has gone or shrunk (a game
    // reset) must not get our record written into a hole.
    std::optional<int64_t> size = FileSize(host.PlayerFile);
    int64_t end = (host.PlayerRecordNumber + 1) * static_cast<int64_t>(kHostRecordSize);
    std::string what = "write record " + std::to_string(host.PlayerRecordNumber) + " of";
    if (!size) throw FatalIoError(what, host.PlayerFile, "the file has gone");
    if (*size < end) throw FatalIoError(what, host.PlayerFile, "the file no longer holds it");
    WriteRecord(lock, host.PlayerFile, host.PlayerRecordNumber,
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  host.record.raw = bytes;
}

void MarkOnlineAndSave(HostState& host, Clock& clock) {
  if (!host.HostRecordLoaded) LoadHostRecord(host, clock);
  host.record.OnNow = 1;
  SaveHostRecord(host, clock);
}

void FindSpouse(HostState& host, Clock& clock) {
  host.SpouseName = kBlank;
  const HostPlayerRecord& player = host.record;
  if (player.MarriedTo >= 0) {
    HeldLock lock = LockFile(host.PlayerFile, clock);
    // A spouse number past the end is the host's inconsistency: not married.
    if (player.MarriedTo >= PlayerRecordsIn(host.PlayerFile)) return;
    host.spouse = DecodeHostRecord(ToBytes(ReadRecord(host.PlayerFile, player.MarriedTo, kHostRecordSize)));
    host.SpouseName = host.spouse.Name;
    return;
  }
  const char* file_name = nullptr;
  const char* candidate = nullptr;
  if (player.Sex == 0) {
    file_name = "MARRAGE.DAT";
    candidate = "Violet";
  } else if (player.Sex == kFemale) {
    file_name = "MARBARD.DAT";
    candidate = kBardName;
  } else {
    return;
  }
  std::string path = ResolveDosName(host.LordDir + file_name);
  if (!FileThere(path)) return;
  std::optional<std::vector<std::string>> lines;
  {
    HeldLock lock = LockFile(path, clock);
    lines = ReadLeadingLines(path, 1, Links::kFollow);
  }
  if (!lines || lines->empty()) return;
  std::optional<int64_t> married = FirstNumberOf(lines->front());
  if (married && *married == host.PlayerRecordNumber) host.SpouseName = candidate;
}

std::string HandOffText(const HostState& host, int minutes_left) {
  const auto& kept = host.lines;
  const std::string lines[kHandOffLines] = {
      std::to_string(host.PlayerRecordNumber),
      kept[1],
      std::string("RIP ") + (host.Rip ? "YES" : "NO"),
      std::string("FAIRY ") + (host.Fairy ? "YES" : "NO"),
      std::to_string(minutes_left),
      kept[5],
      kept[6],
      kept[7],
      kept[8],
      kept[9],
      kept[10],
      kept[11],
      kept[12],
      host.CleanMode ? "CLEAN MODE ON" : "CLEAN MODE OFF"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace kw
