// The program's name, version and release date as the screens show them.
#pragma once

namespace kw {

inline constexpr const char* kDisplayName = "Kelwick's House";
inline constexpr const char* kVersionText = " v4.30";
inline constexpr const char* kReleaseDate = "August 31th, 2007.";

}  // namespace kw
