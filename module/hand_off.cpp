#include "module/hand_off.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "console/text.h"
#include "door/door.h"
#include "host/bounded_change.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace kw {

namespace {

// Line 1 names the record to edit: digits only (blanks around allowed), at
// most 18 of them, so no reading can wrap round to another player's number.
std::optional<int64_t> RecordNumberFrom(const std::string& line) {
  size_t begin = line.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  size_t end = line.find_last_not_of(' ') + 1;
  if (end - begin > 18) return std::nullopt;
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
    value = value * 10 + (line[i] - '0');
  }
  return value;
}

// Line 5, the minutes left: a whole number, blanks around it allowed, read
// as the number it holds and held within the 16-bit field (more digits than
// fit are the most it takes, not none). Anything else reads as -1.
int64_t MinutesFrom(const std::string& line) {
  constexpr int64_t kMost = std::numeric_limits<int16_t>::max();
  size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string::npos) return -1;
  size_t end = line.find_last_not_of(" \t") + 1;
  bool negative = line[begin] == '-';
  if (line[begin] == '-' || line[begin] == '+') ++begin;
  if (begin == end) return -1;
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    value = std::min(value * 10 + (line[i] - '0'), kMost + 1);
  }
  return std::clamp<int64_t>(negative ? -value : value, -kMost - 1, kMost);
}

// A line quoted in a message: printable characters only, not too long.
std::string Quoted(const std::string& line) {
  std::string shown;
  for (char c : line.substr(0, 20)) shown += (c >= ' ' && c <= '~') ? c : '?';
  if (line.size() > 20) shown += "...";
  return "\"" + shown + "\"";
}

bool ContainsYes(const std::string& line) {
  return UpperAscii(line).find("YES") != std::string::npos;
}

}  // namespace

std::optional<std::string> ReadHandOffInto(HostState& host, DoorInfo& info, int node,
                                           Clock& clock) {
  host.HandOffFile = ResolveDosName(host.LordDir + "INFO." + std::to_string(node));
  host.PlayerFile = ResolveDosName(host.LordDir + "PLAYER.DAT");
  const std::string& file = host.HandOffFile;
  if (!FileThere(file)) return "Error1 opening " + file + " File, screaching to program halt!";
  std::optional<std::vector<std::string>> read;
  try {
    read = ReadLeadingLines(file, kHandOffLines, Links::kFollow);
  } catch (const FatalIoError&) {
    read.reset();
  }
  if (!read) return "Error2 opening " + file + " File, screaching to program halt!";
  std::vector<std::string> lines = std::move(*read);
  lines.resize(kHandOffLines);

  std::optional<int64_t> record_number = RecordNumberFrom(lines[0]);
  if (!record_number)
    return "Error3 reading " + file + ": line 1 " + Quoted(lines[0]) +
           " is no player record number, screaching to program halt!";
  int64_t records = PlayerRecordsIn(host.PlayerFile);
  if (*record_number >= records)
    return "Error4 reading " + file + ": line 1 names player record " +
           std::to_string(*record_number) + ", but " + host.PlayerFile + " holds " +
           std::to_string(records) + " records, screaching to program halt!";

  host.PlayerRecordNumber = *record_number;
  host.lines[1] = Cut(lines[1], 2);
  host.Rip = ContainsYes(lines[2]);
  host.Fairy = ContainsYes(lines[3]);
  int64_t minutes = MinutesFrom(lines[4]);
  info.GrantedMinutes = Saturated<int16_t>(minutes);
  info.StartMinutes = Saturated<uint16_t>(minutes);
  host.lines[5] = Cut(lines[5], 50);
  info.CallerName = Cut(host.lines[5], door_capacity::kCallerName);
  info.Alias = Cut(host.lines[5], door_capacity::kAlias);
  host.lines[6] = Cut(lines[6], door_capacity::kFirstName);
  host.lines[7] = Cut(lines[7], door_capacity::kLastName);
  info.FirstName = host.lines[6];
  info.LastName = host.lines[7];
  int32_t port = StrictNum(lines[8]);
  info.ComPort = Saturated<int16_t>(port);
  if (port == 0) info.LocalMode = true;
  info.CallerBaud = StrictNum(lines[9]);
  info.PortBaud = StrictNum(lines[10]);
  host.lines[8] = std::to_string(info.ComPort);
  host.lines[9] = std::to_string(info.CallerBaud);
  host.lines[10] = std::to_string(info.PortBaud);
  host.lines[11] = Cut(lines[11], 8);
  host.lines[12] = lines[12];
  host.CleanMode = UpperAscii(lines[13]) != "CLEAN MODE OFF";

  LoadHostRecord(host, clock);
  host.HandOffRead = true;
  return std::nullopt;
}

std::optional<std::string> ReadHandOff(HostState& host, DoorInfo& info,
                                       const std::string& current_dir, Clock& clock) {
  host.LordDir = LordDirFrom(info.DropDir, current_dir);
  return ReadHandOffInto(host, info, info.Node, clock);
}

void RewriteHandOff(HostState& host, DoorInfo& info, int minutes_left_now) {
  if (!host.HandOffRead) return;
  int minutes = info.GrantedMinutes - (int{info.StartMinutes} - minutes_left_now);
  // More minutes spent than granted (a /Z override) must not wrap round.
  info.StartMinutes = Saturated<uint16_t>(minutes);
  WriteFileAtomic(host.HandOffFile, HandOffText(host, minutes));
}

void HostEndStep(HostState& host, Door& door) {
  // A hand-off file that cannot be written must not cost the player's
  // record its last save: the error is reported after the save.
  std::exception_ptr hand_off_error;
  try {
    RewriteHandOff(host, door.info(), door.MinutesLeft());
  } catch (const FatalIoError&) {
    hand_off_error = std::current_exception();
  }
  door.DoorPause(2000);
  door.DoorPause(1200);
  SaveHostRecord(host, *door.services().clock);
  door.DoorClearScreen();
  door.screen().ClearWindow();
  if (hand_off_error) std::rethrow_exception(hand_off_error);
}

}  // namespace kw
