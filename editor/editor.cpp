#include "editor/editor.h"

#include <string>

#include "console/text.h"
#include "editor/edit_loop.h"
#include "editor/editor_config.h"
#include "editor/editor_run.h"
#include "editor/record_access.h"
#include "platform/ascii.h"
#include "platform/end_steps.h"
#include "platform/files.h"
#include "visitors/data_files.h"

namespace kw {
namespace {

using editor::EditorRun;

// The message a run ends on at once: on the screen, and in the sysop's
// report, for it is still to be read when the screen has gone.
void EndingMessage(EditorRun& run, LocalTerminal* terminal,
                   std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) {
    run.console.WriteColorLine(line);
    if (terminal) terminal->ReportToSysop(StripTilde(line, BacktickCodes::kOn));
  }
}

void DatabaseMissing(EditorRun& run, LocalTerminal* terminal) {
  EndingMessage(run, terminal,
                {" ",
                 "  `@ERROR:  `0KELWEDIT `!could not locate `@Kelwick's House's `!KELWPLAY.DAT ",
                 "  `!file, which is `%REQUIRED `!for you to edit database records.", " ",
                 "  `0KELWEDIT `!looked for this file, which was not found: ",
                 "    `$" + run.database_name, " ", "  `!Terminating `0KELWEDIT `!immediately.  "});
}

void DatabaseEmpty(EditorRun& run, LocalTerminal* terminal) {
  EndingMessage(run, terminal,
                {" ",
                 "  `@ERROR:  `0KELWEDIT `!found `@Kelwick's House's `!KELWPLAY.DAT, but it holds",
                 "  `!no whole player record, so there is nothing to edit.", " ",
                 "  `0KELWEDIT `!looked in this file: ", "    `$" + run.database_name, " ",
                 "  `!A record appears with the first visit of the day.", " ",
                 "  `!Terminating `0KELWEDIT `!immediately.  "});
}

void DatabaseTooLarge(EditorRun& run, LocalTerminal* terminal) {
  EndingMessage(run, terminal,
                {" ",
                 "  `@ERROR:  `0KELWEDIT `!found `@Kelwick's House's `!KELWPLAY.DAT, but it holds",
                 "  `!more records than the editor can page through: at most `%" +
                     CommaText(static_cast<int32_t>(editor::kMostRecords)) + "`!.",
                 " ", "  `0KELWEDIT `!looked in this file: ", "    `$" + run.database_name, " ",
                 "  `!Terminating `0KELWEDIT `!immediately.  "});
}

void CreditsBox(EditorRun& run) {
  run.dialogs.MessageBox(
      " Kelwick's House Player Database Editor Credits: ",
      std::string("KELWEDIT.EXE ") + editor::kEditorVersion +
          ", the sysop's own window into the players' day at Kelwick's House.||"
          "For every sysop who keeps a board running for its players.|"
          "Officially released on:  August 30th, 2007. ||Utility Path: " +
          run.database_name);
}

int Edit(EditorRun& run, const Services& services) {
  run.screen().SetCursorVisible(false);
  run.console.SetBacktickCodesOn(true);
  run.console.ClearScreen();
  run.DebugMode = !services.args.empty() && UpperAscii(services.args.front()) == "/DEBUG";
  run.CurrentIndex = 0;

  run.database_name = editor::ReadEditorConfig(run, services.current_dir) + kVisitorDatabaseName;
  run.database = PathIn(services.current_dir, run.database_name);
  if (!FileThere(run.database)) {
    DatabaseMissing(run, services.terminal);
    return 0;
  }
  if (editor::CountRecords(run) > editor::kMostRecords) {
    DatabaseTooLarge(run, services.terminal);
    return 2;  // an end on a reported error
  }
  try {
    editor::LoadCurrent(run);
    editor::EditLoop(run);
  } catch (const editor::DatabaseHoldsNoRecord&) {
    run.console.ClearScreen();
    DatabaseEmpty(run, services.terminal);
    return 0;
  }
  CreditsBox(run);
  return 0;
}

// The report that ends the run, written plainly: a path may hold backticks
// or tildes.
void ReportError(EditorRun& run, LocalTerminal& terminal, const std::string& message) {
  LocalWriter& out = run.device.writer();
  out.NewLine();
  out.Line(message);
  terminal.ReportToSysop(message);
}

}  // namespace

int RunEditor(Services& services) {
  LocalTerminal* terminal = services.terminal;
  if (!terminal || !terminal->Attached()) {
    if (terminal)
      terminal->ReportToSysop(
          "kelwedit: needs a terminal to show its screen on, and standard input or output is "
          "not one; nothing was changed.");
    return 2;
  }
  LocalScreen screen;
  EditorRun run(screen, terminal, *services.clock);
  int exit_code = 0;
  try {
    exit_code = Edit(run, services);
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const FatalIoError& error) {
    ReportError(run, *terminal, error.what());
    exit_code = 2;
  } catch (const editor::BadEditorSetting& error) {
    ReportError(run, *terminal, error.what());
    exit_code = 2;
  }
  // The cursor comes back; the screen goes with the terminal's restore (the
  // messages the run ended on are in the sysop's report).
  screen.SetCursorVisible(true);
  run.device.Present();
  terminal->Restore();
  return exit_code;
}

}  // namespace kw
