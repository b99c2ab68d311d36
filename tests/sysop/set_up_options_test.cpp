// INSTALL, CONFIG and REMOVE answered by their options, in-process without a
// terminal: the same files and news as the dialogs, plain lines instead of
// boxes, and a wrong option refused before anything changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/news_file.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "sysop/command_helpers.h"
#include "tests/sysop/board.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) { return fs::exists(path); }

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The whole life of the module on a board set up by a script: INSTALL from
// options, a caller's visit, CHECK, REMOVE from options, none of them with a
// terminal or a pause.
TEST(SetUpOptions, InstallThenAVisitThenRemoveWithoutATerminal) {
  VisitWorld world({PlayerSpec{}});
  world.WriteHandOff(1, 0);
  const std::string game = world.host_dir(), module = world.module_dir();
  Board stand_ins;  // its game's program and this program, copied in
  fs::copy_file(stand_ins.game_dir() + "LORD.EXE", game + "LORD.EXE");
  fs::copy_file(stand_ins.program_path(), module + "kelwick");

  // The module directory given as ".", where the command runs: stored as
  // the absolute directory it names.
  const CommandRun install = RunDetached(
      {"INSTALL", "--game", game, "--module", ".", "--sysop", "Jane Sysop", "--sysop-name",
       "jane", "--board=My Board", "--visits", "4", "--version-in-menu"},
      module);
  EXPECT_EQ(install.exit_code, 0);
  EXPECT_EQ(install.reported, std::vector<std::string>{});
  EXPECT_EQ(install.slept_ms, 0);
  // The boxes' texts as lines: the list and the news were missing.
  EXPECT_TRUE(Holds(install.printed,
                    "KELWICK Notice: A new 3RDPARTY.DAT file has been created, using"));
  EXPECT_TRUE(Holds(install.printed, "VERSION DATA USAGE: Version data was included in "
                                     "3RDPARTY.DAT IGM entry lines."));
  EXPECT_EQ(install.printed.back(),
            "KELWICK INSTALL SUCCESS: Kelwick's House IGM Install Completed");
  std::vector<std::string> comments(std::begin(kModuleListComments), std::end(kModuleListComments));
  std::vector<std::string> list = comments;
  list.push_back(module + "kelwick /N* /G" + DropBackslash(game));
  list.push_back("`!Kelwick's House`0 v4.30");
  EXPECT_EQ(world.ReadHostFile("3RDPARTY.DAT"), CrLfLines(list));
  EXPECT_EQ(world.ReadModuleFile("KELWICK4.DAT"),
            CrLfLines({game, module, "JANE SYSOP", "JANE", "MY BOARD", "4"}));
  std::vector<std::string> news{kNewsHeader[0], kNewsHeader[1]};
  news.insert(news.end(), InstallNotice().begin(), InstallNotice().end());
  EXPECT_EQ(world.ReadHostFile("LOGNOW.TXT"), CrLfLines(news));
  // The visit log is on from the start.
  EXPECT_EQ(world.ReadModuleFile("KELWVLOG.TXT"), "");

  VisitOptions visit;
  visit.keys = "\rH\rNN\r";  // through the front yard and home again
  visit.random = ThenNothingOnTheWayOut({});
  const VisitResult visited = RunVisit(world, visit);
  EXPECT_EQ(visited.exit_code, 0);
  EXPECT_TRUE(Contains(visited.transcript, "Front Yard:  What is your choice?"));
  ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
  const std::vector<std::string> logged = SplitLines(world.ReadModuleFile("KELWVLOG.TXT"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(" ended=normal"), std::string::npos) << logged[0];

  // A board that has been visited is as healthy as a new one.
  const CommandRun check = RunDetached({"CHECK"}, module);
  EXPECT_EQ(check.exit_code, 0) << ::testing::PrintToString(check.printed);

  const CommandRun remove = RunDetached({"REMOVE", "--yes"}, module);
  EXPECT_EQ(remove.exit_code, 0);
  EXPECT_EQ(remove.reported, std::vector<std::string>{});
  EXPECT_EQ(remove.slept_ms, 0);
  EXPECT_EQ(world.ReadHostFile("3RDPARTY.DAT"), CrLfLines(comments));
  EXPECT_EQ(world.ReadHostFile("3RDPARTY.BAK"), CrLfLines(list));
  news.insert(news.end(), RemoveNotice().begin(), RemoveNotice().end());
  EXPECT_EQ(world.ReadHostFile("LOGNOW.TXT"), CrLfLines(news));
  for (const char* name : {"KELWPLAY.DAT", "KELWBACK.DAT", "KELWTIME.DAT", "KELW-USE.TXT",
                           "KELWICK4.DAT"})
    EXPECT_FALSE(Exists(module + name)) << name;
  EXPECT_TRUE(Holds(remove.printed,
                    "KELWPLAY.DAT DELETION: The IGM's KELWPLAY.DAT file has been deleted."));
}

// Settings that cannot be written end the run before the game is pointed at
// the module: its list and its news stay as they were.
TEST(SetUpOptions, InstallWhoseSettingsCannotBeWrittenLeavesTheGameAlone) {
  Board board;
  fs::create_symlink("/nowhere", board.module_dir() + "KELWICK4.DAT");
  const FilePictures before = board.Picture();
  const CommandRun install = board.Install();
  EXPECT_EQ(install.exit_code, 2);
  EXPECT_EQ(board.Picture(), before);
}

TEST(SetUpOptions, RemoveKeepsTheDataFilesWhenAsked) {
  Board board;
  ASSERT_EQ(board.Install().exit_code, 0);
  board.module.Write("KELWPLAY.DAT", std::string(109, 'v'));
  const CommandRun remove = board.Run({"REMOVE", "--keep-data", "--yes"});
  EXPECT_EQ(remove.exit_code, 0);
  EXPECT_EQ(ReadBytes(board.game_dir() + "3RDPARTY.DAT"),
            CrLfLines({std::begin(kModuleListComments), std::end(kModuleListComments)}));
  EXPECT_EQ(ReadBytes(board.module_dir() + "KELWPLAY.DAT"), std::string(109, 'v'));
  EXPECT_TRUE(Exists(board.module_dir() + "KELWICK4.DAT"));
  EXPECT_TRUE(Holds(remove.printed, "KELWICK ADVISORY: The IGM data files deletion process was "
                                    "SKIPPED as requested."));
}

// CONFIG's options change what they give; the rest stays as Cancel keeps
// it in the dialogs (the names in capitals, the limit as it was).
TEST(SetUpOptions, ConfigChangesWhatItIsGivenAndKeepsTheRest) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names_and_limit;  // the last four lines
  } cases[] = {
      {{"--visits", "2"}, {"Jane Sysop", "jane", "My Board", "2"}},
      {{"--board", "Night Owl"}, {"Jane Sysop", "jane", "NIGHT OWL", "4"}},
      {{"--sysop-name=knight", "--board", "", "--visits=5"}, {"Jane Sysop", "KNIGHT", "", "5"}},
      // A shell's UTF-8 is stored as the code page 437 the game shows, and a
      // name's length counts its characters.
      {{"--board", "Caf\xc3\xa9 Noir", "--sysop-name", std::string(10, 'a') + [] {
          std::string accents;
          for (int i = 0; i < 10; ++i) accents += "\xc3\xa9";
          return accents;
        }()},
       {"Jane Sysop", std::string(10, 'a') + std::string(10, '\x82'), "Caf\x82 Noir", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    Board board;
    board.module.Write("KELWICK4.DAT", CrLfLines({board.game_dir(), board.module_dir(),
                                                  "Jane Sysop", "jane", "My Board", "4"}));
    std::vector<std::string> words{"CONFIG"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const CommandRun config = board.Run(words);
    EXPECT_EQ(config.exit_code, 0);
    EXPECT_EQ(config.slept_ms, 0);
    std::vector<std::string> expected{board.game_dir(), board.module_dir()};
    for (const std::string& line : c.names_and_limit) expected.push_back(UpperAscii(line));
    EXPECT_EQ(ReadBytes(board.module_dir() + "KELWICK4.DAT"), CrLfLines(expected));
    ASSERT_FALSE(config.printed.empty());
    EXPECT_EQ(config.printed.front(),
              "KELWICK CONFIG SUCCESS: Kelwick's House IGM's Config File Update is completed.");
  }
}

// Every wrong or missing answer: exit code 2, a line on standard error saying
// what is wrong, nothing on standard output and nothing changed.
TEST(SetUpOptions, AWrongOptionChangesNothing) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const Board&)> words;
    const char* said;
  };
  const auto install_with = [](const char* option, std::string value) {
    return [option, value](const Board& b) {
      std::vector<std::string> words = b.InstallWords();
      auto at = std::find(words.begin(), words.end(), option);
      at[1] = value.empty() ? at[1] : value;
      return words;
    };
  };
  const auto install_without = [](const char* option) {
    return [option](const Board& b) {
      std::vector<std::string> words = b.InstallWords();
      auto at = std::find(words.begin(), words.end(), option);
      words.erase(at, at + 2);
      return words;
    };
  };
  const auto install_and = [](std::vector<std::string> more) {
    return [more](const Board& b) {
      std::vector<std::string> words = b.InstallWords();
      words.insert(words.end(), more.begin(), more.end());
      return words;
    };
  };
  const auto words = [](std::vector<std::string> given) {
    return [given](const Board&) { return given; };
  };
  const Case cases[] = {
      {"INSTALL without --game", install_without("--game"), "missing --game"},
      {"INSTALL without --visits and --board",
       [](const Board& b) {
         std::vector<std::string> words = b.InstallWords();
         words.resize(words.size() - 4);
         return words;
       },
       "missing --board, --visits"},
      {"a value missing at the end", install_and({"--sysop"}), "--sysop needs a value"},
      {"a value missing before the next option",
       [](const Board& b) {
         return std::vector<std::string>{"INSTALL", "--game", "--module", b.module_dir()};
       },
       "--game needs a value"},
      {"an unknown option", install_and({"--colour", "blue"}), "unknown option --colour"},
      {"a word that is no option", install_and({"now"}), "unexpected word \"now\""},
      {"an option given twice", install_and({"--visits", "4"}), "--visits is given twice"},
      {"a switch given a value", install_and({"--version-in-menu=yes"}),
       "--version-in-menu takes no value"},
      {"a game directory without the game", install_with("--game", "/"),
       "--game / holds neither LORD.EXE nor lord"},
      {"a module directory without this program", install_with("--module", "/"),
       "--module / holds neither kelwick nor KELWICK.EXE"},
      {"visits not a number", install_with("--visits", "three"),
       "--visits takes a number from 1 to 5, not \"three\""},
      {"visits with more after the number", install_with("--visits", "3x"),
       "--visits takes a number from 1 to 5"},
      {"no visits", install_with("--visits", "0"), "--visits takes a number from 1 to 5"},
      {"too many visits", install_with("--visits", "6"), "--visits takes a number from 1 to 5"},
      {"a game name longer than its prompt takes",
       install_with("--sysop-name", std::string(21, 'n')), "--sysop-name is longer than 20"},
      {"a board name with a line end", install_with("--board", "Mine\r\nEVIL"),
       "--board holds a control character"},
      {"a board name the game cannot show", install_with("--board", "Euro \xe2\x82\xac"),
       "--board holds a character code page 437 lacks"},
      {"a sysop's name longer than its prompt takes",
       install_with("--sysop", std::string(80, 's')), "--sysop is longer than 79"},
      {"CONFIG with the real name it does not ask", words({"CONFIG", "--sysop", "Jane"}),
       "unknown option --sysop"},
      {"CONFIG with too many visits", words({"CONFIG", "--visits", "9"}),
       "--visits takes a number from 1 to 5"},
      {"REMOVE without --yes", words({"REMOVE", "--keep-data"}), "--yes is missing"},
      {"REMOVE with a value for --yes", words({"REMOVE", "--yes=please"}),
       "--yes takes no value"},
      {"REMOVE with an unknown option", words({"REMOVE", "--yes", "--force"}),
       "unknown option --force"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    ASSERT_EQ(board.Install().exit_code, 0);
    const FilePictures before = board.Picture();
    const std::vector<std::string> given = c.words(board);
    const CommandRun run = board.Run(given);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.printed, std::vector<std::string>{});
    ASSERT_EQ(run.reported.size(), 2u) << ::testing::PrintToString(run.reported);
    EXPECT_NE(run.reported[0].find(c.said), std::string::npos) << run.reported[0];
    EXPECT_TRUE(run.reported[0].starts_with("kelwick " + given[0] + ": ")) << run.reported[0];
    EXPECT_TRUE(run.reported[0].ends_with("; nothing was changed.")) << run.reported[0];
    EXPECT_TRUE(run.reported[1].starts_with("usage: kelwick " + given[0] + " ")) << run.reported[1];
    EXPECT_EQ(board.Picture(), before);
  }
}

// On a board that was never installed, CONFIG and REMOVE say so as their
// dialogs do, on standard error, and end with 2.
TEST(SetUpOptions, ConfigAndRemoveOnABoardNeverInstalled) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"CONFIG", "--visits", "2"},
        std::vector<std::string>{"REMOVE", "--yes"}}) {
    SCOPED_TRACE(words[0]);
    Board board;
    const FilePictures before = board.Picture();
    const CommandRun run = board.Run(words);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.printed, std::vector<std::string>{});
    ASSERT_FALSE(run.reported.empty());
    EXPECT_NE(run.reported[0].find("Have you installed yet?"), std::string::npos);
    EXPECT_EQ(run.slept_ms, 0);
    EXPECT_EQ(board.Picture(), before);
  }
}

}  // namespace
}  // namespace kw
