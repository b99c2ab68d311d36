// Text and number helpers: numbers to text and back, padding, the clock and
// the date as text, path endings and the copy of a data file.
#include "console/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <vector>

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

std::string UpText(std::string_view text) {
  std::string result(text);
  for (char& character : result)
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
  return result;
}

std::string WithBackslash(std::string_view path) {
  if (path.empty()) return {};
  char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return std::string(path);
  return std::string(path) + "/";
}

namespace {

// Owns a descriptor, and the temporary file until it is handed over.
class CopyTarget {
 public:
  ~CopyTarget() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  bool Create(const std::string& directory) {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = directory + ".kwcopy" + std::to_string(::getpid()) + "_" +
                              std::to_string(seed() % 1000000);
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = candidate;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  bool Write(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  // Flushes and puts the copy in place under the destination's name, never
  // over a file that appeared there meanwhile.
  bool Commit(const std::string& destination) {
    if (::fsync(fd_) != 0) return false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (::link(path_.c_str(), destination.c_str()) != 0) {
      // File systems without hard links: the existence check just made has
      // to do.
      if (errno == EEXIST || ::access(destination.c_str(), F_OK) == 0) return false;
      if (::rename(path_.c_str(), destination.c_str()) != 0) return false;
      path_.clear();
      return true;
    }
    return true;  // the temporary name is removed by the destructor
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

bool CopyDataFile(const std::string& source, const std::string& destination) {
  std::string source_path = ResolveDosName(source);
  int source_fd = ::open(source_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source_fd < 0) return false;
  struct SourceCloser {
    int fd;
    ~SourceCloser() { ::close(fd); }
  } closer{source_fd};
  struct stat info{};
  if (::fstat(source_fd, &info) != 0 || S_ISDIR(info.st_mode)) return false;

  // An existing destination is never overwritten.
  std::string destination_path = ResolveDosName(destination);
  if (::access(destination_path.c_str(), F_OK) == 0) return false;

  CopyTarget target;
  std::string directory = DirectoryOf(destination_path);
  if (!target.Create(directory)) return false;
  constexpr size_t kBufferSize = 65535;
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    ssize_t n = ::read(source_fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowIoError("read", source_path, errno);
    if (n == 0) break;
    if (!target.Write(buffer.data(), static_cast<size_t>(n))) return false;
  }
  return target.Commit(destination_path);
}

}  // namespace kw
