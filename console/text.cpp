// Text and number helpers: numbers to text and back, padding, the clock and
// the date as text, path endings and the copy of a data file.
#include "console/text.h"

#include <climits>
#include <optional>

#include "platform/files.h"

namespace kw {

namespace {

constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};

struct NumberReading {
  int32_t value = 0;
  bool whole_text = false;  // every character belonged to the number
  bool any_digit = false;
};

int DigitValue(char character, bool hexadecimal) {
  if (character >= '0' && character <= '9') return character - '0';
  if (!hexadecimal) return -1;
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

// Reads blanks, an optional sign, then decimal digits or "$" and hex digits,
// stopping at the first character that does not belong to the number. A digit
// that would overflow 32 bits does not belong to it either.
NumberReading ReadNumber(std::string_view text) {
  NumberReading reading;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  // Decimal magnitudes up to 2^31 (the minimum's); hex fills all 32 bits.
  uint64_t limit = hexadecimal ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], hexadecimal);
    if (digit < 0) break;
    uint64_t next = magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
    if (next > limit) break;
    magnitude = next;
    reading.any_digit = true;
  }
  int64_t value = hexadecimal ? static_cast<int64_t>(static_cast<int32_t>(magnitude))
                              : static_cast<int64_t>(magnitude);
  if (negative) value = -value;
  reading.value = static_cast<int32_t>(value);
  reading.whole_text = reading.any_digit && i == text.size();
  return reading;
}

}  // namespace

std::string NumText(int32_t number) { return std::to_string(number); }

int32_t TextNum(std::string_view text) { return ReadNumber(text).value; }

int32_t StrictNum(std::string_view text) {
  NumberReading reading = ReadNumber(text);
  return reading.whole_text ? reading.value : -1;
}

std::string CommaText(int32_t number) {
  std::string digits = NumText(number);
  std::string result;
  size_t count = digits.size();
  for (size_t i = 0; i < count; ++i) {
    result += digits[i];
    size_t to_the_right = count - i - 1;
    if (digits[i] != '-' && to_the_right > 0 && to_the_right % 3 == 0) result += ',';
  }
  return result;
}

std::string PadAfter(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  std::string result(text.substr(0, static_cast<size_t>(width)));
  result.resize(static_cast<size_t>(width), fill);
  return result;
}

std::string PadBefore(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  size_t size = static_cast<size_t>(width);
  if (text.size() >= size) return std::string(text.substr(0, size));
  return std::string(size - text.size(), fill) + std::string(text);
}

std::string Cut(std::string_view text, size_t capacity) {
  return std::string(text.substr(0, capacity));
}

std::string RepeatChar(char character, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), character) : std::string();
}

std::string ClockText(const CalendarTime& now) {
  auto two_digits = [](int value) { return PadBefore(NumText(value), 2, '0'); };
  int hour = now.hour;
  const char* suffix = " am";
  if (hour >= 12) suffix = " pm";
  if (hour >= 13) hour -= 12;
  return PadBefore(NumText(hour), 2, ' ') + ":" + two_digits(now.minute) + ":" +
         two_digits(now.second) + suffix;
}

std::string DateText(const CalendarTime& now) {
  int weekday = now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0;
  int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  return std::string(kWeekdayNames[weekday]) + " " + kMonthNames[month - 1] + " " +
         NumText(now.day) + ", " + NumText(now.year);
}

std::string WithBackslash(std::string_view path) {
  if (path.empty()) return {};
  char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return std::string(path);
  return std::string(path) + "/";
}

bool CopyDataFile(const std::string& source, const std::string& destination) {
  // A source that is there but cannot be read ends the run, as every data file
  // does; a missing one (or a directory) copies nothing.
  std::optional<std::string> bytes = ReadWholeFile(source);
  if (!bytes) return false;
  try {
    return WriteFileAtomic(destination, *bytes, WhenThere::kKeep);
  } catch (const NotRegularFileError&) {
    throw;  // a link planted in the copy's place ends the run as a source's would
  } catch (const FatalIoError&) {
    return false;  // the copy's own failure: its caller reports it
  }
}

}  // namespace kw
