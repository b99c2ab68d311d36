#include "sysop/sysop_context.h"

#include "platform/end_steps.h"
#include "platform/files.h"

namespace kw {

std::string SysopSession::OnDisk(const std::string& path) const {
  return PathIn(context.current_dir, path);
}

void SysopSession::EndOnError(const std::string& title, const std::string& text, int pause_ms) {
  dialogs.MessageBox(title, text);
  if (context.terminal) context.terminal->ReportDialogToSysop(title, text);
  if (pause_ms > 0) Pause(pause_ms);
  throw ProgramEnd{2};
}

void RequireTerminal(const SysopContext& context, const std::string& word) {
  if (context.terminal && context.terminal->Attached()) return;
  if (context.terminal)
    context.terminal->ReportToSysop("kelwick " + word +
                                    ": needs a terminal for its dialogs, and standard input or "
                                    "output is not one; nothing was changed.");
  throw ProgramEnd{2};
}

}  // namespace kw
