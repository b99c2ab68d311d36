// DoorInfo: the door layer's settings for the run (what the switches, the
// drop file and the hand-off say: caller, time, status line settings, where
// the caller is), plain data. The live state is the parts' own: the output's
// colours, the status line, the caller's keys, the chat and the time limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kw {

// The caller's character set as the sysop chose it: automatic asks the
// terminal at the start of the visit.
enum class CharacterSetChoice { kAutomatic, kCp437, kUtf8 };

struct ClockTimeOfDay {
  int hour = 0, minute = 0, second = 0;
};

struct DoorInfo {
  // Texts start as a single blank; the defaults test for that value.
  std::string BbsType = " ";          // 15
  int16_t ComPort = 0;
  int16_t Node = 0;
  uint16_t StartMinutes = 0;
  int16_t MinutesOverride = 0;
  int16_t GrantedMinutes = 0;
  int32_t CallerBaud = 0;
  int32_t PortBaud = 0;
  std::string CallerName = " ";       // 30
  std::string FirstName = " ";        // 20
  std::string LastName = " ";         // 20
  std::string Alias = " ";            // 20
  std::string Location = " ";         // 30
  std::string Email = " ";            // 40
  int16_t SecurityLevel = 0;
  std::string DoorBbsName = " ";      // 30
  std::string DoorSysopName = " ";    // 20
  std::string DropDir = " ";          // 80
  std::string ConfigFileName = " ";   // 60
  uint8_t StatusStyle = 0;  // the number of a StatusLayout (status_line.h)
  uint8_t StatusFore = 0, StatusBack = 0;
  uint8_t InactivityLimit = 0;
  bool LocalMode = false;
  bool MaintenanceMode = false;
  bool IgmMode = false;
  std::string ProgramName = " ";      // 30
  std::string ProgramVersion = " ";   // 12
  std::string AuthorName = " ";       // 30
  ClockTimeOfDay StartTime;
  uint16_t MinMinutes = 0;
  // /E value, or line 11 of the node configuration file.
  CharacterSetChoice CallerCharacterSet = CharacterSetChoice::kAutomatic;
  // /H value: a socket descriptor (DOOR32 convention) or -1.
  int SocketHandle = -1;
  // /P value: the board's TCP port on the loopback address to connect back
  // to, as read (a value that is no port is refused when the line opens).
  std::optional<int32_t> ConnectBackPort;
  int DebugLevel = 0;
};

// Field capacities, for cutting texts read from outside.
namespace door_capacity {
constexpr size_t kBbsType = 15, kCallerName = 30, kFirstName = 20, kLastName = 20, kAlias = 20,
                 kLocation = 30, kEmail = 40, kDoorBbsName = 30, kDoorSysopName = 20,
                 kDropDir = 80, kConfigFileName = 60, kProgramName = 30, kProgramVersion = 12,
                 kAuthorName = 30;
}

}  // namespace kw
