// The host interface inside a whole run: the door's start reads the hand-off
// file, the end chain hands the minutes back and saves the record again; a
// bad hand-off file ends the run before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "program/run.h"
#include "platform/files.h"
#include "tests/harness/harness.h"
#include "tests/harness/host_fixture.h"
#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

struct HostRun {
  HostFixture files;
  ProgramUnderTest program{{"/N1", "/G" + files.dir()}, TerminalMode::kDetached};
  DoorInfo seen;
  bool visited = false;

  HostRun() {
    program.prepare = [this](Run& run) {
      run.module_entry = [this](Run& current) {
        visited = true;
        seen = current.door.info();
        current.host.record.Gold = 777;  // changed during the visit
      };
    };
  }
};

TEST(HostInterfaceRun, HandOffAtStartMinutesAndRecordAtTheEnd) {
  HostRun run;
  std::vector<HostPlayerRecord> players = {run.files.NewPlayer("A", "a"), run.files.NewPlayer("B", "b")};
  run.files.WritePlayers(players);
  run.files.WriteHandOff(1, HandOffSpec{.record = "1", .minutes = "25", .port = "0"});

  EXPECT_EQ(run.program.Start(), 0);
  ASSERT_TRUE(run.visited);
  EXPECT_EQ(run.seen.GrantedMinutes, 25);
  EXPECT_EQ(run.seen.FirstName, "Jane");
  EXPECT_TRUE(run.seen.LocalMode);

  std::vector<std::string> lines = SplitLines(run.files.ReadFile("INFO.1"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[4], "25");  // a visit of seconds costs no minute
  HostPlayerRecord saved = run.files.ReadPlayer(1);
  EXPECT_EQ(saved.Gold, 777);
  EXPECT_EQ(saved.OnNow, 1);
  EXPECT_EQ(run.files.ReadPlayerBytes(0), EncodeHostRecord(players[0]));
  EXPECT_GE(run.program.clock.MonotonicMs(), 3200);  // the end step's two pauses
}

TEST(HostInterfaceRun, BadRecordNumberEndsTheRunBeforeAnyWrite) {
  HostRun run;
  run.files.WritePlayers({run.files.NewPlayer("A", "a")});
  run.files.WriteHandOff(1, HandOffSpec{.record = "256"});
  const std::string players = run.files.ReadFile("PLAYER.DAT");
  const std::string hand_off = run.files.ReadFile("INFO.1");

  EXPECT_EQ(run.program.Start(), 0);
  EXPECT_FALSE(run.visited);
  // Written before the caller's connection is open: the sysop sees it.
  std::vector<std::string> reports = run.program.terminal.sysop_reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0].rfind("ERROR: Error4 reading " + run.files.Path("INFO.1") + ": line 1", 0), 0u)
      << reports[0];
  EXPECT_GE(run.program.clock.MonotonicMs(), 2000);
  EXPECT_EQ(run.files.ReadFile("PLAYER.DAT"), players);
  EXPECT_EQ(run.files.ReadFile("INFO.1"), hand_off);
}

// With INFO.1 missing, empty, a directory or unopenable, a caller on
// standard input and output (nothing shows the local screen) gets the error
// line as well; on a terminal the local screen shows it and no connection
// is opened, unless the caller is on the /H socket. Nothing is written, and
// the exit code stays 0.
TEST(HostInterfaceRun, BadHandOffFileIsToldToTheCallerToo) {
  struct Case {
    const char* name;
    std::function<void(HostFixture&)> spoil;
    const char* error;
    TerminalMode terminal;
    bool on_socket = false;
  };
  const Case cases[] = {
      {"missing", [](HostFixture&) {}, "Error1 opening ", TerminalMode::kDetached},
      {"empty", [](HostFixture& files) { files.WriteFile("INFO.1", ""); }, "Error3 reading ",
       TerminalMode::kDetached},
      {"directory", [](HostFixture& files) { ::mkdir(files.Path("INFO.1").c_str(), 0755); },
       "Error2 opening ", TerminalMode::kDetached},
      {"unopenable", [](HostFixture& files) { ASSERT_TRUE(MakeUnopenableEntry(files.Path("INFO.1"))); },
       "Error2 opening ", TerminalMode::kDetached},
      {"missing, on a terminal", [](HostFixture&) {}, "Error1 opening ", TerminalMode::kAttached},
      {"missing, on a terminal, the caller on /H", [](HostFixture&) {}, "Error1 opening ",
       TerminalMode::kAttached, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostFixture files;
    files.WritePlayers({files.NewPlayer("A", "a")});
    c.spoil(files);
    std::vector<std::string> args{"/N1", "/G" + files.dir()};
    if (c.on_socket) args.push_back("/H5");
    ProgramUnderTest program(args, c.terminal);
    bool visited = false;
    program.prepare = [&visited](kw::Run& run) {
      run.module_entry = [&visited](kw::Run&) { visited = true; };
    };

    EXPECT_EQ(program.Start(), 0);
    EXPECT_FALSE(visited);
    const std::string message = std::string("ERROR: ") + c.error + files.Path("INFO.1");
    std::string sent;
    for (const std::string& write : program.writes()) sent += write;
    if (c.terminal == TerminalMode::kDetached || c.on_socket) {
      ASSERT_FALSE(program.terminal.sysop_reports().empty());
      EXPECT_EQ(program.terminal.sysop_reports()[0].rfind(message, 0), 0u);
      EXPECT_NE(sent.find(message), std::string::npos) << sent;
    } else {
      EXPECT_EQ(program.caller(), nullptr);
    }
  }
}

}  // namespace
}  // namespace kw
