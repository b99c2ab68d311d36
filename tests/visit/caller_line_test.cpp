// Where the caller is, as the game's hand-off file and the switches say, in
// whole runs in-process: a caller's line the board names for a visit the
// hand-off file calls local is not used, and the sysop is told so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/visit/visit_world.h"

namespace kw {
namespace {

bool AnyHolds(const std::vector<LocalScreen>& screens, const std::string& text) {
  return std::any_of(screens.begin(), screens.end(), [&](const LocalScreen& screen) {
    return screen.Picture().find(text) != std::string::npos;
  });
}

TEST(CallerLine, ALineNamedForALocalVisitIsReportedAndTheVisitRunsLocally) {
  const std::string kRunsHere = "  The visit runs on this screen, not on that line.";
  const struct {
    const char* name;
    std::vector<std::string> switches;
    std::string report;  // empty: none
  } cases[] = {
      {"a socket", {"/H5"},
       "\xFE Not using the caller's socket /H5: INFO.1 names a local visit (port 0)."},
      {"a port to connect back to", {"/P2323", "/H5"},
       "\xFE Not using the board's port /P2323: INFO.1 names a local visit (port 0)."},
      {"no line named", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisitWorld world(std::vector<PlayerSpec>{PlayerSpec{}});
    world.WriteConfig(5);
    world.WriteHandOff(1, 0, 60, /*port=*/0);
    std::vector<std::string> args{"/N1", "/G" + world.host_dir()};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    ProgramUnderTest program(args, TerminalMode::kAttached, world.module_dir());
    for (int32_t value : ThenNothingOnTheWayOut({})) program.random.Add(value);
    // The sysop plays at the node's keyboard: version screen, head back to
    // town, the porch, no stats, no reports, goodbye.
    const std::string keys = std::string("\rH") + kPastThePorch + "NN\r";
    for (size_t i = 0; i < keys.size(); ++i)
      program.terminal.AddKey(keys[i], static_cast<int64_t>(i + 1) * 30000);
    EXPECT_EQ(program.Start(), 0);
    EXPECT_EQ(program.caller(), nullptr);
    ASSERT_EQ(world.VisitorsOnDisk().size(), 1u);
    const std::vector<std::string>& reports = program.terminal.sysop_reports();
    if (c.report.empty()) {
      EXPECT_FALSE(AnyHolds(program.screens_presented(), kRunsHere));
      continue;
    }
    EXPECT_NE(std::find(reports.begin(), reports.end(), c.report), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), kRunsHere), reports.end());
    EXPECT_TRUE(AnyHolds(program.screens_presented(), c.report));
  }
}

}  // namespace
}  // namespace kw
