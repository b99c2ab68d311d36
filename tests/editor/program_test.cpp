// The editor's start and end: KELWEDIT.CFG asked for and written, /DEBUG in
// any case, the messages for a missing or empty database, the credits, the
// cursor hidden while it runs, and no terminal at all.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "editor/editor.h"
#include "editor/record_access.h"
#include "tests/editor/editor_fixture.h"

namespace kw::editor {
namespace {

class EditorProgram : public ::testing::Test {
 protected:
  int Start(std::vector<std::string> args = {}) {
    Services services;
    services.clock = &clock;
    services.terminal = &keyboard;
    services.current_dir = directory.path();
    services.program_path = directory.path() + "kelwedit";
    services.args = std::move(args);
    return RunEditor(services);
  }
  bool ShownAtAKey(std::string_view text) const { return keyboard.ShownAtAKey(text); }

  VirtualClock clock;
  ScriptedTerminal terminal{clock, TerminalMode::kAttached};
  KeyScreensTerminal keyboard{terminal};
  TemporaryDirectory directory;
};

TEST_F(EditorProgram, WithoutATerminalEndsAtOnceWithExitCodeTwo) {
  ScriptedTerminal detached(clock, TerminalMode::kDetached);
  Services services;
  services.clock = &clock;
  services.terminal = &detached;
  services.current_dir = directory.path();
  EXPECT_EQ(RunEditor(services), 2);
  ASSERT_EQ(detached.sysop_reports().size(), 1u);
  EXPECT_NE(detached.sysop_reports()[0].find("kelwedit: needs a terminal"), std::string::npos);
  EXPECT_FALSE(FileThere(directory.path() + "KELWEDIT.CFG"));
}

TEST_F(EditorProgram, TheRealProgramWithoutATerminalSaysSoOnStandardError) {
  const std::string errors = directory.path() + "errors";
  const std::string command = "cd '" + directory.path() + "' && '" KELWEDIT_BINARY
                              "' </dev/null >/dev/null 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadBytes(errors),
            "kelwedit: needs a terminal to show its screen on, and standard input or output is "
            "not one; nothing was changed.\n");
  EXPECT_FALSE(FileThere(directory.path() + "KELWEDIT.CFG"));
}

TEST_F(EditorProgram, AsksForTheDirectoryWritesItAndSaysWhenTheDatabaseIsMissing) {
  terminal.AddKeys("Module\r");
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(ShownAtAKey(" Installation "));
  EXPECT_TRUE(ShownAtAKey("Enter directory path to Kelwick's House IGM"));
  // The directory keeps its case; the separator is added.
  EXPECT_EQ(ReadBytes(directory.path() + "KELWEDIT.CFG"), "Module/\r\n");
  const LocalScreen& shown = terminal.presented();
  EXPECT_EQ(Row(shown, 2), "  ERROR:  KELWEDIT could not locate Kelwick's House's KELWPLAY.DAT");
  EXPECT_EQ(Row(shown, 3), "  file, which is REQUIRED for you to edit database records.");
  EXPECT_EQ(Row(shown, 5), "  KELWEDIT looked for this file, which was not found:");
  EXPECT_EQ(Row(shown, 6), "    Module/KELWPLAY.DAT");
  EXPECT_EQ(Row(shown, 8), "  Terminating KELWEDIT immediately.");
  EXPECT_TRUE(shown.CursorVisible());
}

TEST_F(EditorProgram, ADirectoryTypedInUtf8IsWrittenAsItsBytes) {
  terminal.AddUtf8Keys("M\xc3\xb6" "dule\r");  // "Mödule"
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(ReadBytes(directory.path() + "KELWEDIT.CFG"), "M\xc3\xb6" "dule/\r\n");
}

TEST_F(EditorProgram, CancelledInstallationWritesAnEmptyLine) {
  terminal.AddKey('\x1b');
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(ReadBytes(directory.path() + "KELWEDIT.CFG"), "\r\n");
  EXPECT_TRUE(Shows(terminal.presented(), "    KELWPLAY.DAT"));
}

TEST_F(EditorProgram, AnEmptyLineMeansTheCurrentDirectory) {
  directory.Write("kelwedit.cfg", "\r\n");
  directory.Write("KELWPLAY.DAT", DatabaseBytes({Player("Jane", "Lady")}));
  terminal.AddKeys("q\r");
  EXPECT_EQ(Start(), 0);
  ASSERT_EQ(keyboard.at_keys.size(), 2u);
  EXPECT_EQ(Row(keyboard.at_keys[0], 4), "  (1) Real Name       : Jane");
  EXPECT_FALSE(keyboard.at_keys[0].CursorVisible());
  // Q ends the loop; the credits box follows, then the cursor comes back.
  EXPECT_TRUE(Shows(keyboard.at_keys[1], " Kelwick's House Player Database Editor Credits: "));
  EXPECT_TRUE(Shows(keyboard.at_keys[1], "KELWEDIT.EXE v1.10"));
  EXPECT_TRUE(Shows(keyboard.at_keys[1], "Officially released on:  August 30th, 2007."));
  EXPECT_TRUE(Shows(keyboard.at_keys[1], "Utility Path: KELWPLAY.DAT"));
  EXPECT_TRUE(terminal.presented().CursorVisible());
  EXPECT_EQ(terminal.restore_calls(), 1);
}

TEST_F(EditorProgram, ADatabaseWithoutAWholeRecordEndsWithItsMessage) {
  directory.Write("KELWEDIT.CFG", directory.path() + "\r\n");
  for (const std::string& bytes : {std::string(), std::string(50, 'x')}) {
    SCOPED_TRACE(bytes.size());
    directory.Write("KELWPLAY.DAT", bytes);
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(Shows(terminal.presented(), "holds"));
    EXPECT_TRUE(Shows(terminal.presented(), "no whole player record"));
    EXPECT_EQ(ReadBytes(directory.path() + "KELWPLAY.DAT"), bytes);
  }
}

TEST_F(EditorProgram, ADatabaseLargerThanItCanPageIsRefusedBeforeAnythingShows) {
  directory.Write("KELWEDIT.CFG", "\r\n");
  const std::string database = directory.path() + "KELWPLAY.DAT";
  // Sparse files of about 234 GB that take no disk: the most records a
  // 32-bit record number counts, and one more.
  for (const int64_t records : {kMostRecords, kMostRecords + 1}) {
    SCOPED_TRACE(records);
    keyboard.at_keys.clear();
    WriteSparseDatabase(database, records, {{0, Player("Jane", "Lady")}});
    terminal.AddKeys("q\r");
    const bool refused = records > kMostRecords;
    EXPECT_EQ(Start(), refused ? 2 : 0);  // a refusal is an end on a reported error
    const LocalScreen& shown = terminal.presented();
    EXPECT_EQ(Shows(shown, "more records than the editor can page through: at most 2,147,483,647."),
              refused);
    EXPECT_EQ(Shows(shown, "KELWEDIT looked in this file:"), refused);
    EXPECT_EQ(keyboard.at_keys.empty(), refused) << "nothing is shown or asked";
    if (!refused) {
      EXPECT_EQ(Row(keyboard.at_keys[0], 2),
                "     KELWPLAY.DAT Record Number:  1 of 2147483647");
    }
    EXPECT_EQ(FileSize(database), records * static_cast<int64_t>(kVisitorRecordSize));
    while (terminal.keys_left() > 0) terminal.PollKey(clock.MonotonicMs());
  }
}

TEST_F(EditorProgram, AFailedReadEndsTheRunWithItsReport) {
  directory.Write("KELWEDIT.CFG", "\r\n");
  std::filesystem::create_directory(directory.path() + "KELWPLAY.DAT");
  EXPECT_EQ(Start(), 2);
  // A directory where the database is to be is refused when it is sized.
  EXPECT_TRUE(Shows(terminal.presented(), "I/O error: cannot open"));
  EXPECT_TRUE(Shows(terminal.presented(), "is a directory"));
  EXPECT_TRUE(terminal.presented().CursorVisible());
  EXPECT_EQ(terminal.restore_calls(), 1);
  EXPECT_FALSE(FileThere(directory.path() + "KELWPLAY.DAX"));
}

// A directory line with a control byte names KELWEDIT.CFG's setting as the
// bad one. With a NUL after the current directory's path, the system used to
// be given the current directory itself and the report named that.
TEST_F(EditorProgram, AControlByteInTheDirectoryNamesTheSetting) {
  const struct {
    const char* name;
    std::string line;
    std::string byte_at;
  } cases[] = {
      {"NUL after the current directory", directory.path() + std::string("\0old/", 5),
       "0x00 at character " + std::to_string(directory.path().size() + 1)},
      {"escape", "/bbs/\x1b[2Jigm/", "0x1B at character 6"},
      {"tab", "/bbs/\tigm/", "0x09 at character 6"},
      {"delete", "\x7f/bbs/", "0x7F at character 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    directory.Write("KELWEDIT.CFG", c.line + "\r\n");
    const std::string expected = "ERROR: the module directory set in " + directory.path() +
                                 "KELWEDIT.CFG holds the control byte " + c.byte_at;
    EXPECT_EQ(Start(), 2);
    ASSERT_FALSE(terminal.sysop_reports().empty());
    EXPECT_EQ(terminal.sysop_reports().back().substr(0, expected.size()), expected);
    std::string rows;
    for (int row = 1; row <= LocalScreen::kRows; ++row) rows += terminal.presented().RowText(row);
    EXPECT_NE(rows.find(expected), std::string::npos) << terminal.presented().Picture();
    EXPECT_EQ(ReadBytes(directory.path() + "KELWEDIT.CFG"), c.line + "\r\n");
    EXPECT_FALSE(FileThere(directory.path() + "KELWPLAY.DAT"));
    EXPECT_TRUE(terminal.presented().CursorVisible());
  }
}

TEST_F(EditorProgram, DebugInAnyCaseOpensThePlayerNumber) {
  directory.Write("KELWEDIT.CFG", "\r\n");
  directory.Write("KELWPLAY.DAT", DatabaseBytes({Player("Jane", "Lady", 9)}));
  for (const char* word : {"/debug", "/Debug", "/DEBUG"}) {
    SCOPED_TRACE(word);
    keyboard.at_keys.clear();
    terminal.AddKeys("37\rq\r");
    EXPECT_EQ(Start({word}), 0);
    EXPECT_TRUE(ShownAtAKey(" LORD Player Number Change "));
    EXPECT_EQ(DecodeVisitorRecords(ReadBytes(directory.path() + "KELWPLAY.DAT"))[0].PlayerNumber,
              7);
    directory.Write("KELWPLAY.DAT", DatabaseBytes({Player("Jane", "Lady", 9)}));
  }
  // Any other word leaves the field display-only.
  keyboard.at_keys.clear();
  terminal.AddKeys("3q\r");
  EXPECT_EQ(Start({"/DEBUGX"}), 0);
  EXPECT_FALSE(ShownAtAKey(" LORD Player Number Change "));
  EXPECT_EQ(DecodeVisitorRecords(ReadBytes(directory.path() + "KELWPLAY.DAT"))[0].PlayerNumber, 9);
}

}  // namespace
}  // namespace kw::editor
