// Text and number helpers shared by screens, reports and file handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kw {

// A text field holding one blank: the stored form of "nothing here" (no
// spouse, a lost name), which the programs test for.
inline constexpr const char* kBlank = " ";

std::string NumText(int32_t number);
int32_t TextNum(std::string_view text);
// -1 unless the whole text reads as a number.
int32_t StrictNum(std::string_view text);
std::string CommaText(int32_t number);
std::string PadAfter(std::string_view text, int width, char fill);
std::string PadBefore(std::string_view text, int width, char fill);
std::string RepeatChar(char character, int count);
// The first `capacity` bytes of `text`: how a fixed-size field stores it.
std::string Cut(std::string_view text, size_t capacity);
std::string ClockText(const CalendarTime& now);
std::string DateText(const CalendarTime& now);
// A path ending in '\', '/' or ':' (or empty) is kept; others get a separator
// appended ('/' on this system).
std::string WithBackslash(std::string_view path);
// Copies source to destination through a temporary file; false when the
// source is missing, the destination already exists or the write fails. A
// source that is there but cannot be read throws FatalIoError. Never waits for
// a key.
bool CopyDataFile(const std::string& source, const std::string& destination);

}  // namespace kw
