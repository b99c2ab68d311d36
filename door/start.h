// The pure steps of the door start-up (start.cpp): the command line, the
// status settings file and the defaults, each from values to DoorInfo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.h"

namespace kw {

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

// The defaults, in their order, except the zero-time message (DoorStart).
void ApplyDefaults(DoorInfo& info);

}  // namespace kw
