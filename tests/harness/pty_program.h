// A real program on a pseudo-terminal of 80 x 25, for the process-level
// tests: what it draws is read back through our own ANSI interpreter into a
// LocalScreen, keys are typed on the controller side, and its exit code is
// waited for. The program gets plain bytes (LANG=C), so code page 437 comes
// through as it is.
//
//   PtyProgram program({KELWICK_BINARY, {"INSTALL"}, directory});
//   ASSERT_TRUE(program.WaitFor("Enter path to LORD directory:"));
//   program.Type("/bbs/lord\r");
//   EXPECT_EQ(program.ExitCode(), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace kw {

// Who the program runs as: "nobody" when the tests run as root, so that file
// modes apply to it, or the tests' own user.
enum class RunAs { kTestUser, kUnprivileged };

struct PtyLaunch {
  std::string program;
  std::vector<std::string> args;
  std::string directory;  // the program's current directory ("" keeps ours)
  RunAs run_as = RunAs::kTestUser;
  // The locale the program sees: "C" draws code page 437, a UTF-8 locale
  // ("C.UTF-8") makes the terminal a UTF-8 one.
  std::string lang = "C";
  // Variables set for the program, each "NAME=value".
  std::vector<std::string> environment = {};
  // Whether the terminal answers a cursor position request ("ESC [ 6 n")
  // with where its cursor stands, as a terminal emulator does.
  enum class PositionRequests { kIgnored, kAnswered };
  PositionRequests position_requests = PositionRequests::kIgnored;
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyLaunch& launch);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads the program's output until the screen holds `text` (true) or the
  // time runs out or the program closes its side (false).
  bool WaitFor(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads until the screen no longer holds `text`.
  bool WaitForGone(std::string_view text,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));
  void Type(std::string_view keys);
  // Waits for the exit, reading all the while and then what is left; -1
  // when it did not end in time (the destructor then kills it).
  int ExitCode(std::chrono::milliseconds limit = std::chrono::seconds(10));

  const LocalScreen& screen() const { return screen_; }
  bool ScreenHolds(std::string_view text) const;
  // A row without its trailing blanks.
  std::string Row(int row) const;
  int controller() const { return controller_; }
  pid_t pid() const { return child_; }

 private:
  // Feeds output for at most `limit`; false when the program closed its side.
  template <typename Done>
  bool ReadUntil(Done done, std::chrono::milliseconds limit);
  // Renders the program's output; the cursor's shape goes to the screen's
  // cursor flag, and a position request is answered when the launch asks.
  void Feed(std::string_view bytes);

  int controller_ = -1;
  // A UTF-8 terminal's output back to code page 437 for the screen.
  std::optional<Utf8ToCp437> utf8_;
  pid_t child_ = -1;
  bool reaped_ = false;
  bool answers_position_requests_ = false;
  LocalScreen screen_;
  std::string held_;  // a cursor sequence or request cut off by the end of a read
};

}  // namespace kw
