// (Header only: the test programs glob only their *_test.cpp files.)
//
// What the house's screen tests share: the frames of its screens and a check
// that a run of lines stands in a transcript.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kw {

using Lines = std::vector<std::string>;

#define KW_FRAME_PATTERN                                                                       \
  "`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-`%-=\xF0=-" \
  "`%-=\xF0=-`%-=\xF0=-"
inline const std::string kFrame2 = "  " KW_FRAME_PATTERN "`%";
inline const std::string kFrame4 = "    " KW_FRAME_PATTERN "`%";
inline const std::string kFrame5 = "     " KW_FRAME_PATTERN "`%";
inline const std::string kFrame6 = "      " KW_FRAME_PATTERN "`%";
inline const std::string kFrame8 = "        " KW_FRAME_PATTERN "`%";
inline const std::string kLongFrame = "    " KW_FRAME_PATTERN "`%-=\xF0=-";
inline const std::string kWallFrame = "      " KW_FRAME_PATTERN "`%-=\xF0=-";
#undef KW_FRAME_PATTERN

// True when `block` stands in `all` as consecutive lines.
inline bool HasBlock(const Lines& all, const Lines& block) {
  return std::search(all.begin(), all.end(), block.begin(), block.end()) != all.end();
}

inline std::string Dump(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

#define EXPECT_BLOCK(rig, ...) \
  EXPECT_TRUE(HasBlock((rig).Transcript(), Lines{__VA_ARGS__})) << Dump((rig).Transcript())

}  // namespace kw
