// The hand-off as the door run sees it: INFO.<node> read into the door's
// settings at start, written back with the unused minutes at the end.
//
//   ReadHandOff / ReadHandOffInto   INFO.<node> at start
//   RewriteHandOff                  INFO.<node> at the end
//   HostEndStep                     the host interface's end-of-program step
#pragma once

#include <optional>
#include <string>

#include "door/door_info.h"
#include "host/host_record.h"
#include "platform/clock.h"

namespace kw {

class Door;

// Reads INFO.<node> from `host.LordDir`, fills the hand-off state and the
// door fields it carries (minutes, names, port, speeds), checks the record
// number against PLAYER.DAT and loads the record. Returns the failure message
// (for "ERROR: " + message), or nullopt on success; on failure nothing has
// been loaded and nothing will be written back.
std::optional<std::string> ReadHandOffInto(HostState& host, DoorInfo& info, int node,
                                           Clock& clock);
// Read between the door's two start phases: the above, with the host
// directory from the /G value (DropDir) and the node from /N.
std::optional<std::string> ReadHandOff(HostState& host, DoorInfo& info,
                                       const std::string& current_dir, Clock& clock);

// Hands the unused minutes back: GrantedMinutes - (StartMinutes - minutes
// left now); StartMinutes takes that value. Writes only when the hand-off
// file was read at start; creates it if it has gone.
void RewriteHandOff(HostState& host, DoorInfo& info, int minutes_left_now);

// The host interface's end-of-program step: hand-off rewrite, the pauses,
// the second save, the cleared screens.
void HostEndStep(HostState& host, Door& door);

}  // namespace kw
