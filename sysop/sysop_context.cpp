#include "sysop/sysop_context.h"

#include "platform/end_steps.h"
#include "platform/files.h"

namespace kw {

std::string SysopSession::OnDisk(const std::string& path) const {
  return PathIn(context.current_dir, path);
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
