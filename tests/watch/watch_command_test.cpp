// WATCH started without a terminal: the node a word names is no answer to a
// dialog, so it refuses as the dialog commands do without theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/run_in_process.h"

namespace kw {
namespace {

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

}  // namespace
}  // namespace kw
