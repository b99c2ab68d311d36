// The real kelwick program's INSTALL, CONFIG and REMOVE on a pseudo-terminal,
// the dialogs answered with keys as a sysop types them. Each run ends with
// the real two-second pause after a command (what the sysop sees before the
// prompt returns), so these tests wait for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "tests/harness/pty_program.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

std::string Lines(const std::vector<std::string>& lines) { return CrLfLines(lines); }

// The texts as the host game and its players read them.
const std::vector<std::string> kComments = {
    ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
    ";EXAMPLE OF CORRECT USAGE:",
    ";C:\\LORD\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE LORD.EXE INTERJECT NODE #)",
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)",
};
const std::vector<std::string> kNewsFileHeader = {
    "`2  The Daily Happenings....",
    "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-",
};
const char* const kRule =
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-";
const std::vector<std::string> kInstallNotice = {
    " ",
    "  `@Kelwick `$is building a new home out in the Forest. Are you ",
    "  `$interested in dropping by, and `0\"helping\" `$him?  You might ",
    "  `$find some treasures during your visit.  And if you are lucky, ",
    "  `$perhaps he will not catch you trespassing in his home! ",
    kRule,
};
const std::vector<std::string> kRemoveNotice = {
    " ",
    "  `@Bad News!! `!The `@Red Dragon `!destroyed `#Kelwick's `!old home earlier today.",
    "  `#Kelwick `!and his crazy mother vanished after the attack. ",
    kRule,
};

template <typename... Parts>
std::vector<std::string> Joined(const std::vector<std::string>& first, const Parts&... rest) {
  std::vector<std::string> all = first;
  (all.insert(all.end(), rest.begin(), rest.end()), ...);
  return all;
}

// A host directory holding the game's program and a module directory
// holding a copy of kelwick, where the sysop runs it.
class SysopOnPty : public ::testing::Test {
 protected:
  SysopOnPty() {
    host.Write("LORD.EXE", "game");
    fs::copy_file(KELWICK_BINARY, program_path());
  }

  std::string program_path() const { return module.path() + "kelwick"; }
  std::string HostFile(const std::string& name) const { return ReadBytes(host.path() + name); }
  std::string ModuleFile(const std::string& name) const { return ReadBytes(module.path() + name); }
  std::vector<std::string> Entry(const std::string& shown_name) const {
    return ModuleListEntry(program_path(), host.path(), shown_name);
  }

  std::unique_ptr<PtyProgram> Start(const std::string& word, RunAs run_as = RunAs::kTestUser) {
    return std::make_unique<PtyProgram>(PtyLaunch{program_path(), {word}, module.path(), run_as});
  }

  // Waits for a dialog showing `shown`, then types `keys`.
  static bool Answer(PtyProgram& program, std::string_view shown, std::string_view keys) {
    if (!program.WaitFor(shown)) return false;
    program.Type(keys);
    return true;
  }

  // One INSTALL into `host` with its list and news file there already.
  void Install(const char* version_answer, const std::string& version_notice) {
    auto program = Start("INSTALL");
    for (auto [shown, keys] : std::vector<std::pair<std::string, std::string>>{
             {"Okay to install Kelwick's House v4.30 IGM?", "\r"},
             {"Enter path to LORD directory:", host.path() + "\r"},
             {"Include version data", version_answer},
             {version_notice, "\r"},
             {"Enter path to IGM directory:", module.path() + "\r"},
             {"Sysop's First/Last Name:", "Jane Sysop\r"},
             {"Sysop's LORD Name:", "jane\r"},
             {"BBS Name:", "My Board\r"},
             {"Max Visits per Day allowed", "\r"},
             {"Kelwick's House IGM Install Completed", "\r"}})
      ASSERT_TRUE(Answer(*program, shown, keys)) << shown << "\n" << program->screen().Picture();
    EXPECT_EQ(program->ExitCode(), 0);
  }

  TemporaryDirectory host;
  TemporaryDirectory module;
};

TEST_F(SysopOnPty, InstallIntoAFreshHostDirectory) {
  auto program = Start("install");
  for (auto [shown, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Okay to install Kelwick's House v4.30 IGM?", "\r"},
           {"Enter path to LORD directory:", host.path() + "\r"},
           {"3RDPARTY.DAT file! ", "\r"},
           {"A new 3RDPARTY.DAT file has been created", "\r"},
           {"Include version data", "\x1bY"},  // Alt+Y
           {"Version data was included", "\r"},
           {"Enter path to IGM directory:", DropBackslash(module.path()) + "\r"},
           {"Sysop's First/Last Name:", "Jane Sysop\r"},
           {"Sysop's LORD Name:", "jane\r"},
           {"BBS Name:", "My Board\r"},
           {"Max Visits per Day allowed", "\x7f" "4\r"},
           {"LOGNOW.TXT file! ", "\r"},
           {"A new LOGNOW.TXT file has been created", "\r"},
           {"Kelwick's House IGM Install Completed", "\r"}})
    ASSERT_TRUE(Answer(*program, shown, keys)) << shown << "\n" << program->screen().Picture();
  // Its closing pause is timed on the virtual clock (SysopCommand tests).
  EXPECT_EQ(program->ExitCode(), 0);

  EXPECT_EQ(HostFile("3RDPARTY.DAT"), Lines(Joined(kComments, Entry("`!Kelwick's House`0 v4.30"))));
  EXPECT_EQ(HostFile("3RDPARTY.CWI"), Lines(kComments));
  EXPECT_EQ(ModuleFile("KELWICK4.DAT"),
            Lines({host.path(), module.path(), "JANE SYSOP", "JANE", "MY BOARD", "4"}));
  EXPECT_EQ(HostFile("LOGNOW.TXT"),
            Lines(Joined(kNewsFileHeader, kInstallNotice)));
}

TEST_F(SysopOnPty, AVisitStartedFromTheEntryLineInstallWroteReachesTheFrontYard) {
  VisitWorld world({{"Jane", "Jane Caller", nullptr}});
  // The world's directories stand in for the fixture's.
  fs::copy_file(KELWICK_BINARY, world.module_dir() + "kelwick");
  std::ofstream(world.host_dir() + "lord") << "game";
  std::ofstream(world.host_dir() + "3RDPARTY.DAT") << "";
  std::ofstream(world.host_dir() + "LOGNOW.TXT") << "";
  {
    PtyProgram program({world.module_dir() + "kelwick", {"INSTALL"}, world.module_dir()});
    for (auto [shown, keys] : std::vector<std::pair<std::string, std::string>>{
             {"Okay to install", "\r"},
             {"Enter path to LORD directory:", world.host_dir() + "\r"},
             {"Include version data", "n"},
             {"Version data was omitted", "\r"},
             {"Enter path to IGM directory:", world.module_dir() + "\r"},
             {"Sysop's First/Last Name:", "\r"},
             {"Sysop's LORD Name:", "\r"},
             {"BBS Name:", "\r"},
             {"Max Visits per Day allowed", "\r"},
             {"Install Completed", "\r"}})
      ASSERT_TRUE(Answer(program, shown, keys)) << shown << "\n" << program.screen().Picture();
    ASSERT_EQ(program.ExitCode(), 0);
  }
  // The host game puts the node number in place of the '*' and runs the line.
  std::vector<std::string> list = SplitLines(world.ReadHostFile("3RDPARTY.DAT"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], "`!Kelwick's House");
  std::string command = list[0];
  command.replace(command.find('*'), 1, "1");
  std::vector<std::string> words;
  std::istringstream split(command);
  for (std::string word; split >> word;) words.push_back(word);
  ASSERT_EQ(words.size(), 3u);
  world.WriteHandOff(1, 0, 30, 0);
  PtyProgram visit({words[0], {words[1], words[2]}, world.module_dir()});
  ASSERT_TRUE(visit.WaitFor("MORE")) << visit.screen().Picture();
  visit.Type("\r");
  EXPECT_TRUE(visit.WaitFor("What is your choice?")) << visit.screen().Picture();
}

TEST_F(SysopOnPty, InstallTwiceThenOneRemoveTakesBothEntriesOut) {
  const std::vector<std::string> others = {";my list", "/bbs/other/door /N* /G/bbs", "`2Other Door", "; last"};
  host.Write("3RDPARTY.DAT", Lines(others));
  host.Write("LOGNOW.TXT", Lines({"old news"}));
  Install("n", "Version data was omitted");
  Install("y", "Version data was included");
  const std::vector<std::string> both =
      Joined(others, Entry("`!Kelwick's House"), Entry("`!Kelwick's House`0 v4.30"));
  ASSERT_EQ(HostFile("3RDPARTY.DAT"), Lines(both));
  module.Write("KELWPLAY.DAT", "players");

  auto program = Start("REMOVE");
  ASSERT_TRUE(Answer(*program, "Okay to remove Kelwick's House v4.30 IGM?", "\r"));
  ASSERT_TRUE(Answer(*program, "Un-Install Notice was added to LOGNOW.TXT file.", "\r"));
  ASSERT_TRUE(Answer(*program, "First stage of Kelwick's House Un-Install is completed.", "\r"));
  ASSERT_TRUE(Answer(*program, "Do you wish to SKIP deleting IGM data files?", "n"));
  for (int question = 0; question < 7; ++question) {
    ASSERT_TRUE(Answer(*program, "Do you want to delete", "n")) << program->screen().Picture();
    ASSERT_TRUE(Answer(*program, "was not deleted, as requested.", "\r")) << program->screen().Picture();
  }
  EXPECT_EQ(program->ExitCode(), 0);

  EXPECT_EQ(HostFile("3RDPARTY.DAT"), Lines(others));
  EXPECT_EQ(HostFile("3RDPARTY.CWR"), Lines(both));
  EXPECT_EQ(HostFile("3RDPARTY.BAK"), Lines(both));
  EXPECT_FALSE(fs::exists(host.path() + "3RDPARTY.CWI"));
  EXPECT_FALSE(fs::exists(host.path() + "3RDPARTY.xyz"));
  EXPECT_EQ(HostFile("LOGNOW.TXT"),
            Lines(Joined({"old news"}, kInstallNotice, kInstallNotice, kRemoveNotice)));
  EXPECT_EQ(ModuleFile("KELWPLAY.DAT"), "players");
  EXPECT_TRUE(fs::exists(module.path() + "KELWICK4.DAT"));
}

TEST_F(SysopOnPty, RemoveLeavesAListOfOnlyTheEntryEmptyAndDeletesTheFilesAnsweredYes) {
  host.Write("3RDPARTY.DAT", Lines(Entry("`!Kelwick's House")));
  host.Write("LOGNOW.TXT", "");
  module.Write("KELWICK4.DAT", Lines({host.path(), module.path(), "A", "B", "C", "3"}));
  for (const char* name : {"KELWPLAY.DAT", "KELWBACK.DAT", "KELW-USE.TXT", "KELWEDIT.CFG", "KELWHIST.TXT"})
    module.Write(name, name);  // no KELWTIME.DAT

  auto program = Start("REMOVE");
  ASSERT_TRUE(Answer(*program, "Okay to remove", "\r"));
  ASSERT_TRUE(Answer(*program, "Un-Install Notice was added", "\r"));
  ASSERT_TRUE(Answer(*program, "First stage of", "\r"));
  ASSERT_TRUE(Answer(*program, "Do you wish to SKIP", "n"));
  const struct {
    const char* question;
    const char* key;
    const char* answer;
  } steps[] = {
      {"the IGM's Player Database File?", "y", "The IGM's KELWPLAY.DAT file has been deleted."},
      {"the Player Database Backup File?", "n", "Your KELWBACK.DAT file was not deleted, as requested."},
      // Not there: Yes still says it has been deleted.
      {"the Time/Date Usage File?", "y", "The IGM's KELWTIME.DAT file has been deleted."},
      {"the Usage Reports File?", "n", "Your KELW-USE.TXT file was not deleted, as requested."},
      {"the IGM Config File?", "y", "The IGM's KELWICK4.DAT file has been deleted."},
      {"used by KELWEDIT.EXE?", "n", "Your KELWEDIT.CFG file was not deleted, as requested."},
      {"the IGM History File?", "y", "The IGM's KELWHIST.TXT file has been deleted."},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Answer(*program, step.question, step.key)) << program->screen().Picture();
    ASSERT_TRUE(Answer(*program, step.answer, "\r")) << program->screen().Picture();
  }
  EXPECT_EQ(program->ExitCode(), 0);

  EXPECT_EQ(HostFile("3RDPARTY.DAT"), "");
  for (const char* gone : {"KELWPLAY.DAT", "KELWICK4.DAT", "KELWHIST.TXT", "KELWTIME.DAT"})
    EXPECT_FALSE(fs::exists(module.path() + gone)) << gone;
  for (const char* kept : {"KELWBACK.DAT", "KELW-USE.TXT", "KELWEDIT.CFG"})
    EXPECT_EQ(ModuleFile(kept), kept);
}

TEST_F(SysopOnPty, ConfigKeepsTheDirectoriesAndTheSysopAndStoresTheNewNamesAndLimit) {
  module.Write("KELWICK4.DAT", Lines({host.path(), module.path(), "Jane Sysop", "OLDNAME", "Old Board", "2"}));
  auto program = Start("CONFIG");
  const std::string rub_out(12, '\x7f');
  for (auto [shown, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Okay to reconfigure Kelwick's House v4.30 IGM?", "\r"},
           {"The CONFIG process *REPLACES* your", "\r"},
           {"OLDNAME", rub_out + "sir bob\r"},
           {"OLD BOARD", rub_out + "new board\r"},
           {"Max Visits per Day allowed", "\x7f" "4\r"},
           {"Do you wish to SAVE your changes", "y"},
           {"Config File Update is completed.", "\r"}})
    ASSERT_TRUE(Answer(*program, shown, keys)) << shown << "\n" << program->screen().Picture();
  EXPECT_EQ(program->ExitCode(), 0);
  EXPECT_EQ(ModuleFile("KELWICK4.DAT"),
            Lines({host.path(), module.path(), "JANE SYSOP", "SIR BOB", "NEW BOARD", "4"}));
}

// On a UTF-8 terminal a game directory named beyond ASCII ("lörd") is found
// as typed, and stored as the bytes the terminal sent.
TEST_F(SysopOnPty, InstallOnAUtf8TerminalFindsADirectoryNamedBeyondAscii) {
  const std::string lord = host.path() + "l\xc3\xb6rd/";
  fs::create_directory(lord);
  std::ofstream(lord + "LORD.EXE") << "game";
  std::ofstream(lord + "3RDPARTY.DAT") << "";
  std::ofstream(lord + "LOGNOW.TXT") << "";
  auto program = std::make_unique<PtyProgram>(
      PtyLaunch{.program = program_path(),
                .args = {"INSTALL"},
                .directory = module.path(),
                .lang = "C.UTF-8"});
  for (auto [shown, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Okay to install Kelwick's House v4.30 IGM?", "\r"},
           {"Enter path to LORD directory:", lord + "\r"},
           {"Include version data", "n"},
           {"Version data was omitted", "\r"},
           {"Enter path to IGM directory:", module.path() + "\r"},
           {"Sysop's First/Last Name:", "\r"},
           {"Sysop's LORD Name:", "\r"},
           {"BBS Name:", "\r"},
           {"Max Visits per Day allowed", "\r"},
           {"Kelwick's House IGM Install Completed", "\r"}})
    ASSERT_TRUE(Answer(*program, shown, keys)) << shown << "\n" << program->screen().Picture();
  EXPECT_EQ(program->ExitCode(), 0);
  EXPECT_EQ(ReadBytes(lord + "3RDPARTY.DAT"),
            Lines(ModuleListEntry(program_path(), lord, "`!Kelwick's House")));
  EXPECT_EQ(SplitLines(ModuleFile("KELWICK4.DAT"))[0], lord);
}

TEST_F(SysopOnPty, ConfigWithoutItsFileEndsAfterTheErrorBox) {
  auto program = Start("CONFIG");
  ASSERT_TRUE(Answer(*program, "Okay to reconfigure", "\r"));
  ASSERT_TRUE(Answer(*program, "Unable to find KELWICK4.DAT! Have you installed yet?", "\r"))
      << program->screen().Picture();
  EXPECT_TRUE(program->ScreenHolds("Searched for:  " + module.path() + "KELWICK4.DAT"));
  // It ended on an error; that it ends at once, without the pause that
  // follows a command, is timed on the virtual clock
  // (SysopCommand.ConfigWithoutItsFileEndsAtOnceAfterTheErrorBox).
  EXPECT_EQ(program->ExitCode(), 2);
  EXPECT_FALSE(fs::exists(module.path() + "KELWICK4.DAT"));
}

// A command draws on the alternate screen: once it ends, the sysop's screen
// is back as it was, with only the error a command ended on below it. (The
// saved case waits for the real closing pause.)
TEST_F(SysopOnPty, TheSysopsScreenComesBackWithOnlyTheErrorBelowIt) {
  const std::string settings = Lines({host.path(), module.path(), "Jane Sysop", "OLDNAME", "Old Board", "2"});
  const struct {
    const char* name;
    bool installed;  // KELWICK4.DAT there
    std::vector<std::pair<std::string, std::string>> answers;
    int exit_code;
    std::vector<std::string> below;  // the rows under the shell's afterwards
  } cases[] = {
      {"CONFIG saved", true,
       {{"Okay to reconfigure", "\r"},
        {"The CONFIG process *REPLACES* your", "\r"},
        {"OLDNAME", "\r"},
        {"OLD BOARD", "\r"},
        {"Max Visits per Day allowed", "\r"},
        {"Do you wish to SAVE your changes", "y"},
        {"Config File Update is completed.", "\r"}},
       0, {}},
      {"CONFIG without its file", false,
       {{"Okay to reconfigure", "\r"}, {"Have you installed yet?", "\r"}},
       2,
       {"KELWICK CONFIG ERROR #1: Unable to find KELWICK4.DAT! Have you installed yet?",
        "Searched for:  " + module.path() + "KELWICK4.DAT"}},
  };
  constexpr const char* kShell = "sysop@board:~$ kelwick CONFIG\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.installed)
      module.Write("KELWICK4.DAT", settings);
    else
      fs::remove(module.path() + "KELWICK4.DAT");
    PtyProgram program({.program = program_path(),
                        .args = {"CONFIG"},
                        .directory = module.path(),
                        .shell_screen = kShell});
    for (const auto& [shown, keys] : c.answers)
      ASSERT_TRUE(Answer(program, shown, keys)) << shown << "\n" << program.screen().Picture();
    EXPECT_EQ(program.ExitCode(), c.exit_code);
    EXPECT_TRUE(DrewOnTheAlternateScreenOnly(program.output()));
    std::vector<std::string> rows(LocalScreen::kRows);
    rows[0] = "sysop@board:~$ kelwick CONFIG";
    std::copy(c.below.begin(), c.below.end(), rows.begin() + 1);
    for (int row = 1; row <= LocalScreen::kRows; ++row) EXPECT_EQ(program.Row(row), rows[row - 1]);
    EXPECT_EQ(program.screen().CursorScreenRow(), 2 + static_cast<int>(c.below.size()));
  }
}

// The whole screen as one text, rows joined, so a message that runs over a
// row's end is found whole.
std::string ScreenText(const LocalScreen& screen) {
  std::string text;
  for (int row = 1; row <= LocalScreen::kRows; ++row) text += screen.RowText(row);
  return text;
}

TEST_F(SysopOnPty, AModuleListThatMayNotBeWrittenIsNamedAndLeftAsItWasWithItsCopies) {
  // The commands run as an unprivileged user for whom the list is read-only,
  // in directories open to everyone (so a rename over the list would work).
  const std::string list = Lines({";mine", "/x /N*", "x"});
  host.Write("3RDPARTY.DAT", list);
  host.Write("LOGNOW.TXT", "news\r\n");
  for (const char* copy : {"3RDPARTY.CWI", "3RDPARTY.CWR", "3RDPARTY.BAK"}) host.Write(copy, copy);
  module.Write("KELWICK4.DAT", Lines({host.path(), module.path(), "A", "B", "C", "3"}));
  fs::permissions(host.path() + "3RDPARTY.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(host.path(), fs::perms::all);
  fs::permissions(module.path(), fs::perms::all);
  const std::string expected = "I/O error: cannot open for writing " + host.path() + "3RDPARTY.DAT: Permission denied";

  {
    auto program = Start("INSTALL", RunAs::kUnprivileged);
    ASSERT_TRUE(Answer(*program, "Okay to install", "\r"));
    ASSERT_TRUE(Answer(*program, "Enter path to LORD directory:", host.path() + "\r"));
    EXPECT_EQ(program->ExitCode(), 2);
    EXPECT_NE(ScreenText(program->screen()).find(expected), std::string::npos) << program->screen().Picture();
  }
  {
    auto program = Start("REMOVE", RunAs::kUnprivileged);
    ASSERT_TRUE(Answer(*program, "Okay to remove", "\r"));
    EXPECT_EQ(program->ExitCode(), 2);
    EXPECT_NE(ScreenText(program->screen()).find(expected), std::string::npos) << program->screen().Picture();
  }
  EXPECT_EQ(HostFile("3RDPARTY.DAT"), list);
  for (const char* copy : {"3RDPARTY.CWI", "3RDPARTY.CWR", "3RDPARTY.BAK"}) EXPECT_EQ(HostFile(copy), copy);
  EXPECT_EQ(HostFile("LOGNOW.TXT"), "news\r\n");
  EXPECT_EQ(ModuleFile("KELWICK4.DAT"), Lines({host.path(), module.path(), "A", "B", "C", "3"}));
  EXPECT_FALSE(fs::exists(host.path() + "3RDPARTY.DAX"));
}

// CONFIG in a module directory its user may not write: the file error is
// on the terminal once (the run's end used to write it again below the
// first), and KELWICK4.DAT stays as it was.
TEST_F(SysopOnPty, ConfigInAReadOnlyModuleDirectoryShowsItsFileErrorOnce) {
  const std::string config = Lines({host.path(), module.path(), "Jane Sysop", "OLDNAME", "Old Board", "2"});
  module.Write("KELWICK4.DAT", config);
  fs::permissions(module.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  auto program = Start("CONFIG", RunAs::kUnprivileged);
  // The configuration's lock is the first thing it may not make.
  ASSERT_TRUE(Answer(*program, "Okay to reconfigure", "\r"));
  EXPECT_EQ(program->ExitCode(), 2);
  const std::string screen = ScreenText(program->screen());
  EXPECT_EQ(Occurrences(screen, "I/O error: "), 1) << program->screen().Picture();
  EXPECT_NE(screen.find(module.path()), std::string::npos) << program->screen().Picture();
  EXPECT_EQ(ModuleFile("KELWICK4.DAT"), config);
}

}  // namespace
}  // namespace kw
