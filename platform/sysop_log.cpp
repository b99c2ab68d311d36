#include "platform/sysop_log.h"

#include <cstdint>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace kw {

namespace {

using control::kDelete, control::kEscape;

// The end of the escape sequence starting at `at`: a CSI sequence runs to
// its final byte, any other escape takes the byte after it.
size_t EscapeEnd(std::string_view bytes, size_t at) {
  size_t next = at + 1;
  if (next >= bytes.size()) return next;
  if (bytes[next] != '[') return next + 1;
  for (++next; next < bytes.size(); ++next) {
    const auto byte = static_cast<uint8_t>(bytes[next]);
    if (byte >= 0x40 && byte <= 0x7E) return next + 1;
  }
  return next;
}

std::string_view WithoutBlanksAround(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string LogLines(std::string_view message) {
  std::string lines;
  std::string line;
  auto end_line = [&] {
    if (!WithoutBlanksAround(line).empty()) lines += line + '\n';
    line.clear();
  };
  for (size_t at = 0; at < message.size();) {
    const auto byte = static_cast<uint8_t>(message[at]);
    if (byte == '\r' || byte == '\n') {
      end_line();
      ++at;
    } else if (byte == kEscape) {
      at = EscapeEnd(message, at);
    } else if (byte == '\t') {
      line += ' ';
      ++at;
    } else if (byte < 0x20 || byte == kDelete) {
      ++at;  // bells and the other control bytes
    } else if (byte < 0x80) {
      line += static_cast<char>(byte);
      ++at;
    } else if (const size_t length = Utf8SequenceAt(message, at); length > 0) {
      line.append(message.substr(at, length));
      at += length;
    } else {
      AppendCp437AsUtf8(byte, line);
      ++at;
    }
  }
  end_line();
  return lines;
}

std::vector<std::string> DialogTextLines(std::string_view title, std::string_view text) {
  std::vector<std::string> lines;
  std::string heading(WithoutBlanksAround(title));
  if (!heading.empty() && heading.back() != ':') heading += ':';
  for (size_t start = 0; start <= text.size();) {
    size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    const std::string_view part = WithoutBlanksAround(text.substr(start, bar - start));
    if (!part.empty()) {
      if (lines.empty() && !heading.empty())
        lines.push_back(heading + " " + std::string(part));
      else
        lines.emplace_back(part);
    }
    start = bar + 1;
  }
  if (lines.empty() && !heading.empty()) lines.push_back(heading);
  return lines;
}

}  // namespace kw
