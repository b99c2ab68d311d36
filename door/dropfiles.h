// The node configuration file and the BBS drop files it names, read from their
// bytes into DoorInfo. The parsers touch no file: the start-up reads the files
// and hands their contents over, so every layout tests as a table of cases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.h"

namespace kw {

enum class DropFileKind {
  kDoorSys,     // DOOR.SYS, 52 lines (or the older 31)
  kDoor32Sys,   // DOOR32.SYS, 11 lines
  kDorInfo,     // DORINFO1.DEF
  kChainTxt,    // CHAIN.TXT (WWIV), time left in seconds
  kTriBbsSys,   // TRIBBS.SYS
  kSfDoorsDat,  // SFDOORS.DAT (Spitfire)
  kPcBoard12,   // PCBOARD.SYS, the older 128-byte layout
  kPcBoard14,   // PCBOARD.SYS, the newer layout that extends it
};

struct DropFileType {
  std::string_view bbs_type;   // keyword on line 1 of the node configuration file
  DropFileKind kind;
  std::string_view file_name;  // as Linux boards write it; found ignoring case
};

// The kind a node configuration keyword names (compared exactly); nullptr for
// a keyword that names none.
const DropFileType* FindDropFileType(std::string_view bbs_type);

// "DOOR.SYS" for door.sys: the name as the error messages show it.
std::string UpperFileName(const DropFileType& type);

// A text file as lines: cut at a Ctrl-Z (the DOS end of text), split at CR LF,
// LF or CR, each line cut to 255 characters; a line holding a NUL byte is not
// text and counts as unreadable.
struct TextLine {
  std::string text;
  bool readable = true;
};
std::vector<TextLine> TextLines(std::string_view bytes);

enum class ReadResult { kRead, kReadError };

// Node configuration file: BbsType, DropDir (with a trailing separator),
// DoorBbsName, DoorSysopName, PortBaud ("TELNET" leaves it 0) and, from line
// 11, the caller's character set (ReadCharacterSetChoice). Reading stops
// at the first line that cannot be read (binary content, or a tenth line that
// is not a number); what was read before it stays.
ReadResult ParseNodeConfig(std::string_view bytes, DoorInfo& info);

// Fills the DoorInfo fields the drop file carries: port (0 = local), speeds,
// the caller's names, alias, location, security level, minutes left and node.
// The BBS and sysop names fill only what the node configuration left blank.
// Passwords are skipped, never kept. kReadError for an empty or binary text
// file, or a PCBOARD.SYS shorter than its layout. LocalMode is not touched: the
// caller sets it from ComPort.
ReadResult ParseDropFile(DropFileKind kind, std::string_view bytes, DoorInfo& info);

// True for a text the defaults count as blank: empty or nothing but spaces.
bool IsBlankText(std::string_view text);

}  // namespace kw
