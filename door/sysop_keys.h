// What each key of the sysop's local keyboard does in a key wait, as one
// table: the status pages, the chat, more or less time, the end of the
// visit, or the key handed on to whoever waits for it. The door carries the
// action out; any keyboard that stands in for the local one (a sysop's
// console) goes through the same table.
#pragma once

#include "console/key.h"
#include "door/status_line.h"

namespace kw {

struct SysopKeyAction {
  enum class Kind {
    kShowPage,   // a page of the status line (F1 to F4)
    kChat,       // F5
    kGiveTime,   // F7: five minutes more
    kTakeTime,   // F8: five minutes fewer
    kEndVisit,   // F10: the sysop ends the visit
    kPassOn,     // the key is for the wait that reads it
    kIgnore,     // no key at all
  };
  Kind kind;
  StatusPage page = StatusPage::kMain;  // the page of kShowPage

  bool operator==(const SysopKeyAction&) const = default;
};

// The key wait a key arrives in: ESC ends a chat but is no key of the
// module's, and F5 inside a chat does nothing.
enum class SysopKeyWait { kModule, kChat };

SysopKeyAction SysopKeyActionOf(Key key, SysopKeyWait wait);

}  // namespace kw
