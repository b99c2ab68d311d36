// The checks every reader of the door's set-up files shares: what it fills
// in DoorInfo stays within the fields' capacities and holds no control byte.
#pragma once

#include <string>

#include "door/door_info.h"
#include "fuzz_support.h"

namespace kw::fuzz {

inline bool PlainText(const std::string& text, size_t capacity) {
  if (text.size() > capacity) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return false;
  }
  return true;
}

inline void CheckDoorTexts(const DoorInfo& info) {
  namespace cap = door_capacity;
  FUZZ_CHECK(PlainText(info.CallerName, cap::kCallerName));
  FUZZ_CHECK(PlainText(info.FirstName, cap::kFirstName));
  FUZZ_CHECK(PlainText(info.LastName, cap::kLastName));
  FUZZ_CHECK(PlainText(info.Alias, cap::kAlias));
  FUZZ_CHECK(PlainText(info.Location, cap::kLocation));
  FUZZ_CHECK(PlainText(info.DoorBbsName, cap::kDoorBbsName));
  FUZZ_CHECK(PlainText(info.DoorSysopName, cap::kDoorSysopName));
}

}  // namespace kw::fuzz
