// The program entry run in-process: the usage screen, the choice of module
// mode, ExitHook's place in the end chain and the fatal file error's ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "console/text.h"
#include "program/entry.h"
#include "program/run.h"
#include "platform/files.h"
#include "sysop/commands.h"
#include "tests/harness/host_fixture.h"
#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

std::string Trimmed(const std::string& row) {
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

std::string RowOf(const LocalScreen& screen, int row) { return Trimmed(screen.RowText(row)); }

// Attribute of a cell as two hex digits, as RowAttributes writes them.
std::string AttributeAt(const LocalScreen& screen, int column, int row) {
  return screen.RowAttributes(row).substr(static_cast<size_t>(column - 1) * 2, 2);
}

std::string Lowered(std::string_view word) {
  std::string lowered(word);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// The screen's rows read as one text, so a line wrapped at column 80 is found
// too.
bool ScreenHolds(const LocalScreen& screen, const std::string& text) {
  std::string picture = screen.Picture();
  std::erase(picture, '\n');
  return picture.find(text) != std::string::npos;
}

// The first screen the terminal showed with the text on it (the end steps
// after ExitHook clear the screen, so the last one may not hold it).
const LocalScreen* FirstShownHolding(const ProgramUnderTest& program, const std::string& text) {
  for (const LocalScreen& screen : program.screens_presented()) {
    if (ScreenHolds(screen, text)) return &screen;
  }
  return nullptr;
}

TEST(UsageScreen, ShowsEveryLineInItsColourThenEndsAfterOneKeyAndThreeSeconds) {
  ProgramUnderTest program({});
  program.terminal.AddKey('x');

  EXPECT_EQ(program.Start(), 0);

  // The page as it stood while waiting for the key. A blank line holds one
  // space in the colour of the line before it.
  ASSERT_EQ(program.screens_at_keys().size(), 1u);
  const LocalScreen& page = program.screens_at_keys()[0];
  struct Row {
    int row;
    const char* text;
    const char* attribute;  // of column 1
  };
  const Row rows[] = {
      {1, "", "07"},
      {2, "  You are using KELWICK.EXE v4.30.", "0B"},
      {3, "", "0B"},
      {4, "  KHOUSE4 ERROR:  Invalid command line usage!", "0C"},
      {5, "", "0C"},
      {6, "    Valid Command Lines:", "0A"},
      {7, "  KHOUSE4 INSTALL - (First time setup/config)", "0E"},
      {8, "  KHOUSE4 CONFIG  - (Change Sysop Handle )", "0E"},
      {9, "  KHOUSE4 REMOVE  - (Remove/Uninstall program", "0E"},
      {10, "  KHOUSE4 REPORT  - (Create/Update Customer Activity Report)", "0E"},
      {11, "  Note: The IGM will automatically display the report on-screen.", "0E"},
      {12, "", "0E"},
      {13, "  KHOUSE4 /N(node#) /G(path to LORD.EXE)", "0E"},
      {14, "  -- (IGM Mode - see 3rdParty.dat)", "0E"},
      {15, "", "0E"},
      {16, "    Example Usage:", "0A"},
      {17, "  KHOUSE4 Install", "0E"},
      {18, "  KHOUSE4 /N1 /GC:\\INTERNET\\LORD", "0E"},
      {19, "", "0E"},
      {20, "  WARNING:  Do NOT try to run this IGM outside of a LORD Game!!", "0C"},
      {21, "  You can ONLY do that with commands like REPORT!!", "0B"},
      {22, "", "0B"},
      {23, "  Press any key to carry onward", "0E"},
      {24, "", "07"},
  };
  for (const Row& expected : rows) {
    SCOPED_TRACE("row " + std::to_string(expected.row));
    EXPECT_EQ(RowOf(page, expected.row), expected.text);
    EXPECT_EQ(AttributeAt(page, 1, expected.row), expected.attribute);
    // The blank line's cell is a space drawn in the line's colour, the text's
    // letters too.
    if (*expected.text) {
      EXPECT_EQ(AttributeAt(page, 3, expected.row), expected.attribute);
    }
  }

  // After the key: a blank line and the farewell line, then three seconds and
  // nothing more (no end step beyond ExitHook, no further pause).
  EXPECT_TRUE(ScreenHolds(program.screen(),
                          "  Returning you to the DOS command line prompt in 3 seconds."));
  EXPECT_EQ(program.clock.slept_ms(), 3000);
  EXPECT_FALSE(program.run().host.HostRecordLoaded);
  EXPECT_EQ(program.caller(), nullptr);
  EXPECT_GE(program.terminal.restore_calls(), 1);
}

TEST(UsageScreen, WaitsForTheKeyBeforeThePause) {
  ProgramUnderTest program({});
  program.terminal.AddKey('q', 60000);  // the sysop reads for a minute
  EXPECT_EQ(program.Start(), 0);
  EXPECT_EQ(program.screens_at_keys().size(), 1u);
  EXPECT_EQ(program.clock.MonotonicMs(), 63000);
}

TEST(UsageScreen, GoesToStandardErrorWhenNoTerminalShowsIt) {
  ProgramUnderTest program({}, TerminalMode::kDetached);
  EXPECT_EQ(program.Start(), 0);  // no keyboard: nothing to wait for
  const std::vector<std::string>& lines = program.terminal.sysop_reports();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[1], "  You are using KELWICK.EXE v4.30.");
  EXPECT_EQ(lines[3], "  KHOUSE4 ERROR:  Invalid command line usage!");
  EXPECT_EQ(lines[24], "  Returning you to the DOS command line prompt in 3 seconds.");
}

TEST(Dispatch, CommandWordsMatchInAnyCaseAndOtherWordsMeanModuleMode) {
  for (const SysopCommand& command : SysopCommands()) {
    SCOPED_TRACE(std::string(command.word));
    EXPECT_EQ(FindSysopCommand(Lowered(command.word)), &command);
    EXPECT_EQ(FindSysopCommand(command.word), &command);
  }
  for (const char* word : {"/N1", "-n1", "FOO", "", "INSTALLX"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(FindSysopCommand(word), nullptr);
  }
}

TEST(Dispatch, UnknownFirstWordStartsTheVisitWithTheDoorNamed) {
  ProgramUnderTest program({"FOO", "/M"});
  bool visited = false;
  program.prepare = [&](kw::Run& run) {
    run.module_entry = [&](kw::Run& visit) {
      visited = true;
      EXPECT_TRUE(visit.ModuleMode);
      EXPECT_TRUE(visit.console.BacktickCodesOn());
      EXPECT_EQ(visit.door.info().ProgramName, "Kelwick's House v4.30");
      EXPECT_EQ(visit.door.info().ProgramVersion, " v4.30");
      EXPECT_TRUE(visit.door.info().LocalMode);
      EXPECT_EQ(visit.door.info().InactivityLimit, 15);
    };
  };

  EXPECT_EQ(program.Start(), 0);  // the visit returned: a normal end
  EXPECT_TRUE(visited);
  kw::Run& run = program.run();
  EXPECT_EQ(run.ModuleTitle, "`!Kelwick's House`0 v4.30");
  // The program's own directory, however the program file is named.
  EXPECT_EQ(run.ProgramDir, program.directory.path());
}

// ExitHook alone in a chain with a later step: outside module mode nothing
// after it runs; in module mode it saves, says farewell, then hands on.
TEST(ExitHook, StopsTheChainOutsideModuleModeAndHandsOnInIt) {
  for (bool module_mode : {false, true}) {
    SCOPED_TRACE(module_mode ? "module mode" : "sysop command");
    HostFixture files;
    files.WritePlayers({files.NewPlayer("Jane", "Jane Caller")});
    ProgramUnderTest program({});
    kw::Run& run = program.run();
    run.ModuleMode = module_mode;
    run.host.PlayerFile = files.Path("PLAYER.DAT");
    LoadHostRecord(run.host, program.clock);
    run.host.record.Gold = 4321;  // changed during the visit
    std::vector<std::string> events;
    run.end_steps.Add("exit hook", [&run] { return ExitHook(run); });
    run.end_steps.Add("host interface", [&] {
      events.push_back(files.ReadPlayer(0).Gold == 4321 ? "saved" : "not saved");
      events.push_back(ScreenHolds(run.screen, "IGM today.") ? "host after farewell" : "host");
      return EndStepResult::kContinue;
    });

    run.end_steps.RunAll(0, nullptr);

    if (module_mode) {
      EXPECT_EQ(events, (std::vector<std::string>{"saved", "host after farewell"}));
      EXPECT_EQ(program.clock.slept_ms(), 1500);
    } else {
      EXPECT_TRUE(events.empty());
      EXPECT_NE(files.ReadPlayer(0).Gold, 4321);
      EXPECT_EQ(program.clock.slept_ms(), 0);
    }
  }
}

// (That the host record is saved before the farewell shows where the save
// fails: FatalFileError below.)
TEST(ExitHook, FarewellFollowsTheVisitsGoodbye) {
  ProgramUnderTest program({"/M"});
  program.prepare = [&](kw::Run& run) {
    run.module_entry = [&](kw::Run& visit) {
      visit.console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
    };
  };

  EXPECT_EQ(program.Start(), 0);
  const LocalScreen* shown = FirstShownHolding(program, "IGM today.");
  ASSERT_NE(shown, nullptr);
  const std::string picture = shown->Picture();
  const size_t goodbye = picture.find("  Thanks for visiting the Kelwick's House LORD IGM today.");
  const size_t returning = picture.find("   Returning to Legend of the Red Dragon.");
  const size_t thanks = picture.find("   Thanks for using the Kelwick's House LORD IGM today.");
  ASSERT_NE(goodbye, std::string::npos);
  ASSERT_NE(returning, std::string::npos);
  ASSERT_NE(thanks, std::string::npos);
  EXPECT_LT(goodbye, returning);
  EXPECT_LT(returning, thanks);
  // Colours come from the codes: "Returning to" light green, the game's name
  // light red.
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    if (RowOf(*shown, row) == "   Returning to Legend of the Red Dragon.") {
      EXPECT_EQ(AttributeAt(*shown, 4, row), "0A");
      EXPECT_EQ(AttributeAt(*shown, 17, row), "0C");
    }
  }
}

// As the caller sees it, started by the host game: the visit's goodbye, the
// door's exit, the farewell, then the host interface's end step (its clear
// screen is the last thing sent).
TEST(ExitHook, CallerSeesTheFarewellBetweenTheGoodbyeAndTheHostEndStep) {
  HostFixture host;
  host.WritePlayers({host.NewPlayer("Jane", "Jane Caller")});
  host.WriteHandOff(1, HandOffSpec{});  // port 1: a remote caller
  ProgramUnderTest program({"/N1", "/G" + host.dir()}, TerminalMode::kDetached);
  program.prepare = [](kw::Run& run) {
    run.module_entry = [](kw::Run& visit) {
      visit.console.WriteColorLine("  `!Thanks for visiting the `$Kelwick's House `!LORD IGM today. ");
      visit.door.DoorExit(0);
    };
  };

  EXPECT_EQ(program.Start(), 0);
  ASSERT_NE(program.caller(), nullptr);
  const std::string sent = program.caller()->Output();
  const size_t goodbye = sent.find("Kelwick's House ");
  const size_t returning = sent.find("Returning to ");
  const size_t thanks = sent.find("Thanks for using the ");
  const size_t last_clear = sent.rfind("\x1b[2J");
  ASSERT_NE(goodbye, std::string::npos);
  ASSERT_NE(returning, std::string::npos);
  ASSERT_NE(thanks, std::string::npos);
  ASSERT_NE(last_clear, std::string::npos);
  EXPECT_LT(goodbye, returning);
  EXPECT_LT(returning, thanks);
  EXPECT_LT(thanks, last_clear);
  EXPECT_GE(program.caller()->restore_calls(), 1);
}

TEST(ExitHook, DoorExitDuringTheVisitStillEndsWithTheFarewell) {
  ProgramUnderTest program({"/M"});
  program.prepare = [](kw::Run& run) { run.module_entry = [](kw::Run& visit) { visit.door.DoorExit(0); }; };
  EXPECT_EQ(program.Start(), 0);
  EXPECT_NE(FirstShownHolding(program, "   Thanks for using the Kelwick's House LORD IGM today."),
            nullptr);
}

// A fatal file error, thrown in the visit or inside an end step, is reported,
// ends with exit code 2 and runs the chain exactly once. Inside the
// end steps the first save of the host record fails (the host's file has
// been cut short): nothing of the farewell after it is written.
TEST(FatalFileError, ReportsAndRunsTheEndStepsOnce) {
  for (bool in_end_step : {false, true}) {
    SCOPED_TRACE(in_end_step ? "inside an end step" : "during the visit");
    HostFixture host;
    host.WritePlayers({host.NewPlayer("Jane", "Jane Caller")});
    host.WriteHandOff(1, HandOffSpec{.port = "0"});
    const std::string players = host.Path("PLAYER.DAT");
    const std::string report =
        in_end_step ? std::string(FatalIoError("write record 0 of", players,
                                               "the file no longer holds it").what())
                    : "I/O error: cannot read record 7 of /bbs/lord/PLAYER.DAT: end of file";
    ProgramUnderTest program({"/N1", "/G" + host.dir()});
    program.prepare = [&](kw::Run& run) {
      run.module_entry = [&](kw::Run& visit) {
        visit.host.record.Gold = 777;
        if (in_end_step) {
          host.WriteFile("PLAYER.DAT", "");
          return;
        }
        throw FatalIoError("read record 7 of", "/bbs/lord/PLAYER.DAT", "end of file");
      };
    };

    EXPECT_EQ(program.Start(), 2);
    if (in_end_step) {
      EXPECT_EQ(FirstShownHolding(program, "Returning to"), nullptr);
    } else {
      EXPECT_EQ(host.ReadPlayer(0).Gold, 777);  // the end steps saved the record
    }
    // Both saves of the end steps meet the cut file; the report is made once.
    EXPECT_EQ(std::count(program.terminal.sysop_reports().begin(),
                         program.terminal.sysop_reports().end(), report),
              1);
    EXPECT_NE(FirstShownHolding(program, report), nullptr);
    // Still there at the end, though the host's end step cleared the screen.
    EXPECT_TRUE(ScreenHolds(program.run().screen, report));
    EXPECT_GE(program.terminal.restore_calls(), 1);
  }
}

// The end steps meet the visit's error again and a new one: each error is
// reported once on every destination (the board's log, the local screen),
// in the order met, and the run still ends with exit code 2.
TEST(FatalFileError, EachErrorIsReportedOncePerDestination) {
  const FatalIoError full_disk("write record 0 of", "/bbs/lord/PLAYER.DAT", "No space left on device");
  const FatalIoError hand_off("replace", "/bbs/lord/INFO.1", "Permission denied");
  ProgramUnderTest program({"/M"}, TerminalMode::kDetached);
  program.prepare = [&](kw::Run& run) {
    for (const FatalIoError* error : {&full_disk, &hand_off, &full_disk, &hand_off})
      run.end_steps.Add("failing", [error]() -> EndStepResult { throw *error; });
    run.module_entry = [&](kw::Run&) { throw full_disk; };
  };
  EXPECT_EQ(program.Start(), 2);
  EXPECT_EQ(program.terminal.sysop_reports(),
            (std::vector<std::string>{full_disk.what(), hand_off.what()}));
  std::string rows;
  for (int row = 1; row <= LocalScreen::kRows; ++row) rows += program.run().screen.RowText(row);
  for (const FatalIoError* error : {&full_disk, &hand_off}) {
    SCOPED_TRACE(error->what());
    EXPECT_EQ(rows.find(error->what()), rows.rfind(error->what()));
    EXPECT_NE(rows.find(error->what()), std::string::npos);
  }
}

// Without /G no player and no game directory are known: the run says which
// switch is missing (to the sysop and to a caller) and ends with the exit
// code of a fatal error, instead of failing to open an empty path.
TEST(ModuleMode, WithoutTheGameDirectorySaysWhichSwitchIsMissing) {
  const std::string message =
      "ERROR: Started without /G, so the game's directory is not known. The game starts "
      "KELWICK as its module with /N<node> /G<game directory>.";
  for (bool caller : {false, true}) {
    SCOPED_TRACE(caller ? "a caller from a drop file" : "maintenance at the console");
    ProgramUnderTest program(caller ? std::vector<std::string>{"/N1"} : std::vector<std::string>{"/M"},
                             caller ? TerminalMode::kDetached : TerminalMode::kAttached);
    if (caller) {
      program.directory.Write("node.cfg", "DOOR32\r\n\r\nThe Quay\r\nMara\r\nTELNET\r\n");
      program.directory.Write("door32.sys",
                              "0\r\n0\r\n38400\r\nQ\r\n1\r\nJoe Doe\r\nJoe\r\n10\r\n30\r\n1\r\n1\r\n");
    }
    EXPECT_EQ(program.Start(), 2);
    const std::vector<std::string>& reports = program.terminal.sysop_reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), message), reports.end());
    EXPECT_TRUE(ScreenHolds(program.run().screen, "ERROR: Started without /G"));
    for (const std::string& report : reports) EXPECT_EQ(report.find("I/O error"), std::string::npos);
    if (caller) {
      std::string sent;
      for (const std::string& write : program.writes()) sent += write;
      EXPECT_NE(sent.find(message), std::string::npos) << sent;
    }
  }
}

// The help screen and a start-up error stay on the screen: no farewell, no
// end-step pauses, no clear screen after them. The error ends the run with
// exit code 2, the help asked for with 0.
TEST(ExitHook, DoorThatRefusedToStartKeepsItsMessage) {
  const struct {
    std::vector<std::string> args;
    const char* message;
    int exit_code;
  } cases[] = {{{"/N1"}, "ERROR: Unable to open file 'node.cfg'!", 2},
               {{"/?"}, "/N", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    ProgramUnderTest program(c.args);
    EXPECT_EQ(program.Start(), c.exit_code);
    const LocalScreen& screen = program.run().screen;
    EXPECT_TRUE(ScreenHolds(screen, c.message));
    EXPECT_FALSE(ScreenHolds(screen, "Returning to"));
    EXPECT_EQ(program.clock.slept_ms(), 0);
  }
}

}  // namespace
}  // namespace kw
