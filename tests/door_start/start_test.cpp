#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/chat.h"
#include "door/output_colours.h"
#include "door/start.h"
#include "tests/door_start/start_fixture.h"

namespace kw {
namespace {

struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  CommandLineOutcome outcome;
  int16_t node;
  bool igm_mode;
  std::string drop_dir;
  bool local_mode;
  bool maintenance;
  int16_t minutes_override;
  int16_t security;
  int socket;
};

TEST(DoorStartSwitches, ReadAsTheTableSays) {
  using O = CommandLineOutcome;
  const SwitchCase cases[] = {
      {"node and game dir", {"/N3", "/GC:\\LORD"}, O::kRead, 3, true, "C:\\LORD", false, false, 0, 0, -1},
      {"dash and lower case", {"-n3", "-gc:\\lord"}, O::kRead, 3, true, "c:\\lord", false, false, 0, 0, -1},
      {"short game dir stays blank", {"/GC:\\"}, O::kRead, 0, true, " ", false, false, 0, 0, -1},
      {"node not a number", {"/NX"}, O::kRead, -1, false, " ", false, false, 0, 0, -1},
      {"node partly a number", {"/N3x"}, O::kRead, -1, false, " ", false, false, 0, 0, -1},
      {"minutes and security", {"/Z240", "/S50"}, O::kRead, 0, false, " ", false, false, 240, 50, -1},
      {"security not a number", {"/Sabc"}, O::kRead, 0, false, " ", false, false, 0, -1, -1},
      {"socket", {"/H7"}, O::kRead, 0, false, " ", false, false, 0, 0, 7},
      {"socket not a number reads 0", {"/Hsock"}, O::kRead, 0, false, " ", false, false, 0, 0, -1},
      {"socket 0 is none", {"/H0"}, O::kRead, 0, false, " ", false, false, 0, 0, -1},
      {"local", {"/L", "/T"}, O::kRead, 0, false, " ", true, false, 0, 0, -1},
      {"maintenance", {"-m"}, O::kRead, 0, false, " ", true, true, 0, 0, -1},
      {"no parameters is local", {}, O::kRead, 0, false, " ", true, false, 0, 0, -1},
      {"plain words are ignored", {"NODE3", "/", "x/N3"}, O::kRead, 0, false, " ", false, false, 0, 0, -1},
      {"huge node is clamped", {"/N99999"}, O::kRead, 32767, false, " ", false, false, 0, 0, -1},
      {"help after switches stops there", {"/N3", "/?", "/N4"}, O::kHelpAsked, 3, false, " ", false, false, 0, 0, -1},
      {"help first", {"-?", "/N4"}, O::kHelpAsked, 0, false, " ", false, false, 0, 0, -1},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    EXPECT_EQ(ReadCommandLine(c.args, info), c.outcome);
    EXPECT_EQ(info.Node, c.node);
    EXPECT_EQ(info.IgmMode, c.igm_mode);
    EXPECT_EQ(info.DropDir, c.drop_dir);
    EXPECT_EQ(info.LocalMode, c.local_mode);
    EXPECT_EQ(info.MaintenanceMode, c.maintenance);
    EXPECT_EQ(info.MinutesOverride, c.minutes_override);
    EXPECT_EQ(info.SecurityLevel, c.security);
    EXPECT_EQ(info.SocketHandle, c.socket);
  }
}

// Where the caller is: nobody in local mode, whatever else is named; the
// board's port to connect back to before any socket; a value that names no
// port is kept, for the line's opening to refuse.
TEST(DoorStartSwitches, TheCallersLineAsTheSwitchesName) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    CallerArrival arrival;
    int socket_fd, port;
  } cases[] = {
      {"standard input and output", {"/N1"}, CallerArrival::kStandardIo, -1, -1},
      {"socket", {"/H5"}, CallerArrival::kSocket, 5, -1},
      {"connect back", {"-p2323"}, CallerArrival::kConnectBack, -1, 2323},
      {"connect back wins over a socket", {"/H5", "/P2323"}, CallerArrival::kConnectBack, -1, 2323},
      {"connect back to no number", {"/Pnine"}, CallerArrival::kConnectBack, -1, -1},
      {"local wins over both", {"/P2323", "/H5", "/L"}, CallerArrival::kNone, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    ReadCommandLine(c.args, info);
    const CallerLine line = CallerLineOf(info);
    EXPECT_EQ(line.arrival, c.arrival);
    EXPECT_EQ(line.socket_fd, c.socket_fd);
    EXPECT_EQ(line.port, c.port);
  }
}

TEST(DoorStartSwitches, LongValuesAreCutToTheirFields) {
  DoorInfo info;
  ReadCommandLine({"/C" + std::string(100, 'c'), "/G/" + std::string(100, 'g')}, info);
  EXPECT_EQ(info.ConfigFileName, std::string(60, 'c'));
  EXPECT_EQ(info.DropDir.size(), 80u);
}

TEST(DoorStartHelp, ShowsTheSwitchesInTheirColoursAndEndsWithZero) {
  StartFixture f({"/N3", "/GC:\\LORD", "/?"});
  EXPECT_EQ(f.Start(), 0);
  const char* lines[] = {
      "/H Handle/Socket (Windows) or Comm Port (DOS)", "/T Telnet", "/L Local Login", "/N Node",
      "/C Configuration File", "/S Security Level", "/G Game Module (IGM)", "/B Debug Level",
      "/M Maintenance Mode", "/Z Minutes Left (Time limit for door)",
      "/E Character Set (437, UTF8 or AUTO)", "/? Help"};
  EXPECT_EQ(f.screen.RowText(1).substr(0, 21), "Kelwick Door Services");
  EXPECT_EQ(f.screen.At(1, 1).attribute, 0x0C);  // light red
  EXPECT_EQ(f.screen.At(1, 2).attribute, 0x04);  // red
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(lines[i]);
    std::string row = f.screen.RowText(3 + i);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), lines[i]);
    EXPECT_EQ(f.screen.At(1, 3 + i).attribute, 0x0F);  // white
  }
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_FALSE(f.opened_socket);  // nothing reached a caller
  EXPECT_EQ(f.terminal.sysop_reports().size(), 14u);
}

struct SettingsCase {
  const char* name;
  std::optional<std::string> contents;
  StatusSettingsFile file;
  int style, fore, back;  // after the defaults
};

TEST(DoorStartStatusSettings, LayoutAndColours) {
  using F = StatusSettingsFile;
  const SettingsCase cases[] = {
      {"igm.dat missing: white on red", std::nullopt, F::kIgm, 0, 15, 4},
      {"sysop.dat missing: white on blue", std::nullopt, F::kSysop, 0, 15, 1},
      {"ISA", "ISA\r\n14\r\n2\r\n", F::kIgm, 1, 14, 2},
      {"keyword upper-cased", "tri\n10\n3\n", F::kSysop, 2, 10, 3},
      {"RA", "RA\n7\n5", F::kSysop, 3, 7, 5},
      {"ANGEL1", "ANGEL1\n12\n6\n", F::kSysop, 0, 12, 6},
      {"unknown keyword", "FANCY\n12\n6\n", F::kSysop, 0, 12, 6},
      {"only the first 11 characters", "RAxxxxxxxxxxxx\n1\n1\n", F::kSysop, 0, 1, 1},
      {"third line 0 gives blue, not the missing default", "ISA\n14\n0\n", F::kIgm, 1, 14, 1},
      {"unreadable values become defaults", "ISA\nbright\n9\n", F::kIgm, 1, 15, 1},
      {"empty file", "", F::kIgm, 0, 15, 1},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    ReadStatusSettings(c.contents, c.file, info);
    ApplyDefaults(info);
    EXPECT_EQ(info.StatusStyle, c.style);
    EXPECT_EQ(info.StatusFore, c.fore);
    EXPECT_EQ(info.StatusBack, c.back);
  }
}

TEST(DoorStartStatusSettings, ModuleModeReadsIgmDatSysopModeSysopDat) {
  StartFixture module_run({"/N1", "/G/bbs/lord", "/Z30"});
  module_run.directory.Write("sysop.dat", "ISA\n14\n2\n");
  EXPECT_EQ(module_run.Start(), std::nullopt);
  EXPECT_EQ(module_run.info().StatusStyle, 0);
  EXPECT_EQ(module_run.info().StatusFore, 15);
  EXPECT_EQ(module_run.info().StatusBack, 4);

  StartFixture local_run({"/M"});
  local_run.directory.Write("SYSOP.DAT", "ISA\n14\n2\n");  // found ignoring case
  EXPECT_EQ(local_run.Start(), std::nullopt);
  EXPECT_EQ(local_run.info().StatusStyle, 1);
  EXPECT_EQ(local_run.info().StatusFore, 14);
  EXPECT_EQ(local_run.info().StatusBack, 2);
}

struct MinutesCase {
  const char* name;
  uint16_t start;
  int16_t override_minutes;
  uint16_t expected;
};

TEST(DoorStartDefaults, MinutesCapThenOverride) {
  const MinutesCase cases[] = {
      {"200 become 180", 200, 0, 180},
      {"override may exceed 180", 200, 240, 240},
      {"override below the cap", 100, 20, 20},
      {"unreadable override (-1) is none", 100, -1, 100},
      {"180 stays", 180, 0, 180},
  };
  for (const MinutesCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInfo info;
    info.StartMinutes = c.start;
    info.MinutesOverride = c.override_minutes;
    ApplyDefaults(info);
    EXPECT_EQ(info.StartMinutes, c.expected);
  }
}

TEST(DoorStartDefaults, BlankTextsAreReplacedOthersKept) {
  DoorInfo blank;
  blank.Email = "";  // an empty text counts as blank too
  ApplyDefaults(blank);
  EXPECT_EQ(blank.DoorSysopName, "SysOp");
  EXPECT_EQ(blank.DoorBbsName, "BBS");
  EXPECT_EQ(blank.Location, "Unknown Location");
  EXPECT_EQ(blank.Email, "No Email Address");
  EXPECT_EQ(blank.Alias, "No Alias");
  EXPECT_EQ(OutputColours{}.CurrentFore(), 15);
  EXPECT_EQ(OutputColours{}.CurrentBack(), 0);
  EXPECT_EQ(blank.InactivityLimit, 4);

  DoorInfo filled;
  filled.DoorSysopName = "Mara";
  filled.DoorBbsName = "The Quay";
  filled.Location = "Harbour";
  filled.Email = "m@quay";
  filled.Alias = "Gull";
  ApplyDefaults(filled);
  EXPECT_EQ(filled.DoorSysopName, "Mara");
  EXPECT_EQ(filled.DoorBbsName, "The Quay");
  EXPECT_EQ(filled.Location, "Harbour");
  EXPECT_EQ(filled.Email, "m@quay");
  EXPECT_EQ(filled.Alias, "Gull");
  EXPECT_FALSE(ChatState{}.Active());
}

TEST(DoorStartModule, HandOffRunsAfterBbsTypeAndMinutesAreCapped) {
  for (bool with_override : {false, true}) {
    SCOPED_TRACE(with_override ? "/Z240" : "no /Z");
    std::vector<std::string> args{"/N3", "/GC:\\LORD"};
    if (with_override) args.push_back("/Z240");
    StartFixture f(args);
    std::string bbs_type_seen;
    f.between_phases = [&](Door& door) {
      bbs_type_seen = door.info().BbsType;
      door.info().StartMinutes = 200;
      door.info().ComPort = 1;
    };
    EXPECT_EQ(f.Start(), std::nullopt);
    EXPECT_EQ(bbs_type_seen, "info.3");
    EXPECT_EQ(f.info().DropDir, "C:\\LORD");
    EXPECT_EQ(f.info().StartMinutes, with_override ? 240 : 180);
    // A caller on standard input and output: the terminal is no longer drawn on.
    EXPECT_EQ(f.opened_socket, -1);
    EXPECT_FALSE(f.terminal.Attached());
    EXPECT_EQ(f.random.seeds().size(), 1u);
  }
}

TEST(DoorStartModule, ZeroMinutesShowsTheMessageWaitsAndTimesOut) {
  StartFixture f({"/N1", "/G/bbs/lord"}, TerminalMode::kAttached);
  f.between_phases = [](Door& door) { door.info().LocalMode = true; };
  f.terminal.AddKey('x');
  // The first status line refresh ends the run as timed out.
  EXPECT_EQ(f.Start(), 1);
  const std::vector<std::string>& reports = f.terminal.sysop_reports();
  EXPECT_NE(std::find(reports.begin(), reports.end(),
                      "This program was started with 0 time left! Press any key to exit"),
            reports.end());
  EXPECT_EQ(f.terminal.keys_left(), 0u);
}

TEST(DoorStartLocal, BuiltInLogonAsksForANameUntilOneIsGiven) {
  StartFixture f({"/L"}, TerminalMode::kAttached);
  f.terminal.AddKeys("\r   \rAx\bnn\r");
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_EQ(f.info().CallerName, "Ann");
  EXPECT_EQ(f.info().SecurityLevel, 999);
  EXPECT_EQ(f.info().StartMinutes, 180);
  EXPECT_TRUE(f.ScreenShows("Kelwick Door Services"));
  EXPECT_TRUE(f.ScreenShows("\xFE Local Logon"));
  EXPECT_TRUE(f.ScreenShows("\xFE Please enter your name: Ann"));
  EXPECT_FALSE(f.opened_socket);
  EXPECT_TRUE(f.terminal.Attached());
}

TEST(DoorStartLocal, LocalAnsReplacesTheBuiltInScreenAndSwitchesAreKept) {
  StartFixture f({"/L", "/S20", "/Z15"}, TerminalMode::kAttached);
  f.directory.Write("LOCAL.ANS", "\x1b[1;33mWelcome to the quay\r\n");
  f.terminal.AddKeys("Bo\r");
  EXPECT_EQ(f.Start(), std::nullopt);
  EXPECT_TRUE(f.ScreenShows("Welcome to the quay"));
  EXPECT_FALSE(f.ScreenShows("Kelwick Door Services"));
  EXPECT_EQ(f.info().SecurityLevel, 20);
  EXPECT_EQ(f.info().StartMinutes, 15);
}

TEST(DoorStartLocal, MaintenanceAndNoKeyboardNeedNoAnswer) {
  StartFixture maintenance({"/M"}, TerminalMode::kAttached);
  EXPECT_EQ(maintenance.Start(), std::nullopt);
  EXPECT_EQ(maintenance.info().CallerName, "Maintenance");
  EXPECT_FALSE(maintenance.ScreenShows("Please enter your name"));

  StartFixture no_keyboard({"/L"}, TerminalMode::kDetached);
  EXPECT_EQ(no_keyboard.Start(), std::nullopt);
  EXPECT_EQ(no_keyboard.info().CallerName, "SysOp");
}

TEST(DoorExit, ClearsShowsTheBannerLocallyAndEndsWithTheCode) {
  StartFixture f({"/N1", "/G/bbs/lord", "/Z30"});
  ASSERT_EQ(f.Start(), std::nullopt);
  ASSERT_NE(f.caller, nullptr);
  f.door->DoorWrite("visible before");
  try {
    f.door->DoorExit(1);
    FAIL() << "DoorExit returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 1);
  }
  std::string sent = f.caller->Output();
  EXPECT_NE(sent.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(sent.find("Thank you"), std::string::npos);  // local screen only
  EXPECT_FALSE(f.ScreenShows("visible before"));
  EXPECT_TRUE(f.ScreenShows("Thank you for using Kelwick Door Services!"));
  EXPECT_TRUE(f.ScreenShows("Built for Linux"));
  EXPECT_EQ(f.door->output().CurrentFore(), 7);
  EXPECT_EQ(f.door->output().CurrentBack(), 0);
}

}  // namespace
}  // namespace kw
