// DoorStart: the command line and the status settings file; then, after the
// module has read its hand-off, the local logon or the drop file, the
// defaults, and the connection.
#include "door/start.h"

#include <algorithm>
#include <limits>

#include "console/text.h"
#include "door/door.h"
#include "door/dropfiles.h"
#include "door/status_line.h"
#include "platform/end_steps.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "ui/framed_box.h"
#include "ui/line_editor.h"

namespace kw {

namespace {

namespace cap = door_capacity;

constexpr std::string_view kDoorLayerName = "Kelwick Door Services";
constexpr std::string_view kDoorLayerMaker = "by the Kelwick's House developers, version 4.30";

// The switches as /? lists them ("/" + letter + " " + dos_help), and, for
// the programs' --help and manual page, what each takes and does on Linux.
constexpr DoorSwitch kDoorSwitches[] = {
    {'H', "Handle/Socket (Windows) or Comm Port (DOS)", "<fd>",
     "the caller's socket, an open file descriptor (telnet rules)"},
    {'T', "Telnet", "", "accepted; a socket gets the telnet rules anyway"},
    {'L', "Local Login", "", "a local visit on this terminal, no caller; asks the name"},
    {'N', "Node", "<node>", "the node number (the game's hand-off file is INFO.<node>)"},
    {'C', "Configuration File", "<file>", "the node configuration file (default node.cfg)"},
    {'S', "Security Level", "<level>", "the caller's security level, for the status line"},
    {'G', "Game Module (IGM)", "<dir>", "the game's directory: the game started the module"},
    {'B', "Debug Level", "<n>", "a debug level; accepted, changes nothing"},
    {'M', "Maintenance Mode", "", "a local run with no caller, as /L, without the name question"},
    {'Z', "Minutes Left (Time limit for door)", "<minutes>",
     "the caller's minutes, in place of the drop file's"},
    {'E', "Character Set (437, UTF8 or AUTO)", "<set>",
     "the caller's character set: 437, UTF8 or AUTO (the default)"},
    {'?', "Help", "", "the switches in the door's own words; ends with 0"},
};

constexpr int kLightGrey = 7, kRed = 4, kLightRed = 12, kWhite = 15;
constexpr uint16_t kMostStartMinutes = 180;
constexpr uint16_t kLocalLogonMinutes = 180;
constexpr int16_t kLocalLogonSecurity = 999;
// A /G value this short (a bare drive like "C:\") names no directory.
constexpr size_t kShortestGameDir = 4;
// Long enough to read the two lines before the visit draws over them.
constexpr int kUnusedLineNoticeMs = 2000;

int16_t ClampToInt16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// Relative names from files and switches resolve against the run's directory.
std::string InDirectory(const std::string& directory, const std::string& name) {
  return ResolveDosName(PathIn(directory, name));
}

// The contents, or nullopt when the file cannot be opened; a read failing
// half-way counts as unopenable for files that never stop the start.
std::optional<std::string> ReadQuietly(const std::string& path) {
  try {
    return ReadWholeFile(path, Links::kFollow);
  } catch (const FatalIoError&) {
    return std::nullopt;
  }
}

// The text less the blanks and tabs around it.
std::string WithoutBlanksAround(std::string text) {
  text.erase(text.find_last_not_of(" \t") + 1);
  text.erase(0, text.find_first_not_of(" \t"));
  return text;
}

// Colour number from a settings line; anything unreadable or out of range is 0.
uint8_t ColourFrom(const std::vector<TextLine>& lines, size_t number, int highest) {
  if (number > lines.size() || !lines[number - 1].readable) return 0;
  int32_t value = StrictNum(WithoutBlanksAround(lines[number - 1].text));
  return value >= 0 && value <= highest ? static_cast<uint8_t>(value) : 0;
}

// An ANSI picture: a framed title naming the door layer.
std::string BuiltInLogonScreen() {
  constexpr size_t kInside = 50;
  auto framed = [&](std::string_view colour, std::string_view text) {
    std::string line = "\x1b[0;1;34m\xB3" + std::string(colour);
    size_t left = (kInside - text.size()) / 2;
    line += std::string(left, ' ') + std::string(text) + std::string(kInside - left - text.size(), ' ');
    return line + "\x1b[0;1;34m\xB3\r\n";
  };
  const FrameLines frame = FrameOf(kInside);
  std::string picture = "\x1b[0;1;34m" + frame.top + "\r\n";
  picture += framed("\x1b[0;1;37m", kDoorLayerName);
  picture += framed("\x1b[0;36m", "the door layer of Kelwick's House");
  picture += framed("\x1b[0;36m", "Local logon");
  picture += "\x1b[0;1;34m" + frame.bottom + "\r\n\x1b[0m";
  return picture;
}

}  // namespace

std::span<const DoorSwitch> DoorSwitches() { return kDoorSwitches; }

CommandLineOutcome ReadCommandLine(const std::vector<std::string>& args, DoorInfo& info) {
  if (args.empty()) {
    info.LocalMode = true;
    return CommandLineOutcome::kRead;
  }
  for (const std::string& arg : args) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
    std::string_view value = std::string_view(arg).substr(2);
    switch (UpperAscii(arg[1])) {
      case 'H': {
        // Not a number reads as 0; only a positive value names a socket.
        int32_t handle = StrictNum(value);
        info.SocketHandle = handle > 0 ? handle : -1;
        break;
      }
      case 'T': break;
      case 'P': info.ConnectBackPort = StrictNum(value); break;
      case 'L': info.LocalMode = true; break;
      case 'N': info.Node = ClampToInt16(StrictNum(value)); break;
      case 'C': info.ConfigFileName = Cut(value, cap::kConfigFileName); break;
      case 'S': info.SecurityLevel = ClampToInt16(StrictNum(value)); break;
      case 'G':
        info.IgmMode = true;
        if (value.size() >= kShortestGameDir) info.DropDir = Cut(value, cap::kDropDir);
        break;
      case 'B': info.DebugLevel = StrictNum(value); break;
      case 'M':
        info.LocalMode = true;
        info.MaintenanceMode = true;
        break;
      case 'Z': info.MinutesOverride = ClampToInt16(StrictNum(value)); break;
      case 'E':
        if (auto choice = ReadCharacterSetChoice(value)) info.CallerCharacterSet = *choice;
        break;
      case '?': return CommandLineOutcome::kHelpAsked;
      default: break;
    }
  }
  return CommandLineOutcome::kRead;
}

std::optional<CharacterSetChoice> ReadCharacterSetChoice(std::string_view text) {
  const std::string word = WithoutBlanksAround(UpperAscii(text));
  if (word == "437" || word == "CP437") return CharacterSetChoice::kCp437;
  if (word == "UTF8" || word == "UTF-8") return CharacterSetChoice::kUtf8;
  if (word.empty() || word == "AUTO") return CharacterSetChoice::kAutomatic;
  return std::nullopt;
}

void ReadStatusSettings(const std::optional<std::string>& contents, StatusSettingsFile file,
                        DoorInfo& info) {
  info.StatusStyle = 0;
  if (!contents) {
    info.StatusFore = 15;
    info.StatusBack = file == StatusSettingsFile::kIgm ? 4 : 1;
    return;
  }
  struct Layout {
    std::string_view keyword;
    StatusLayout layout;
  };
  constexpr Layout kLayouts[] = {{"ANGEL1", StatusLayout::kOneRow},
                                 {"ISA", StatusLayout::kTopAndBottom},
                                 {"TRI", StatusLayout::kBottomTwoRows},
                                 {"RA", StatusLayout::kTopTwoRows}};
  std::vector<TextLine> lines = TextLines(*contents);
  if (!lines.empty() && lines[0].readable) {
    std::string keyword = UpperAscii(lines[0].text.substr(0, 11));
    keyword.erase(keyword.find_last_not_of(" \t") + 1);
    for (const Layout& layout : kLayouts)
      if (keyword == layout.keyword) info.StatusStyle = static_cast<uint8_t>(layout.layout);
  }
  // Unreadable values count as 0; the defaults then replace them.
  info.StatusFore = ColourFrom(lines, 2, 15);
  info.StatusBack = ColourFrom(lines, 3, 7);
}

CallerLine CallerLineOf(const DoorInfo& info) {
  if (info.LocalMode) return {CallerArrival::kNone};
  // The port is the board's word for this run, so it wins over a drop file's
  // socket.
  if (info.ConnectBackPort)
    return {.arrival = CallerArrival::kConnectBack, .port = *info.ConnectBackPort};
  if (info.SocketHandle >= 0) return {CallerArrival::kSocket, info.SocketHandle};
  return {CallerArrival::kStandardIo};
}

void ApplyDefaults(DoorInfo& info) {
  if (info.StatusFore == 0) info.StatusFore = 15;
  if (info.StatusBack == 0) info.StatusBack = 1;

  info.InactivityLimit = 4;
  info.ProgramName = " ";

  if (IsBlankText(info.DoorSysopName)) info.DoorSysopName = "SysOp";
  if (IsBlankText(info.DoorBbsName)) info.DoorBbsName = "BBS";

  if (info.StartMinutes > kMostStartMinutes) info.StartMinutes = kMostStartMinutes;
  // Only a positive override: an unreadable /Z (-1) must not turn into 65535
  // minutes.
  if (info.MinutesOverride > 0) info.StartMinutes = static_cast<uint16_t>(info.MinutesOverride);

  if (IsBlankText(info.Location)) info.Location = "Unknown Location";
  if (IsBlankText(info.Email)) info.Email = "No Email Address";
  if (IsBlankText(info.Alias)) info.Alias = "No Alias";
}

// --- The steps that talk to the sysop and the file system ---

namespace {

// How a run that never began ends: the help screen asked for, or a start-up
// error reported (exit code 2, so a board's script sees that the door
// failed).
enum class Refusal { kHelpShown, kStartUpError };

// Ends the run before any visit, the message left on the screen.
[[noreturn]] void RefuseToStart(Door& door, Refusal refusal) {
  door.FlushOutput();
  door.RefuseStart();
  throw ProgramEnd{refusal == Refusal::kStartUpError ? 2 : 0};
}

[[noreturn]] void ShowHelpScreen(Door& door) {
  LocalScreen& screen = door.screen();
  screen.SetForeground(kLightRed);
  door.LocalMessage(kDoorLayerName);
  screen.SetForeground(kRed);
  door.LocalMessage(kDoorLayerMaker);
  screen.SetForeground(kWhite);
  for (const DoorSwitch& entry : kDoorSwitches)
    door.LocalMessage("/" + std::string(1, entry.letter) + " " + std::string(entry.dos_help));
  screen.SetForeground(kLightGrey);
  RefuseToStart(door, Refusal::kHelpShown);
}

// Start-up errors ring twice, so a sysop at the console hears them.
std::string Alarmed(std::string_view message) { return "\a\a" + std::string(message); }

[[noreturn]] void StartFailure(Door& door, std::string_view message) {
  door.LocalMessage(Alarmed(message));
  RefuseToStart(door, Refusal::kStartUpError);
}

bool LocalKeyboardPresent(const Services& services) {
  return services.terminal && services.terminal->InputFd() >= 0;
}

// A line of up to `longest` characters from the local keyboard, echoed.
std::string ReadLocalLine(Door& door, size_t longest) {
  std::string answer = EditLine(
      longest, [&door] { return door.WaitLocalKey(); },
      [&door](std::string_view echo) { door.DoorWrite(echo); });
  door.DoorNewLine();
  return answer;
}

void LocalLogon(Door& door) {
  DoorInfo& info = door.info();
  Services& services = door.services();
  std::string logon_file = InDirectory(services.current_dir, "local.ans");
  if (FileThere(logon_file))
    door.DoorShowFile(logon_file);
  else
    door.DoorWrite(BuiltInLogonScreen());
  door.DoorNewLine();

  if (info.MaintenanceMode) {
    info.CallerName = "Maintenance";
  } else {
    door.DoorColor(kWhite, 0);
    door.DoorWriteLn("\xFE Local Logon");
    std::string name;
    while (name.empty()) {
      // Nobody at a keyboard can answer: the sysop's own run, under the
      // name the defaults give the sysop.
      if (!LocalKeyboardPresent(services)) {
        name = "SysOp";
        break;
      }
      door.DoorWrite("\xFE Please enter your name: ");
      name = ReadLocalLine(door, cap::kCallerName);
    }
    info.CallerName = name;
  }
  if (info.SecurityLevel == 0) info.SecurityLevel = kLocalLogonSecurity;
  if (info.StartMinutes == 0) info.StartMinutes = kLocalLogonMinutes;
}

void ReadNodeConfigAndDropFile(Door& door) {
  DoorInfo& info = door.info();
  const std::string& current_dir = door.services().current_dir;
  std::string config_name = info.ConfigFileName;

  std::optional<std::string> config = ReadQuietly(InDirectory(current_dir, config_name));
  if (!config) StartFailure(door, "\xFE ERROR: Unable to open file '" + config_name + "'!");
  if (ParseNodeConfig(*config, info) == ReadResult::kReadError) {
    door.LocalMessage(Alarmed("\xFE Error in configuration file '" + config_name + "'!"));
    door.WaitLocalKey();
  }

  const DropFileType* type = FindDropFileType(info.BbsType);
  if (!type)
    StartFailure(door, "\xFE Error in configuration--invalid BBS type '" + info.BbsType + "'!");

  std::string drop_dir = IsBlankText(info.DropDir) ? std::string() : info.DropDir;
  std::string shown_name = drop_dir + UpperFileName(*type);
  std::string path = InDirectory(current_dir, drop_dir + std::string(type->file_name));
  if (!FileThere(path)) StartFailure(door, "\xFE ERROR: " + shown_name + " not found!");
  std::optional<std::string> drop_file;
  try {
    drop_file = ReadWholeFile(path, Links::kFollow);
  } catch (const FatalIoError&) {
    StartFailure(door, "\xFE ERROR: Could not read from file: " + shown_name);
  }
  if (!drop_file) StartFailure(door, "\xFE ERROR opening file:  " + shown_name + "!");
  if (ParseDropFile(type->kind, *drop_file, info) == ReadResult::kReadError)
    StartFailure(door, "\xFE ERROR: Could not read from file: " + shown_name);
  // Linux boards write DOOR32.SYS comm type 0 for a caller on standard input
  // and output too. A sysop at the node sits at a terminal; without one,
  // nobody but a caller can be there.
  const LocalTerminal* terminal = door.services().terminal;
  if (info.ComPort == 0 && type->kind == DropFileKind::kDoor32Sys &&
      !(terminal && terminal->Attached()))
    info.ComPort = 1;
  if (info.ComPort == 0) info.LocalMode = true;
}

// A caller's line the board named (/H, a DOOR32.SYS socket, /P) while the
// hand-off file, the drop file or a switch makes this a local visit: the
// visit runs on the local screen as asked, and the sysop is told why the
// caller on that line sees nothing.
void ReportUnusedCallerLine(Door& door) {
  const DoorInfo& info = door.info();
  if (!info.LocalMode) return;
  std::string line;
  if (info.ConnectBackPort)
    line = "the board's port /P" + std::to_string(*info.ConnectBackPort);
  else if (info.SocketHandle >= 0)
    line = "the caller's socket /H" + std::to_string(info.SocketHandle);
  else
    return;
  // Each line within the screen's 80 columns.
  const std::string why =
      info.IgmMode ? "INFO." + std::to_string(info.Node) + " names a local visit (port 0)"
                   : "a local visit (/L, /M or port 0)";
  door.LocalMessage("\xFE Not using " + line + ": " + why + ".");
  door.LocalMessage("  The visit runs on this screen, not on that line.");
  door.DoorPause(kUnusedLineNoticeMs);
}

// The caller's connection, or a start-up error (exit code 2) when the
// board's port cannot be reached: nobody waits on any other line. A message
// that was to go to the caller on it is shown locally first.
void OpenCallerConnection(Door& door, std::string_view message_for_caller = {}) {
  try {
    door.OpenConnection();
  } catch (const CallerLinkError& error) {
    if (!message_for_caller.empty()) door.LocalMessage(message_for_caller);
    StartFailure(door, "\xFE ERROR: " + std::string(error.what()));
  }
}

uint64_t ClockSeed(Clock& clock) {
  CalendarTime now = clock.Now();
  uint64_t seed = static_cast<uint64_t>(now.year) * 10000 + now.month * 100 + now.day;
  seed = seed * 100000000 + static_cast<uint64_t>(now.hour) * 1000000 + now.minute * 10000 +
         now.second * 100 + now.hundredths;
  return seed ^ (static_cast<uint64_t>(clock.MonotonicMs()) << 20);
}

}  // namespace

void Door::DoorStartBegin() {
  info_ = DoorInfo{};
  info_.ConfigFileName = "node.cfg";

  screen_.ClearWindow();
  CalendarTime now = services_.clock->Now();
  info_.StartTime = {now.hour, now.minute, now.second};
  status_line_.Restart();
  key_reader_.NoteFrom(KeyReader::Source::kNone);
  info_.MinMinutes = 1;

  if (ReadCommandLine(services_.args, info_) == CommandLineOutcome::kHelpAsked) ShowHelpScreen(*this);

  StatusSettingsFile settings = info_.IgmMode ? StatusSettingsFile::kIgm : StatusSettingsFile::kSysop;
  std::string settings_name = info_.IgmMode ? "igm.dat" : "sysop.dat";
  ReadStatusSettings(ReadQuietly(InDirectory(services_.current_dir, settings_name)), settings, info_);

  if (info_.IgmMode) info_.BbsType = Cut("info." + std::to_string(info_.Node), cap::kBbsType);
}

void Door::ShowBeforeStart(std::string_view message) {
  // The door opens the caller's connection only at the end of its start: a
  // caller on standard input and output (no terminal there to show the local
  // screen) or on a socket would stare at a blank screen. Opened now, it
  // carries the message to the caller too.
  LocalTerminal* terminal = services_.terminal;
  const CallerArrival arrival = CallerLineOf(info_).arrival;
  const bool terminal_shows_caller =
      terminal && terminal->Attached() && arrival == CallerArrival::kStandardIo;
  if (arrival != CallerArrival::kNone && !terminal_shows_caller)
    OpenCallerConnection(*this, message);
  DoorColor(kWhite, 0);
  DoorWriteLn(message);
  // When standard output belongs to the caller, the board's log (standard
  // error) is where the sysop can see it.
  if (terminal) terminal->ReportToSysop(message);
}

void Door::DoorStartFinish() {
  // In IGM mode the module has read its hand-off file in place of these.
  if (!info_.IgmMode) {
    if (info_.LocalMode)
      LocalLogon(*this);
    else
      ReadNodeConfigAndDropFile(*this);
  }

  // A caller on standard input and output owns the terminal from here on:
  // nothing more may be drawn there.
  const CallerLine line = CallerLineOf(info_);
  if (line.arrival == CallerArrival::kStandardIo && services_.terminal) services_.terminal->Detach();

  ApplyDefaults(info_);
  output_.Reset();
  ReportUnusedCallerLine(*this);
  if (info_.StartMinutes == 0) {
    // The run goes on; the first status line refresh ends it as timed out.
    LocalMessage("This program was started with 0 time left! Press any key to exit");
    WaitLocalKey();
  }

  StatusLine();
  if (services_.random) services_.random->Seed(ClockSeed(*services_.clock));

  if (line.arrival != CallerArrival::kNone) {
    OpenCallerConnection(*this);
    ChooseCharacterSet();
  }
}

}  // namespace kw
