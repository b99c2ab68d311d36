// Node configuration file and BBS drop files: each text layout is a table of
// (line, field) walked by one loop; PCBOARD.SYS is read by byte offsets.
#include "door/dropfiles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "console/text.h"
#include "door/start.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace kw {

namespace {

namespace cap = door_capacity;

// Texts in memory hold at most 255 characters.
constexpr size_t kMaxLineLength = 255;
constexpr char kDosEndOfText = '\x1a';

constexpr std::array<DropFileType, 8> kDropFileTypes{{
    {"DOORSYS", DropFileKind::kDoorSys, "door.sys"},
    {"DOOR32", DropFileKind::kDoor32Sys, "door32.sys"},
    {"DORINFO", DropFileKind::kDorInfo, "dorinfo1.def"},
    {"WWIV", DropFileKind::kChainTxt, "chain.txt"},
    {"TRIBBS", DropFileKind::kTriBbsSys, "tribbs.sys"},
    {"SPITFIRE", DropFileKind::kSfDoorsDat, "sfdoors.dat"},
    {"PCBOARD12", DropFileKind::kPcBoard12, "pcboard.sys"},
    {"PCBOARD14", DropFileKind::kPcBoard14, "pcboard.sys"},
}};

int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// Control bytes from a drop file would act on the terminals that show the
// name, so they are dropped; surrounding blanks are padding.
std::string CleanText(std::string_view raw, size_t capacity) {
  std::string text;
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) text.push_back(c);
  }
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

void FillIfBlank(std::string& field, std::string_view value, size_t capacity) {
  std::string text = CleanText(value, capacity);
  if (IsBlankText(field) && !text.empty()) field = text;
}

void SetText(std::string& field, std::string_view value, size_t capacity) {
  std::string text = CleanText(value, capacity);
  if (!text.empty()) field = text;
}

// "COM1:", "COM1", "1" all give 1; "COM0:" and anything unreadable give 0.
int16_t ComPortFrom(std::string_view text) {
  std::string upper = UpperAscii(CleanText(text, kMaxLineLength));
  std::string_view rest = upper;
  if (rest.starts_with("COM")) rest.remove_prefix(3);
  return ClampToInt16(std::max(0, TextNum(rest)));
}

int32_t NumberFrom(std::string_view text) { return TextNum(CleanText(text, kMaxLineLength)); }

void SetMinutesLeft(DoorInfo& info, int64_t minutes) {
  minutes = std::clamp<int64_t>(minutes, 0, std::numeric_limits<int16_t>::max());
  info.StartMinutes = static_cast<uint16_t>(minutes);
  info.GrantedMinutes = static_cast<int16_t>(minutes);
}

// What a line of a text drop file fills.
enum class Field {
  kComPort,        // "COMn:" or a number
  kCallerBaud,     // leading number ("38400 BAUD,N,8,1" too)
  kPortBaud,       // the port's locked or DTE rate, when the node configuration gave none
  kNode,
  kCallerName,
  kFirstName,
  kLastName,
  kAlias,
  kLocation,
  kSecurityLevel,
  kMinutesLeft,
  kSecondsLeft,
  kBbsName,
  kSysopName,
  kSysopFirstName,
  kSysopLastName,
  kDoor32CommType,  // 0 local, 1 serial, 2 telnet socket
  kDoor32Handle,
  kChainBaud,       // "KB" means a local logon
  kChainRemote,     // 0 means a local logon
};

struct LineField {
  int line;  // from 1
  Field field;
};

constexpr LineField kDoorSysLines[] = {
    {1, Field::kComPort},       {2, Field::kCallerBaud},    {4, Field::kNode},
    {5, Field::kPortBaud},      {10, Field::kCallerName},   {11, Field::kLocation},
    {15, Field::kSecurityLevel}, {19, Field::kMinutesLeft}, {35, Field::kSysopName},
    {36, Field::kAlias},
};
constexpr LineField kDoor32SysLines[] = {
    {1, Field::kDoor32CommType}, {2, Field::kDoor32Handle}, {3, Field::kCallerBaud},
    {4, Field::kBbsName},        {6, Field::kCallerName},   {7, Field::kAlias},
    {8, Field::kSecurityLevel},  {9, Field::kMinutesLeft},  {11, Field::kNode},
};
constexpr LineField kDorInfoLines[] = {
    {1, Field::kBbsName},        {2, Field::kSysopFirstName}, {3, Field::kSysopLastName},
    {4, Field::kComPort},        {5, Field::kCallerBaud},     {7, Field::kFirstName},
    {8, Field::kLastName},       {9, Field::kLocation},       {11, Field::kSecurityLevel},
    {12, Field::kMinutesLeft},
};
constexpr LineField kChainTxtLines[] = {
    {2, Field::kAlias},         {3, Field::kCallerName},   {11, Field::kSecurityLevel},
    {15, Field::kChainRemote},  {16, Field::kSecondsLeft}, {20, Field::kChainBaud},
    {21, Field::kComPort},      {22, Field::kBbsName},     {23, Field::kSysopName},
};
constexpr LineField kTriBbsSysLines[] = {
    {2, Field::kCallerName},  {4, Field::kSecurityLevel}, {7, Field::kMinutesLeft},
    {9, Field::kLocation},    {11, Field::kNode},         {12, Field::kComPort},
    {13, Field::kCallerBaud}, {14, Field::kPortBaud},     {17, Field::kBbsName},
    {18, Field::kSysopName},  {19, Field::kAlias},
};
constexpr LineField kSfDoorsDatLines[] = {
    {2, Field::kCallerName},     {4, Field::kFirstName},   {5, Field::kCallerBaud},
    {6, Field::kComPort},        {7, Field::kMinutesLeft}, {11, Field::kSecurityLevel},
    {24, Field::kNode},          {32, Field::kLocation},
};

struct TextLayout {
  DropFileKind kind;
  const LineField* begin;
  const LineField* end;
};
constexpr TextLayout kTextLayouts[] = {
    {DropFileKind::kDoorSys, std::begin(kDoorSysLines), std::end(kDoorSysLines)},
    {DropFileKind::kDoor32Sys, std::begin(kDoor32SysLines), std::end(kDoor32SysLines)},
    {DropFileKind::kDorInfo, std::begin(kDorInfoLines), std::end(kDorInfoLines)},
    {DropFileKind::kChainTxt, std::begin(kChainTxtLines), std::end(kChainTxtLines)},
    {DropFileKind::kTriBbsSys, std::begin(kTriBbsSysLines), std::end(kTriBbsSysLines)},
    {DropFileKind::kSfDoorsDat, std::begin(kSfDoorsDatLines), std::end(kSfDoorsDatLines)},
};

// What the lines said beyond plain fields, resolved once all are read.
struct Pending {
  std::string sysop_first, sysop_last;
  int door32_comm_type = -1;
  int32_t door32_handle = 0;
  bool local_logon = false;
  int32_t port_baud = 0;
};

void ApplyField(Field field, std::string_view value, DoorInfo& info, Pending& pending) {
  switch (field) {
    case Field::kComPort: info.ComPort = ComPortFrom(value); break;
    case Field::kCallerBaud: info.CallerBaud = std::max(0, NumberFrom(value)); break;
    case Field::kPortBaud: pending.port_baud = std::max(0, NumberFrom(value)); break;
    case Field::kNode: info.Node = ClampToInt16(NumberFrom(value)); break;
    case Field::kCallerName: SetText(info.CallerName, value, cap::kCallerName); break;
    case Field::kFirstName: SetText(info.FirstName, value, cap::kFirstName); break;
    case Field::kLastName: SetText(info.LastName, value, cap::kLastName); break;
    case Field::kAlias: SetText(info.Alias, value, cap::kAlias); break;
    case Field::kLocation: SetText(info.Location, value, cap::kLocation); break;
    case Field::kSecurityLevel: info.SecurityLevel = ClampToInt16(NumberFrom(value)); break;
    case Field::kMinutesLeft: SetMinutesLeft(info, NumberFrom(value)); break;
    case Field::kSecondsLeft: SetMinutesLeft(info, NumberFrom(value) / 60); break;
    case Field::kBbsName: FillIfBlank(info.DoorBbsName, value, cap::kDoorBbsName); break;
    case Field::kSysopName: FillIfBlank(info.DoorSysopName, value, cap::kDoorSysopName); break;
    case Field::kSysopFirstName: pending.sysop_first = CleanText(value, cap::kDoorSysopName); break;
    case Field::kSysopLastName: pending.sysop_last = CleanText(value, cap::kDoorSysopName); break;
    case Field::kDoor32CommType: pending.door32_comm_type = NumberFrom(value); break;
    case Field::kDoor32Handle: pending.door32_handle = NumberFrom(value); break;
    case Field::kChainBaud:
      if (UpperAscii(CleanText(value, kMaxLineLength)) == "KB") pending.local_logon = true;
      else info.CallerBaud = std::max(0, NumberFrom(value));
      break;
    case Field::kChainRemote:
      if (CleanText(value, kMaxLineLength) == "0") pending.local_logon = true;
      break;
  }
}

// Names come either whole or in two parts; fill the form that is missing.
void CompleteNames(DoorInfo& info) {
  if (IsBlankText(info.CallerName) && !IsBlankText(info.FirstName)) {
    std::string whole = info.FirstName;
    if (!IsBlankText(info.LastName)) whole += " " + info.LastName;
    info.CallerName = CleanText(whole, cap::kCallerName);
  }
  if (IsBlankText(info.CallerName)) return;
  std::string_view whole = info.CallerName;
  size_t space = whole.find(' ');
  if (IsBlankText(info.FirstName)) info.FirstName = CleanText(whole.substr(0, space), cap::kFirstName);
  if (space != std::string_view::npos && IsBlankText(info.LastName)) {
    std::string last = CleanText(whole.substr(space + 1), cap::kLastName);
    if (!last.empty()) info.LastName = last;
  }
}

void ResolvePending(const Pending& pending, DoorInfo& info) {
  std::string sysop = pending.sysop_first;
  if (!pending.sysop_last.empty()) sysop += (sysop.empty() ? "" : " ") + pending.sysop_last;
  FillIfBlank(info.DoorSysopName, sysop, cap::kDoorSysopName);

  switch (pending.door32_comm_type) {
    case -1: break;  // not a DOOR32.SYS
    case 1:  // serial: line 2 is the port
      info.ComPort = ClampToInt16(std::max(1, pending.door32_handle));
      break;
    case 2:  // telnet: line 2 is an open socket descriptor, unless /H named one
      info.ComPort = 1;
      if (info.SocketHandle < 0 && pending.door32_handle > 0) info.SocketHandle = pending.door32_handle;
      break;
    default: info.ComPort = 0; break;  // 0 (and anything unknown): local
  }
  if (pending.local_logon) info.ComPort = 0;
  if (info.PortBaud == 0) info.PortBaud = pending.port_baud > 0 ? pending.port_baud : info.CallerBaud;
  CompleteNames(info);
}

ReadResult ParseTextDropFile(DropFileKind kind, std::string_view bytes, DoorInfo& info) {
  std::vector<TextLine> lines = TextLines(bytes);
  if (lines.empty()) return ReadResult::kReadError;  // nothing a board wrote
  for (const TextLine& line : lines)
    if (!line.readable) return ReadResult::kReadError;
  const TextLayout* layout = nullptr;
  for (const TextLayout& candidate : kTextLayouts)
    if (candidate.kind == kind) layout = &candidate;
  Pending pending;
  for (const LineField* entry = layout->begin; entry != layout->end; ++entry) {
    // Smaller boards leave out trailing lines: a missing line is empty.
    std::string_view value;
    if (static_cast<size_t>(entry->line) <= lines.size()) value = lines[entry->line - 1].text;
    ApplyField(entry->field, value, info, pending);
  }
  ResolvePending(pending, info);
  return ReadResult::kRead;
}

// --- PCBOARD.SYS: binary, little-endian, blank-padded strings ---

constexpr size_t kPcBoardOlderSize = 128;
constexpr size_t kPcBoardNewerSize = 129;  // adds the ANSI flag at offset 128

std::string_view Bytes(std::string_view file, size_t offset, size_t length) {
  return file.substr(offset, length);
}
uint16_t Word(std::string_view file, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(file[offset]) |
                               static_cast<uint8_t>(file[offset + 1]) << 8);
}

ReadResult ParsePcBoard(DropFileKind kind, std::string_view file, DoorInfo& info) {
  size_t size = kind == DropFileKind::kPcBoard12 ? kPcBoardOlderSize : kPcBoardNewerSize;
  if (file.size() < size) return ReadResult::kReadError;
  int32_t dte_speed = std::max(0, NumberFrom(Bytes(file, 13, 5)));
  std::string connect = UpperAscii(CleanText(Bytes(file, 18, 5), 5));
  // Offset 40 holds the password: deliberately never read.
  SetText(info.FirstName, Bytes(file, 25, 15), cap::kFirstName);
  SetText(info.CallerName, Bytes(file, 84, 25), cap::kCallerName);
  SetMinutesLeft(info, static_cast<int16_t>(Word(file, 109)));
  info.Node = static_cast<uint8_t>(file[111]);
  char port = file[125];
  info.ComPort = port >= '0' && port <= '9' ? static_cast<int16_t>(port - '0') : 0;
  if (connect == "LOCAL") info.ComPort = 0;
  else info.CallerBaud = std::max(0, TextNum(connect));
  if (info.PortBaud == 0) info.PortBaud = dte_speed > 0 ? dte_speed : info.CallerBaud;
  CompleteNames(info);
  return ReadResult::kRead;
}

}  // namespace

const DropFileType* FindDropFileType(std::string_view bbs_type) {
  for (const DropFileType& type : kDropFileTypes)
    if (type.bbs_type == bbs_type) return &type;
  return nullptr;
}

std::string UpperFileName(const DropFileType& type) { return UpperAscii(type.file_name); }

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::vector<TextLine> TextLines(std::string_view bytes) {
  if (size_t end = bytes.find(kDosEndOfText); end != std::string_view::npos)
    bytes = bytes.substr(0, end);
  std::vector<TextLine> lines;
  // Split uncut, so a NUL past the 255th character still marks the line.
  for (std::string& text : SplitLines(bytes, std::string::npos)) {
    bool readable = text.find('\0') == std::string::npos;
    if (text.size() > kMaxLineLength) text.resize(kMaxLineLength);
    lines.push_back({std::move(text), readable});
  }
  return lines;
}

ReadResult ParseNodeConfig(std::string_view bytes, DoorInfo& info) {
  std::vector<TextLine> lines = TextLines(bytes);
  auto line = [&](size_t number) -> const TextLine* {
    static const TextLine kMissing;
    return number <= lines.size() ? &lines[number - 1] : &kMissing;
  };
  for (size_t number = 1; number <= 11; ++number) {
    const TextLine& current = *line(number);
    if (!current.readable) return ReadResult::kReadError;
    const std::string& text = current.text;
    switch (number) {
      case 1: {
        // Compared exactly later; only line-end blanks are trimmed.
        std::string type = text.substr(0, text.find_last_not_of(" \t") + 1);
        if (type.size() > cap::kBbsType) type.resize(cap::kBbsType);
        info.BbsType = type;
        break;
      }
      case 2: {
        // Paths are used as given; an empty one means the current directory.
        std::string directory = text.substr(0, cap::kDropDir - 1);
        if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
          directory += '/';
        info.DropDir = directory;
        break;
      }
      case 3: SetText(info.DoorBbsName, text, cap::kDoorBbsName); break;
      case 4: SetText(info.DoorSysopName, text, cap::kDoorSysopName); break;
      case 5:
        if (UpperAscii(CleanText(text, kMaxLineLength)) != "TELNET")
          info.PortBaud = std::max(0, NumberFrom(text));
        break;
      case 10: {
        // Read as a number: a line there that is not one is a read error.
        std::string value = CleanText(text, kMaxLineLength);
        if (!value.empty() && value != "-1" && StrictNum(value) == -1) return ReadResult::kReadError;
        break;
      }
      case 11:
        // The caller's character set, unless /E chose one; a line naming
        // none leaves automatic.
        if (auto choice = ReadCharacterSetChoice(text);
            choice && info.CallerCharacterSet == CharacterSetChoice::kAutomatic)
          info.CallerCharacterSet = *choice;
        break;
      default: break;  // 6: a directory, 7 to 9: unused
    }
  }
  return ReadResult::kRead;
}

ReadResult ParseDropFile(DropFileKind kind, std::string_view bytes, DoorInfo& info) {
  if (kind == DropFileKind::kPcBoard12 || kind == DropFileKind::kPcBoard14)
    return ParsePcBoard(kind, bytes, info);
  return ParseTextDropFile(kind, bytes, info);
}

}  // namespace kw
