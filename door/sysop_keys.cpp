#include "door/sysop_keys.h"

#include <cstdint>

namespace kw {
namespace {

using Kind = SysopKeyAction::Kind;

struct FunctionKey {
  uint8_t scan_code;
  SysopKeyAction action;
};

// F6, F9 and the extended keys not named here do nothing.
constexpr FunctionKey kFunctionKeys[] = {
    {scan::Function(1), {Kind::kShowPage, StatusPage::kHelp}},
    {scan::Function(2), {Kind::kShowPage, StatusPage::kF2}},
    {scan::Function(3), {Kind::kShowPage, StatusPage::kF3}},
    {scan::Function(4), {Kind::kShowPage, StatusPage::kF4}},
    {scan::Function(5), {Kind::kChat}},
    {scan::Function(7), {Kind::kGiveTime}},
    {scan::Function(8), {Kind::kTakeTime}},
    {scan::Function(10), {Kind::kEndVisit}},
};

}  // namespace

SysopKeyAction SysopKeyActionOf(Key key, SysopKeyWait wait) {
  if (key.IsCharacter()) {
    if (key == keys::kEscape && wait == SysopKeyWait::kModule) return {Kind::kIgnore};
    return {Kind::kPassOn};
  }
  // The cursor keys move in the module's menus and are the chat's edit keys.
  if (key.IsCursorKey()) return {Kind::kPassOn};
  for (const FunctionKey& row : kFunctionKeys) {
    if (row.scan_code != key.scan_code()) continue;
    if (row.action.kind == Kind::kChat && wait == SysopKeyWait::kChat) return {Kind::kIgnore};
    return row.action;
  }
  return {Kind::kIgnore};
}

}  // namespace kw
