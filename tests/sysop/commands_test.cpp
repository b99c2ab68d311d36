// INSTALL, CONFIG and REMOVE in-process: the dialogs answered with scripted
// keys on virtual time, the host's and the module's files read back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/news_file.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/pc_keys.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

// Takes the name exactly as spelled, which matters where a test tells 3RDPARTY.DAT from
// 3rdparty.dat.
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A host directory with the game's program, and a module directory holding
// this program, for one command run in-process.
class SysopCommand : public ::testing::Test {
 protected:
  SysopCommand() {
    // Each test starts with a host directory that passes the check for the game; a test of another
    // spelling has to remove this file first.
    host.Write("LORD.EXE", "game");
  }

  // Call this before using module_dir or program_path: both are empty until then and describe the
  // latest program only. The module directory belongs to the returned program, so keep that alive
  // while its files are read back.
  std::unique_ptr<ProgramUnderTest> Program(const std::string& word) {
    auto program = std::make_unique<ProgramUnderTest>(std::vector<std::string>{word});
    program->directory.Write("kelwick", "program");
    module_dir = program->directory.path();
    program_path = module_dir + "kelwick";
    return program;
  }

  // The answers of an INSTALL that creates nothing on the way.
  static std::string InstallAnswers(const std::string& lord, const std::string& igm) {
    // In order: OK, the host directory, no version data, the module directory, three names, the
    // visit limit and the success box. The backspace wipes the digit already in the limit field,
    // so that 3 is stored and not appended to it.
    return "\r" + lord + "\r" + "n\r" + igm + "\r" + "Jane Sysop\r" + "jane\r" + "My Board\r" + "\b3\r" + "\r";
  }

  TemporaryDirectory host;
  std::string module_dir;
  std::string program_path;
};

// Both directory questions are first answered with a directory that fails, then with the right
// one. The keys are one continuous script, so a dialog too many or too few shifts every later
// answer; keys_left() of 0 shows that the script was used up exactly.
TEST_F(SysopCommand, InstallAsksAgainUntilEachDirectoryHoldsItsProgram) {
  auto program = Program("install");
  host.Write("3RDPARTY.DAT", CrLfLines({"; mine", "/other/door /N*", "`2Other"}));
  host.Write("LOGNOW.TXT", CrLfLines({"news"}));
  TemporaryDirectory empty;  // holds neither program, only directories of their names
  // Directories with the programs' names must not pass for the programs, so a check for mere
  // existence would fail this test.
  std::filesystem::create_directory(empty.path() + "lord");
  std::filesystem::create_directory(empty.path() + "kelwick");
  program->terminal.AddKeys("\r");                           // OK to install
  program->terminal.AddKeys(empty.path() + "\r" + "\r");     // no LORD.EXE there: error #1
  program->terminal.AddKeys(host.path() + "\r");
  program->terminal.AddKeys("y\r");                          // version data, and its notice
  program->terminal.AddKeys(empty.path() + "\r" + "\r");     // no program there: error #3
  program->terminal.AddKeys(module_dir + "\r");
  // One Escape for each of the three names and one for the visit limit.
  program->terminal.AddKeys("\x1b\x1b\x1b\x1b");             // names cancelled, visits cancelled
  program->terminal.AddKeys("\r");                           // success
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  EXPECT_EQ(program->clock.slept_ms(), 2000);

  // The path after /G carries no trailing separator, while KELWICK4.DAT below stores the same
  // directory with it.
  const std::string entry = program_path + " /N* /G" + DropBackslash(host.path());
  EXPECT_EQ(
      ReadBytes(host.path() + "3RDPARTY.DAT"),
      CrLfLines({"; mine", "/other/door /N*", "`2Other", entry, "`!Kelwick's House`0 v4.30"}));
  // The .CWI file holds the list as it was before the entry was added.
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.CWI"),
            CrLfLines({"; mine", "/other/door /N*", "`2Other"}));
  // Cancelled names are empty; a cancelled visit limit is 5.
  EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"),
            CrLfLines({host.path(), module_dir, "", "", "", "5"}));
  std::vector<std::string> news = {"news"};
  // Both iterators have to come from the same container, so this relies on InstallNotice() giving
  // the same object at each call.
  news.insert(news.end(), InstallNotice().begin(), InstallNotice().end());
  EXPECT_EQ(ReadBytes(host.path() + "LOGNOW.TXT"), CrLfLines(news));

  // The error boxes were shown with their texts.
  bool saw_error_1 = false, saw_error_3 = false;
  // The boxes are gone by the end of the run, so the screens recorded along the way are searched,
  // and one hit in any of them is enough.
  for (const LocalScreen& screen : program->screens_at_keys()) {
    saw_error_1 |= screen.Picture().find("LORD.EXE does not exist in that directory!") != std::string::npos;
    saw_error_3 |= screen.Picture().find("KELWICK.EXE does not exist in that directory!!") != std::string::npos;
  }
  EXPECT_TRUE(saw_error_1);
  EXPECT_TRUE(saw_error_3);
}

TEST_F(SysopCommand, InstallFindsTheHostGameByItsLinuxNameAndTakesAPathWithoutSeparator) {
  auto program = Program("INSTALL");
  std::filesystem::remove(host.path() + "LORD.EXE");
  host.Write("Lord", "game");
  host.Write("3rdparty.dat", "");
  host.Write("lognow.txt", "");
  // Both directories are typed without their last separator; the expected KELWICK4.DAT has it put
  // back.
  program->terminal.AddKeys(InstallAnswers(DropBackslash(host.path()), DropBackslash(module_dir)));
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  // The files as the host spells them; the names upper-cased, the game name
  // in capitals as typed.
  EXPECT_EQ(
      ReadBytes(host.path() + "3rdparty.dat"),
      CrLfLines({program_path + " /N* /G" + DropBackslash(host.path()), "`!Kelwick's House"}));
  // A list created under the capital spelling would leave the host's own lower-case file without
  // the entry.
  EXPECT_FALSE(Exists(host.path() + "3RDPARTY.DAT"));
  EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"),
            CrLfLines({host.path(), module_dir, "JANE SYSOP", "JANE", "MY BOARD", "3"}));
}

// Every way out of either directory prompt ends INSTALL with a line saying
// so and every file as it was: nothing is written before both directories
// are known, not the missing list the error box announced, not the list's
// copy, and the old KELWICK4.DAT stays.
TEST_F(SysopCommand, InstallCancelledAtADirectoryPromptChangesNothing) {
  struct WayOut {
    const char* name;
    std::function<void(ScriptedTerminal&)> keys;
  } ways_out[] = {
      {"Esc", [](ScriptedTerminal& t) { t.AddKeys("\x1b"); }},
      {"the Cancel button", [](ScriptedTerminal& t) { t.AddKeys("\t\t\r"); }},
      {"Alt-C", [](ScriptedTerminal& t) { t.AddExtendedKey(scan::AltOf('c')); }},
      {"Ctrl-C", [](ScriptedTerminal& t) { t.AddKeys("\x03"); }},
  };
  const std::string old_config = CrLfLines({"/old/lord/", "/old/igm/", "A", "B", "C", "2"});
  for (const bool at_second_prompt : {false, true}) {
    for (const bool list_there : {true, false}) {
      for (const WayOut& way : ways_out) {
        SCOPED_TRACE(std::string(way.name) + (at_second_prompt ? " at the IGM prompt" : " at the LORD prompt") +
                     (list_there ? "" : ", list missing"));
        std::filesystem::remove(host.path() + "3RDPARTY.DAT");
        if (list_there) host.Write("3RDPARTY.DAT", CrLfLines({"/other /N*", "`2Other"}));
        auto program = Program("INSTALL");
        program->directory.Write("KELWICK4.DAT", old_config);
        program->terminal.AddKeys("\r");  // OK to install
        if (at_second_prompt) {
          program->terminal.AddKeys(host.path() + "\r");
          if (!list_there) program->terminal.AddKeys("\r\r");  // error #2, its notice
          program->terminal.AddKeys("n\r");                   // version data, its notice
          program->terminal.AddKeys("/nowhere\r\r");          // a wrong one asks again
        } else {
          program->terminal.AddKeys("/nowhere\r\r");
        }
        way.keys(program->terminal);
        program->terminal.AddKeys("\r");  // the line that says so
        EXPECT_EQ(program->Start(), 0);
        EXPECT_EQ(program->terminal.keys_left(), 0u);
        ASSERT_FALSE(program->screens_at_keys().empty());
        EXPECT_NE(program->screens_at_keys().back().Picture().find("Nothing was changed."),
                  std::string::npos);
        EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"), old_config);
        if (list_there)
          EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), CrLfLines({"/other /N*", "`2Other"}));
        else
          EXPECT_FALSE(Exists(host.path() + "3RDPARTY.DAT"));
        EXPECT_FALSE(Exists(host.path() + "3RDPARTY.CWI"));
        EXPECT_FALSE(Exists(host.path() + "LOGNOW.TXT"));
      }
    }
  }
}

// "." and "../host" typed at the prompts are stored as the absolute
// directories they name, in the entry and in KELWICK4.DAT alike.
TEST_F(SysopCommand, InstallStoresRelativeDirectoriesAsAbsoluteOnes) {
  auto program = Program("INSTALL");
  host.Write("3RDPARTY.DAT", "");
  host.Write("LOGNOW.TXT", "");
  const std::string relative_host =
      std::filesystem::relative(host.path(), module_dir).string();  // "../kelwick-test-..."
  ASSERT_EQ(relative_host.rfind("..", 0), 0u);
  program->terminal.AddKeys(InstallAnswers(relative_host, "."));
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  const std::string real_host = std::filesystem::canonical(host.path()).string() + "/";
  const std::string real_module = std::filesystem::canonical(module_dir).string() + "/";
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"),
            CrLfLines({program_path + " /N* /G" + DropBackslash(real_host), "`!Kelwick's House"}));
  EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"),
            CrLfLines({real_host, real_module, "JANE SYSOP", "JANE", "MY BOARD", "3"}));
}

// The game splits the entry's command line at blanks: a game directory with
// a blank is refused and asked for again; a program whose own path holds one
// is refused before anything is asked or written, with exit code 2.
TEST_F(SysopCommand, InstallRefusesBlanksTheGameWouldSplitTheEntryAt) {
  {
    auto program = Program("INSTALL");
    const std::string spaced = host.path() + "my lord/";
    std::filesystem::create_directory(spaced);
    host.Write("my lord/LORD.EXE", "game");
    host.Write("3RDPARTY.DAT", "");
    host.Write("LOGNOW.TXT", "");
    program->terminal.AddKeys("\r" + spaced + "\r" + "\r");  // refused, its box
    program->terminal.AddKeys(InstallAnswers(host.path(), module_dir).substr(1));
    EXPECT_EQ(program->Start(), 0);
    EXPECT_EQ(program->terminal.keys_left(), 0u);
    bool refused = false;
    for (const LocalScreen& screen : program->screens_at_keys())
      refused |= screen.Picture().find("at blanks") != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"),
              CrLfLines({program_path + " /N* /G" + DropBackslash(host.path()), "`!Kelwick's House"}));
    EXPECT_FALSE(Exists(spaced + "3RDPARTY.DAT"));
  }
  {
    TemporaryDirectory parent;
    const std::string run_dir = parent.path() + "my igm/";
    std::filesystem::create_directory(run_dir);
    parent.Write("my igm/kelwick", "program");
    host.Write("3RDPARTY.DAT", "");
    ProgramUnderTest program({"INSTALL"}, TerminalMode::kAttached, run_dir);
    program.terminal.AddKeys("\r" "\r");  // OK to install, the refusal
    EXPECT_EQ(program.Start(), 2);
    EXPECT_EQ(program.terminal.keys_left(), 0u);
    ASSERT_FALSE(program.screens_at_keys().empty());
    EXPECT_NE(program.screens_at_keys().back().Picture().find("my igm/kelwick"), std::string::npos);
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), "");
    EXPECT_FALSE(Exists(run_dir + "KELWICK4.DAT"));
  }
}

// A directory name beyond ASCII typed on a UTF-8 terminal reaches the file
// system as the bytes the terminal sent; the field shows it in code page 437.
TEST_F(SysopCommand, InstallTakesADirectoryTypedInUtf8AsItsBytes) {
  auto program = Program("INSTALL");
  const std::string lord = host.path() + "l\xc3\xb6rd/";  // "lörd" in UTF-8
  std::filesystem::create_directory(lord);
  host.Write("l\xc3\xb6rd/LORD.EXE", "game");
  host.Write("l\xc3\xb6rd/3RDPARTY.DAT", "");
  host.Write("l\xc3\xb6rd/LOGNOW.TXT", "");
  program->terminal.AddKeys("\r");
  program->terminal.AddUtf8Keys(lord);
  program->terminal.AddKeys("\r" "n\r");
  program->terminal.AddKeys(module_dir + "\r" + "\r\r\r\r" + "\r");
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  EXPECT_EQ(ReadBytes(lord + "3RDPARTY.DAT"),
            CrLfLines({program_path + " /N* /G" + DropBackslash(lord), "`!Kelwick's House"}));
  EXPECT_EQ(SplitLines(ReadBytes(module_dir + "KELWICK4.DAT"))[0], lord);
  // The field showed the name in code page 437: "l", 0x94, "rd".
  bool shown = false;
  for (const LocalScreen& screen : program->screens_at_keys())
    shown |= screen.Picture().find("l\x94rd/") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(SysopCommand, DeclinedConfirmationsChangeNothing) {
  for (const char* word : {"INSTALL", "CONFIG"}) {
    SCOPED_TRACE(word);
    // A new program for each word also means a new module_dir, so the configuration is written
    // again in each pass; the host directory is shared by both.
    auto program = Program(word);
    program->directory.Write("KELWICK4.DAT",
                             CrLfLines({host.path(), module_dir, "A", "B", "C", "2"}));
    // Cancels the first box. The command still ends with status 0 and the usual two-second pause.
    program->terminal.AddKeys("c");
    EXPECT_EQ(program->Start(), 0);
    EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"),
              CrLfLines({host.path(), module_dir, "A", "B", "C", "2"}));
    EXPECT_FALSE(Exists(host.path() + "3RDPARTY.DAT"));
    EXPECT_EQ(program->clock.slept_ms(), 2000);
  }
}

TEST_F(SysopCommand, WithoutATerminalNothingIsAskedAndNothingChanges) {
  for (const char* word : {"INSTALL", "config", "Remove"}) {
    SCOPED_TRACE(word);
    // Built directly, since Program() gives no choice of terminal mode. The fixture's module_dir
    // stays empty here, so the paths come from program.directory.
    ProgramUnderTest program({word}, TerminalMode::kDetached);
    program.directory.Write("KELWICK4.DAT",
                            CrLfLines({host.path(), program.directory.path(), "", "", "", "2"}));
    // The list holds an entry of this very program, so a REMOVE that went ahead unasked would show
    // in the comparison below.
    host.Write("3RDPARTY.DAT", CrLfLines({program.directory.path() + "kelwick /N* /G", "x"}));
    EXPECT_EQ(program.Start(), 2);
    ASSERT_EQ(program.terminal.sysop_reports().size(), 1u);
    EXPECT_NE(program.terminal.sysop_reports()[0].find("needs a terminal"), std::string::npos);
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"),
              CrLfLines({program.directory.path() + "kelwick /N* /G", "x"}));
    EXPECT_TRUE(Exists(program.directory.path() + "KELWICK4.DAT"));
    EXPECT_FALSE(Exists(host.path() + "LOGNOW.TXT"));
    // The refusal comes at once, without the two-second pause that a declined command still makes.
    EXPECT_EQ(program.clock.slept_ms(), 0);
  }
}

// The visit limit's preset is the limit in the file: Cancel keeps it, and so
// does Enter on the preset; the cancelled names are the old ones in capitals.
TEST_F(SysopCommand, ConfigCancelledPromptsKeepTheOldNamesInCapitalsAndTheOldLimit) {
  for (const char* limit_keys : {"\x1b", "\r"}) {
    SCOPED_TRACE(limit_keys);
    auto program = Program("CONFIG");
    program->directory.Write(
        "KELWICK4.DAT", CrLfLines({host.path(), module_dir, "Jane Sysop", "jane", "My Board", "2"}));
    program->terminal.AddKeys("\r\r");        // OK, the notice
    program->terminal.AddKeys("\x1b\x1b");    // both names cancelled
    program->terminal.AddKeys(limit_keys);   // the limit cancelled, or its preset taken
    program->terminal.AddKeys("y\r");         // save, success
    EXPECT_EQ(program->Start(), 0);
    EXPECT_EQ(program->terminal.keys_left(), 0u);
    EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"),
              CrLfLines({host.path(), module_dir, "JANE SYSOP", "JANE", "MY BOARD", "2"}));
  }
}

TEST_F(SysopCommand, ConfigAnsweredNoWritesNothing) {
  auto program = Program("CONFIG");
  const std::string before = CrLfLines({host.path(), module_dir, "Jane", "jane", "Board", "2"});
  program->directory.Write("KELWICK4.DAT", before);
  // Four backspaces wipe a four-letter name and bob replaces it, the next two prompts are accepted
  // as they stand, and n refuses to save. Since one answer differs from the file, an unwanted
  // write could not go unnoticed.
  program->terminal.AddKeys("\r\r" "\b\b\b\bbob\r" "\r" "\r" "n\r");
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"), before);
}

TEST_F(SysopCommand, ConfigWithTheModuleDirectoryGoneEndsAfterItsErrorBox) {
  auto program = Program("CONFIG");
  program->directory.Write("KELWICK4.DAT",
                           CrLfLines({host.path(), "/no/such/dir/", "A", "B", "C", "2"}));
  program->terminal.AddKeys("\r\r");  // OK, the error box
  EXPECT_EQ(program->Start(), 2);  // it ended on an error
  EXPECT_EQ(program->clock.slept_ms(), 3000);  // its own 3 seconds, not the 2 after a command
  ASSERT_FALSE(program->screens_at_keys().empty());
  EXPECT_NE(program->screens_at_keys().back().Picture().find("/no/such/dir/KELWICK4.DAT! Have you"),
            std::string::npos);
  // The box also reaches the board's log, one report a line of its text.
  EXPECT_EQ(program->terminal.sysop_reports(),
            (std::vector<std::string>{
                "KELWICK CONFIG ERROR #2: Unable to find /no/such/dir/KELWICK4.DAT! Have you "
                "installed yet?",
                "Searched for:  /no/such/dir/KELWICK4.DAT"}));
}

TEST_F(SysopCommand, ConfigWithoutItsFileEndsAtOnceAfterTheErrorBox) {
  auto program = Program("CONFIG");
  program->terminal.AddKeys("\r\r");  // OK, the error box
  EXPECT_EQ(program->Start(), 2);
  // At once: not the 2 seconds that follow a command.
  EXPECT_EQ(program->clock.slept_ms(), 0);
  EXPECT_FALSE(std::filesystem::exists(module_dir + "KELWICK4.DAT"));
}

TEST_F(SysopCommand, RemoveWithoutConfigurationEndsBeforeTheCleanUp) {
  auto program = Program("REMOVE");
  program->directory.Write("KELWPLAY.DAT", "x");
  program->terminal.AddKeys("\r\r");  // OK, the error box
  EXPECT_EQ(program->Start(), 2);  // it ended on an error
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  EXPECT_EQ(program->clock.slept_ms(), 3000);
  EXPECT_TRUE(Exists(module_dir + "KELWPLAY.DAT"));
  ASSERT_FALSE(program->terminal.sysop_reports().empty());
  EXPECT_EQ(program->terminal.sysop_reports().front(),
            "KELWICK Un-INSTALL ERROR #1: Unable to find IGM config file!  Have you installed yet?");
}

TEST_F(SysopCommand, RemoveOnAHostWithoutAListCreatesItWithItsCommentsAndKeepsThem) {
  auto program = Program("REMOVE");
  program->directory.Write("KELWICK4.DAT", CrLfLines({host.path(), module_dir, "", "", "", "2"}));
  // OK, error #2, the notice, the news error and its notice, two success
  // boxes, then skip the clean-up and its advisory.
  program->terminal.AddKeys("\r" "\r\r" "\r\r" "\r\r" "y\r");
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  // The list is created with these comment lines and then rewritten without this program's entry.
  // As there is none to take out, the list, the .CWR file and the .BAK file all end up the same.
  std::vector<std::string> comments(std::begin(kModuleListComments), std::end(kModuleListComments));
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), CrLfLines(comments));
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.CWR"), CrLfLines(comments));
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.BAK"), CrLfLines(comments));
  // The news file did not exist either, so it starts with its two header lines and the notice
  // follows them.
  std::vector<std::string> news{kNewsHeader[0], kNewsHeader[1]};
  news.insert(news.end(), RemoveNotice().begin(), RemoveNotice().end());
  EXPECT_EQ(ReadBytes(host.path() + "LOGNOW.TXT"), CrLfLines(news));
  EXPECT_EQ(program->clock.slept_ms(), 3000 + 2000);
  EXPECT_TRUE(Exists(module_dir + "KELWICK4.DAT"));
}

TEST_F(SysopCommand, DeclinedRemoveStillFindsTheFilesToCleanUp) {
  auto program = Program("REMOVE");
  // Kept apart from the program's own directory, so the deletions below can only succeed if the
  // path is taken from KELWICK4.DAT.
  TemporaryDirectory igm;  // the module's files where KELWICK4.DAT says
  program->directory.Write("KELWICK4.DAT", CrLfLines({host.path(), igm.path(), "", "", "", "2"}));
  igm.Write("KELWPLAY.DAT", "x");
  igm.Write("KELWHIST.TXT", "x");
  host.Write("3RDPARTY.DAT", CrLfLines({program_path + " /N* /G/x", "name"}));
  // Cancel; start the deletion; Yes to the database, No to the rest but the
  // history notes.
  program->terminal.AddKeys("c" "n\r" "y\r" "n\r" "n\r" "n\r" "n\r" "n\r" "y\r");
  EXPECT_EQ(program->Start(), 0);
  EXPECT_EQ(program->terminal.keys_left(), 0u);
  EXPECT_FALSE(Exists(igm.path() + "KELWPLAY.DAT"));
  EXPECT_FALSE(Exists(igm.path() + "KELWHIST.TXT"));
  // Cancelling the removal leaves the entry in the list, even though the clean-up after it deletes
  // files.
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"),
            CrLfLines({program_path + " /N* /G/x", "name"}));
}

// INSTALL then REMOVE on every shape a hand-made or DOS-era module list
// ends in: the entry lands on lines of its own in the file's line-end style,
// before a Ctrl-Z that ends the text, and REMOVE leaves every other line as
// it was (a last line INSTALL had to end keeps that line end).
TEST_F(SysopCommand, InstallThenRemoveKeepsEveryOtherLineOfEveryListShape) {
  TemporaryDirectory run_dir;
  run_dir.Write("kelwick", "program");
  const std::string me = run_dir.path() + "kelwick";
  const std::string entry = me + " /N* /G" + DropBackslash(host.path());
  const std::string shown = "`!Kelwick's House";
  // `before` holds "A" and "B" for another module's two lines; "E" stands for
  // the entry, "N" for its name, "|" for the line end the case uses.
  struct Case {
    const char* name;
    const char* line_end;
    std::string before, installed, removed;
  } cases[] = {
      {"CR LF", "\r\n", "A|B|", "A|B|E|N|", "A|B|"},
      {"LF", "\n", "A|B|", "A|B|E|N|", "A|B|"},
      {"CR", "\r", "A|B|", "A|B|E|N|", "A|B|"},
      {"CR LF, last line unended", "\r\n", "A|B", "A|B|E|N|", "A|B|"},
      {"LF, last line unended", "\n", "A|B", "A|B|E|N|", "A|B|"},
      {"CR, last line unended", "\r", "A|B", "A|B|E|N|", "A|B|"},
      {"one line, no line end at all", "\r\n", "B", "B|E|N|", "B|"},
      {"empty", "\r\n", "", "E|N|", ""},
      {"only a CR LF", "\r\n", "|", "|E|N|", "|"},
      {"only an LF", "\n", "|", "|E|N|", "|"},
      {"Ctrl-Z after the last line", "\r\n", "A|B|\x1a", "A|B|E|N|\x1a", "A|B|\x1a"},
      {"Ctrl-Z on an unended LF line", "\n", "A|B\x1a", "A|B|E|N|\x1a", "A|B|\x1a"},
      {"only a Ctrl-Z", "\r\n", "\x1a", "E|N|\x1a", "\x1a"},
  };
  const auto bytes = [&](const Case& c, const std::string& shape) {
    std::string text;
    for (char part : shape) {
      if (part == 'A') text += "/other/door /N*";
      else if (part == 'B') text += "`2Other";
      else if (part == 'E') text += entry;
      else if (part == 'N') text += shown;
      else if (part == '|') text += c.line_end;
      else text += part;
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Write("3RDPARTY.DAT", bytes(c, c.before));
    host.Write("LOGNOW.TXT", "");
    {
      ProgramUnderTest install({"INSTALL"}, TerminalMode::kAttached, run_dir.path());
      install.terminal.AddKeys(InstallAnswers(host.path(), run_dir.path()));
      EXPECT_EQ(install.Start(), 0);
      EXPECT_EQ(install.terminal.keys_left(), 0u);
    }
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), bytes(c, c.installed));
    {
      // OK, the two success boxes, skip the clean-up and its advisory.
      ProgramUnderTest remove({"REMOVE"}, TerminalMode::kAttached, run_dir.path());
      remove.terminal.AddKeys("\r" "\r\r" "y\r");
      EXPECT_EQ(remove.Start(), 0);
      EXPECT_EQ(remove.terminal.keys_left(), 0u);
    }
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), bytes(c, c.removed));
  }
}

TEST(AppendTextLines, EndsTheLastLineAndGoesBeforeACtrlZ) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"a news file with CR LF", "x\r\n", "x\r\nn1\r\nn2\r\n"},
      {"an unended LF line", "x\ny", "x\ny\nn1\nn2\n"},
      {"a mixed file takes its last line end", "x\r\ny\nz", "x\r\ny\nz\nn1\nn2\n"},
      {"no file", "", "n1\r\nn2\r\n"},
      {"bytes after the Ctrl-Z stay after it", "x\r\n\x1agarbage", "x\r\nn1\r\nn2\r\n\x1agarbage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    const std::string name = dir.path() + "LOGNOW.TXT";
    if (!c.before.empty()) dir.Write("LOGNOW.TXT", c.before);
    VirtualClock clock;
    AppendLinesLocked({"n1", "n2"}, name, clock);
    EXPECT_EQ(ReadBytes(name), c.after);
    EXPECT_FALSE(Exists(dir.path() + "LOGNOW.TXX"));
  }
}

// A declined REMOVE leaves the entry in the game's list: the clean-up then
// keeps KELWICK4.DAT, whatever the sysop answers, and says why, so the next
// REMOVE still finds the game's directory and takes the entry out. Once the
// entry is gone the file goes as asked.
TEST_F(SysopCommand, DeclinedRemoveKeepsTheConfigurationTheNextRemoveNeeds) {
  auto declined = Program("REMOVE");
  const std::string config = CrLfLines({host.path(), module_dir, "", "", "", "2"});
  declined->directory.Write("KELWICK4.DAT", config);
  declined->directory.Write("KELWPLAY.DAT", "x");
  const std::vector<std::string> others = {"/other /N*", "`2Other"};
  std::vector<std::string> list = ModuleListEntry(program_path, host.path(), "`!Kelwick's House");
  list.insert(list.begin(), others.begin(), others.end());
  host.Write("3RDPARTY.DAT", CrLfLines(list));
  host.Write("LOGNOW.TXT", "");
  // Cancel; start the deletion; Yes to every file.
  declined->terminal.AddKeys("c" "n\r" "y\ry\ry\ry\ry\ry\ry\r");
  EXPECT_EQ(declined->Start(), 0);
  EXPECT_EQ(declined->terminal.keys_left(), 0u);
  EXPECT_EQ(ReadBytes(module_dir + "KELWICK4.DAT"), config);
  EXPECT_FALSE(Exists(module_dir + "KELWPLAY.DAT"));
  bool said_why = false;
  for (const LocalScreen& screen : declined->screens_at_keys())
    said_why |= screen.Picture().find("Your KELWICK4.DAT file was kept:") != std::string::npos;
  EXPECT_TRUE(said_why);

  // OK, the two success boxes, then Yes to every file again.
  ProgramUnderTest again({"REMOVE"}, TerminalMode::kAttached, module_dir);
  again.terminal.AddKeys("\r" "\r\r" "n\r" "y\ry\ry\ry\ry\ry\ry\r");
  EXPECT_EQ(again.Start(), 0);
  EXPECT_EQ(again.terminal.keys_left(), 0u);
  EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), CrLfLines(others));
  EXPECT_FALSE(Exists(module_dir + "KELWICK4.DAT"));
}

TEST(RemoveHostEntry, TakesOutEveryEntryOfThisProgramAndKeepsTheRestInOrder) {
  const std::string me = "/bbs/lord/kelwick/kelwick";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> kept;
  } cases[] = {
      {"two entries among others",
       {";comment", me + " /N* /G/bbs/lord", "`!Kelwick's House", "/other /N*", "`2Other",
        me + " /N* /G/bbs/lord", "`!Kelwick's House`0 v4.30", ";end"},
       {";comment", "/other /N*", "`2Other", ";end"}},
      {"only the entry", {me + " /N* /G/bbs/lord", "`!Kelwick's House"}, {}},
      {"the path in another case", {"/BBS/LORD/KELWICK/KELWICK /N*", "x", "y"}, {"y"}},
      {"a comment naming the program takes its next line along", {";" + me, "`2Other", "z"}, {"z"}},
      {"another copy's entry stays", {"/elsewhere/kelwick /N*", "x"}, {"/elsewhere/kelwick /N*", "x"}},
      {"a last line without its line end, and a long one",
       {std::string(300, 'q'), me, "name"}, {std::string(300, 'q')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory host;
    std::string text = CrLfLines(c.lines);
    host.Write("3RDPARTY.DAT", text.substr(0, text.size() - 2));
    host.Write("3RDPARTY.xyz", "leftover");
    VirtualClock clock;
    RemoveHostEntry(host.path() + "3RDPARTY.DAT", host.path() + "3RDPARTY.xyz", me, clock);
    // The file's last line has no line end; kept, it stays without one.
    std::string kept = CrLfLines(c.kept);
    if (!c.kept.empty() && c.kept.back() == c.lines.back()) kept.resize(kept.size() - 2);
    EXPECT_EQ(ReadBytes(host.path() + "3RDPARTY.DAT"), kept);
    EXPECT_FALSE(Exists(host.path() + "3RDPARTY.xyz"));
    EXPECT_FALSE(Exists(host.path() + "3RDPARTY.DAX"));
  }
}

// Another process appending to the module list and the news under their
// locks while REMOVE rewrites the list and adds its notice, again and again:
// none of its lines may be lost. (Real processes and the real clock: the
// lock protocol is what is tested.)
TEST(RemoveHostEntry, LosesNoLineAnotherProcessAppendsMeanwhile) {
  TemporaryDirectory host;
  const std::string me = "/bbs/kelwick/kelwick";
  const std::string list = host.Write("3RDPARTY.DAT", CrLfLines({me + " /N* /G/bbs", "name"}));
  const std::string news = host.Write("LOGNOW.TXT", "");
  // With 200 microseconds of sleep after each number the child runs for at least 20 ms, which
  // leaves the parent time for many rounds.
  constexpr int kLines = 100;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SystemClock clock;
    for (int i = 0; i < kLines; ++i) {
      for (const std::string* file : {&list, &news}) {
        // The lock is scoped to one pass of the inner loop, so the child takes the two files'
        // locks one after the other and not nested.
        HeldLock lock = LockFile(*file, clock);
        AppendToFile(lock, *file, "line " + std::to_string(i) + "\r\n");
      }
      ::usleep(200);
    }
    ::_exit(0);
  }
  SystemClock clock;
  int rounds = 0, status = 0;
  // With WNOHANG the call returns 0 while the child still runs, and its pid, with status filled
  // in, once it has ended. Each round puts the entry back at its end, so the next round has
  // something to remove again.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    RemoveHostEntry(list, host.path() + "3RDPARTY.xyz", me, clock);
    AppendLinesLocked(RemoveNotice(), news, clock);
    AppendLinesLocked(ModuleListEntry(me, "/bbs", "name"), list, clock);
    ++rounds;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Guards against an empty success: with hardly any rounds the two processes would not have
  // competed for the files.
  EXPECT_GT(rounds, 10);
  for (const std::string* file : {&list, &news}) {
    SCOPED_TRACE(*file);
    const std::vector<std::string> lines = SplitLines(ReadBytes(*file));
    int next = 0;
    for (const std::string& line : lines)
      if (line.rfind("line ", 0) == 0 && line == "line " + std::to_string(next)) ++next;
    EXPECT_EQ(next, kLines);
  }
  // The notices stayed whole: each of its lines as often as the first.
  const std::string text = ReadBytes(news);
  // Counts the second line of the notice in the news, which must occur once for each round of the
  // parent.
  size_t count = 0;
  for (size_t at = text.find(RemoveNotice()[1]); at != std::string::npos; at = text.find(RemoveNotice()[1], at + 1))
    ++count;
  EXPECT_EQ(count, static_cast<size_t>(rounds));
}

TEST(SysopText, Helpers) {
  EXPECT_EQ(StripColourCodes("`!Kelwick's House`0 v4.30"), "Kelwick's House v4.30");
  // A code is a backquote with the character after it: the pair of backquotes goes as one code,
  // and the lone one at the end is dropped too.
  EXPECT_EQ(StripColourCodes("a``b`"), "ab");
  // The text looked for comes first and the text searched second. The last of these three searches
  // a text one letter too short.
  EXPECT_TRUE(ContainsNoCase("/Bbs/Kelwick", "x /bbs/KELWICK /N*"));
  EXPECT_FALSE(ContainsNoCase("/bbs/kelwick", "/bbs"));
  EXPECT_FALSE(ContainsNoCase("/bbs/kelwick", "/bbs/kelwic"));
  // Either kind of separator is taken off the end; a path without one, or an empty one, comes back
  // unchanged.
  EXPECT_EQ(DropBackslash("/bbs/lord/"), "/bbs/lord");
  EXPECT_EQ(DropBackslash("C:\\LORD\\"), "C:\\LORD");
  EXPECT_EQ(DropBackslash("/bbs/lord"), "/bbs/lord");
  EXPECT_EQ(DropBackslash(""), "");
  EXPECT_EQ(ModuleListEntry("/m/kelwick", "/bbs/lord/", "n"),
            (std::vector<std::string>{"/m/kelwick /N* /G/bbs/lord", "n"}));
  // An empty host directory leaves a bare /G.
  EXPECT_EQ(ModuleListEntry("/m/kelwick", "", "n")[0], "/m/kelwick /N* /G");
}

}  // namespace
}  // namespace kw
