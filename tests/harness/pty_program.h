// A real program on a pseudo-terminal of 80 x 25, for the process-level
// tests: what it draws is read back through our own ANSI interpreter into a
// LocalScreen, keys are typed on the controller side, and its exit code is
// waited for. The program gets plain bytes (LANG=C), so code page 437 comes
// through as it is. The interpreter also keeps the cursor's shape and the
// alternate screen as a terminal does: the screen the program found is put
// back when it leaves the alternate one.
//
//   PtyProgram program({KELWICK_BINARY, {"INSTALL"}, directory});
//   ASSERT_TRUE(program.WaitFor("Enter path to LORD directory:"));
//   program.Type("/bbs/lord\r");
//   EXPECT_EQ(program.ExitCode(), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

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
  // What the terminal shows before the program starts (the sysop's shell),
  // rendered into the screen first.
  std::string shell_screen = {};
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

  // What the terminal shows now.
  const LocalScreen& screen() const { return screen_; }
  // Every byte the program wrote to the terminal so far, as it came.
  const std::string& output() const { return output_; }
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
  // cursor flag, the alternate screen swaps the grid, and a position
  // request is answered when the launch asks.
  void Feed(std::string_view bytes);
  // A private mode ("ESC [ ? n h" or "l") set or reset.
  void SetPrivateMode(std::string_view number, bool set);

  int controller_ = -1;
  // A UTF-8 terminal's output back to code page 437 for the screen.
  std::optional<Utf8ToCp437> utf8_;
  pid_t child_ = -1;
  bool reaped_ = false;
  bool answers_position_requests_ = false;
  LocalScreen screen_;
  std::string output_;
  std::string held_;  // a private mode's sequence or a request cut off by the end of a read
  // The screen the alternate one hides, while it is shown.
  struct Hidden {
    LocalScreen::Grid cells;
    int column, row;
    uint8_t attribute;
  };
  std::optional<Hidden> hidden_;
};

// Whether a program's output used the alternate screen as a full-screen
// program does: switched to it once, before the first byte of drawing (no
// escape sequence before it), and left it once, with the cursor shown, after
// the last (only plain text, messages for the sysop, after it).
::testing::AssertionResult DrewOnTheAlternateScreenOnly(std::string_view output);

}  // namespace kw
