#include "sysop/sysop_context.h"

#include "platform/files.h"
#include "sysop/command_helpers.h"

namespace kw {

std::string SysopContext::OnDisk(const std::string& path) const {
  return PathIn(current_dir, path);
}

void SysopSession::Tell(const std::string& title, const std::string& text) {
  dialogs.MessageBox(title, text);
}

CommandEnd SysopSession::EndOnError(const std::string& title, const std::string& text,
                                    int pause_ms) {
  dialogs.MessageBox(title, text);
  if (context.terminal) context.terminal->ReportDialogToSysop(title, text);
  if (pause_ms > 0) Pause(pause_ms);
  return CommandEnd::kEndedOnError;
}

CommandEnd RunDialogCommand(const SysopContext& context, const DialogCommand& command) {
  SysopSession session(context);
  if (command.clear == DialogCommand::Clear::kFirst) session.device.ClearScreen();
  const bool okay = session.dialogs.OkCancelBox(
      command.title, std::string("Okay to ") + command.verb + " " +
                         StripColourCodes(context.module_title) + " IGM?");
  if (okay) return command.accepted(session);
  return command.declined ? command.declined(session) : CommandEnd::kDone;
}

}  // namespace kw
