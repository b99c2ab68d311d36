// OutputColours: the colours the door's output last set, which the status
// line puts back after painting and the console reads to restore them.
#pragma once

#include <cstdint>

namespace kw {

class OutputColours {
 public:
  int CurrentFore() const { return fore_; }
  int CurrentBack() const { return back_; }
  void SetFore(int colour) { fore_ = static_cast<uint8_t>(colour); }
  void SetBack(int colour) { back_ = static_cast<uint8_t>(colour); }
  // The colours a fresh terminal shows: white on black.
  void Reset() { *this = OutputColours{}; }

 private:
  uint8_t fore_ = 15, back_ = 0;
};

}  // namespace kw
