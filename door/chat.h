// ChatState: whether the sysop chat is on. The key wait reads it: inside a
// chat ESC is the sysop's way out and the idle limit does not end the run.
#pragma once

namespace kw {

class ChatState {
 public:
  bool Active() const { return active_; }
  void Begin() { active_ = true; }
  void End() { active_ = false; }

 private:
  bool active_ = false;
};

}  // namespace kw
