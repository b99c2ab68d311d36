// WATCH and NODES as commands: WATCH started without a terminal, and the
// line NODES writes of a node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysop/commands.h"
#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

// The node a word names is no answer to a dialog, so WATCH refuses as the
// dialog commands do without theirs.
TEST(WatchCommand, WithoutATerminalItRefusesWithOrWithoutANode) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"WATCH"}, std::vector<std::string>{"watch", "2"}}) {
    SCOPED_TRACE(words.size());
    ProgramUnderTest program(words, TerminalMode::kDetached);
    EXPECT_EQ(program.Start(), 2);
    ASSERT_EQ(program.terminal.sysop_reports().size(), 1u);
    EXPECT_EQ(program.terminal.sysop_reports()[0].rfind("kelwick WATCH: needs a terminal", 0), 0u)
        << program.terminal.sysop_reports()[0];
  }
}

TEST(NodesCommand, ALineOfANodeSaysWhoWhereAndSinceWhenInPlainText) {
  CalendarTime since;
  since.year = 2027, since.month = 1, since.day = 2, since.hour = 5, since.minute = 7;
  struct Case {
    const char* name;
    watch::NodeSummary node;
    const char* line;
  };
  const Case cases[] = {
      {"in the house, colour codes dropped",
       {3, 99, "`2Jane Caller", "`%Sir `0Jane", 41, "Kitchen", 0, false},
       "Node 3: Jane Caller, playing Sir Jane, 41 minutes left, in Kitchen, since 2027-01-02 "
       "05:07"},
      {"before the game and the house, a console holding the keys",
       {12, 99, "Test Caller", "", 1, "", 0, true},
       "Node 12: Test Caller, not in the game yet, 1 minute left, since 2027-01-02 05:07, a "
       "console holds its keys"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(NodeLine(test.node, since), test.line);
  }
}

}  // namespace
}  // namespace kw
