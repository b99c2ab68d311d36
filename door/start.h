// The pure steps of the door start-up (start.cpp): the command line, the
// status settings file and the defaults, each from values to DoorInfo.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.h"
#include "platform/caller_line.h"

namespace kw {

// A switch of the door's command line, "/X<value>" or "-X<value>".
struct DoorSwitch {
  char letter;
  std::string_view dos_help;  // what /? says of it
  std::string_view value;     // what follows the letter, "" for nothing
  std::string_view help;      // what it does, said for a Linux sysop
};

// Every switch, in the order /? lists them.
std::span<const DoorSwitch> DoorSwitches();

enum class CommandLineOutcome { kRead, kHelpAsked };

// Switches "/X..." or "-X...": the second character, upper-cased, selects,
// the rest is the value. Stops at "/?" (kHelpAsked). No parameters at all
// means LocalMode.
CommandLineOutcome ReadCommandLine(const std::vector<std::string>& args, DoorInfo& info);

// "437" or "CP437", "UTF8" or "UTF-8", "AUTO" or nothing, in any case and
// with blanks around; nullopt for anything else.
std::optional<CharacterSetChoice> ReadCharacterSetChoice(std::string_view text);

enum class StatusSettingsFile { kIgm, kSysop };  // "igm.dat" / "sysop.dat"

// StatusStyle, StatusFore and StatusBack from the file's contents; nullopt
// when the file is missing or cannot be opened.
void ReadStatusSettings(const std::optional<std::string>& contents, StatusSettingsFile file,
                        DoorInfo& info);

// Where the caller is, as the switches, the drop file (DOOR32.SYS comm type
// 2 names a socket) and the hand-off left it: nobody in local mode, the
// board's port /P names to connect back to, the socket /H names, else
// standard input and output.
CallerLine CallerLineOf(const DoorInfo& info);

// The defaults, in their order, except the zero-time message (DoorStart).
void ApplyDefaults(DoorInfo& info);

}  // namespace kw
