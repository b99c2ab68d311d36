// The sysop's keys as a table: what each key does in the module's key wait
// and in a chat's.
#include <gtest/gtest.h>

#include <string>

#include "door/sysop_keys.h"

namespace kw {
namespace {

using Kind = SysopKeyAction::Kind;

std::string Describe(const SysopKeyAction& action) {
  return "kind " + std::to_string(static_cast<int>(action.kind)) + " page " +
         std::to_string(static_cast<int>(action.page));
}

TEST(SysopKeys, WhatEachKeyDoesInTheModulesWaitAndInAChat) {
  const SysopKeyAction pass_on{Kind::kPassOn}, ignore{Kind::kIgnore};
  const struct {
    const char* name;
    Key key;
    SysopKeyAction in_module, in_chat;
  } cases[] = {
      {"F1", Key::Function(1), {Kind::kShowPage, StatusPage::kHelp}, {Kind::kShowPage, StatusPage::kHelp}},
      {"F2", Key::Function(2), {Kind::kShowPage, StatusPage::kF2}, {Kind::kShowPage, StatusPage::kF2}},
      {"F3", Key::Function(3), {Kind::kShowPage, StatusPage::kF3}, {Kind::kShowPage, StatusPage::kF3}},
      {"F4", Key::Function(4), {Kind::kShowPage, StatusPage::kF4}, {Kind::kShowPage, StatusPage::kF4}},
      {"F5", Key::Function(5), {Kind::kChat}, ignore},  // no chat inside a chat
      {"F6", Key::Function(6), ignore, ignore},
      {"F7", Key::Function(7), {Kind::kGiveTime}, {Kind::kGiveTime}},
      {"F8", Key::Function(8), {Kind::kTakeTime}, {Kind::kTakeTime}},
      {"F9", Key::Function(9), ignore, ignore},
      {"F10", Key::Function(10), {Kind::kEndVisit}, {Kind::kEndVisit}},
      {"up", keys::kUp, pass_on, pass_on},
      {"down", keys::kDown, pass_on, pass_on},
      {"left", keys::kLeft, pass_on, pass_on},
      {"right", keys::kRight, pass_on, pass_on},
      {"home", keys::kHome, ignore, ignore},
      {"delete", keys::kDelete, ignore, ignore},
      {"Alt-X", Key::Alt('X'), ignore, ignore},
      {"ESC", keys::kEscape, ignore, pass_on},  // the sysop's way out of a chat only
      {"letter", Key::Character('a'), pass_on, pass_on},
      {"Enter", keys::kEnter, pass_on, pass_on},
      {"Ctrl-X", Key::Character(24), pass_on, pass_on},
      {"code page byte", Key::Character(0xB3), pass_on, pass_on},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SysopKeyAction in_module = SysopKeyActionOf(c.key, SysopKeyWait::kModule);
    const SysopKeyAction in_chat = SysopKeyActionOf(c.key, SysopKeyWait::kChat);
    EXPECT_EQ(in_module, c.in_module) << Describe(in_module);
    EXPECT_EQ(in_chat, c.in_chat) << Describe(in_chat);
  }
}

}  // namespace
}  // namespace kw
