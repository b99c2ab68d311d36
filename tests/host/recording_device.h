// A console device that keeps a transcript: each line as the caller would
// read it, with every colour change written back as its backtick code, so a
// line compares with the text the code wrote. Pauses and MORE prompts appear
// as lines of their own ("<pause 1500>", "<more>").
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/device.h"

namespace kw {

class RecordingDevice final : public ConsoleDevice {
 public:
  std::vector<std::string> lines;
  // Keys ReadKey returns in turn; Enter once they are used up (a menu that
  // waits on for a key it was never given fails the test instead of hanging).
  std::deque<Key> keys;
  // Runs before each key is read, when set (a test looking at the visit's
  // state at every prompt).
  std::function<void()> before_key;

  // The transcript with the pending partial line, if any.
  std::vector<std::string> Transcript() const {
    std::vector<std::string> all = lines;
    if (!current_.empty()) all.push_back(current_);
    return all;
  }

  void Write(std::string_view text) override { current_ += text; }
  void WriteLn(std::string_view text) override {
    current_ += text;
    EndLine();
  }
  void WriteChar(char character) override { current_ += character; }
  void NewLine() override { EndLine(); }
  // Moving the cursor back over blanks just written erases (the MORE
  // prompt's way): they are no text of the transcript.
  void GotoXY(int, int) override {
    if (current_.find_first_not_of(' ') == std::string::npos) current_.clear();
  }
  void ClearScreen() override { Event("<clear>"); }
  void ClearEol() override {}
  void Foreground(int colour) override {
    static constexpr char kCodes[] = "?123456789" "0!@#$%";
    foreground_ = colour;
    if (colour >= 1 && colour <= 15) current_ += std::string("`") + kCodes[colour];
  }
  void Background(int colour) override { background_ = colour; }
  void Color(int foreground, int background) override {
    foreground_ = foreground;
    background_ = background;
  }
  void WriteCodes(std::string_view text) override {
    if (text.find("MORE") != std::string_view::npos) Event("<more>");
  }
  int CursorColumn() const override { return 1; }
  int CursorRow() const override { return 1; }
  int CurrentForeground() const override { return foreground_; }
  int CurrentBackground() const override { return background_; }
  Key ReadKey() override {
    if (before_key) before_key();
    if (keys.empty()) {
      if (++reads_past_script_ > kReadsPastScript)
        throw std::runtime_error("a menu waited for a key the script did not give");
      return keys::kEnter;
    }
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  bool KeyPending() override { return false; }
  void Pause(int milliseconds) override { Event("<pause " + std::to_string(milliseconds) + ">"); }
  void RefreshStatus() override {}

 private:
  void EndLine() {
    lines.push_back(current_);
    current_.clear();
  }
  void Event(const std::string& what) {
    if (!current_.empty()) EndLine();
    lines.push_back(what);
  }
  static constexpr int kReadsPastScript = 1000;
  int reads_past_script_ = 0;
  std::string current_;
  int foreground_ = 7, background_ = 0;
};

// A console writing to a RecordingDevice, colour codes on as during a visit.
struct RecordingConsole {
  RecordingConsole() { console.SetBacktickCodesOn(true); }
  RecordingDevice device;
  Console console{device};
};

}  // namespace kw
