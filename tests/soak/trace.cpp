/*
 * Turns one line of trace text into a TraceEvent, or into nullopt at the first thing that does not
 * fit. ParseTraceLine cuts the line into views, checks their count against the kind's row in a
 * table, then converts numbers and hex strictly before filling the event. DeleteLine goes the
 * other way, and its text, once the line end is cut off, parses back as a delete event.
 */
#include "tests/soak/trace.h"

#include <charconv>

namespace kw::soak {

namespace {

// Splits at single blanks; paths hold none (the driver's directories are its
// own temporary ones).
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // The bound is inclusive so that a trailing blank still yields a last, empty field: "a b " gives
  // "a", "b" and "". An empty line gives one empty field.
  while (start <= line.size()) {
    size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) blank = line.size();
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  return fields;
}

template <typename Int>
std::optional<Int> Number(std::string_view text) {
  Int value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the x and is refused, as is a number too large
  // for Int.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Capitals and odd lengths are refused; "4a" gives 4 * 16 + 10 = 74. Empty input is a valid empty
// string, not a failure.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

struct KindName {
  const char* name;
  TraceKind kind;
  // Counts the path too, so a write has 3 + 3 = 6 fields in all.
  size_t fields;  // after pid, ns and the kind
};
constexpr KindName kKinds[] = {
    {"take", TraceKind::kTake, 1},       {"release", TraceKind::kRelease, 1},
    {"takeover", TraceKind::kTakeover, 1}, {"lost", TraceKind::kLost, 2},
    {"write", TraceKind::kWrite, 3},     {"replace", TraceKind::kReplace, 2},
    {"append", TraceKind::kAppend, 2},   {"delete", TraceKind::kDelete, 1}};

}  // namespace

std::optional<TraceEvent> ParseTraceLine(std::string_view line) {
  std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 4) return std::nullopt;
  TraceEvent event;
  std::optional<int64_t> pid = Number<int64_t>(fields[0]);
  std::optional<int64_t> ns = Number<int64_t>(fields[1]);
  if (!pid || !ns || *pid <= 0) return std::nullopt;
  event.pid = static_cast<pid_t>(*pid);
  event.ns = *ns;
  const KindName* kind = nullptr;
  for (const KindName& candidate : kKinds)
    if (fields[2] == candidate.name) kind = &candidate;
  if (!kind || fields[3].empty()) return std::nullopt;
  // A replace or append of nothing may also come without the blank before
  // its empty hex field.
  bool no_bytes = (kind->kind == TraceKind::kReplace || kind->kind == TraceKind::kAppend) &&
                  fields.size() == 4;
  if (no_bytes) fields.emplace_back();
  if (fields.size() != 3 + kind->fields) return std::nullopt;
  event.kind = kind->kind;
  event.path = std::string(fields[3]);
  std::optional<std::string> bytes;
  switch (event.kind) {
    case TraceKind::kLost:
      event.file = std::string(fields[4]);
      break;
    case TraceKind::kWrite: {
      std::optional<int64_t> offset = Number<int64_t>(fields[4]);
      bytes = FromHex(fields[5]);
      // Unlike a replace or append, a write of no bytes is refused.
      if (!offset || *offset < 0 || !bytes || bytes->empty()) return std::nullopt;
      event.offset = *offset;
      event.bytes = std::move(*bytes);
      break;
    }
    case TraceKind::kReplace:
    case TraceKind::kAppend:
      bytes = FromHex(fields[4]);
      if (!bytes) return std::nullopt;
      event.bytes = std::move(*bytes);
      break;
    default:
      break;
  }
  return event;
}

std::string DeleteLine(pid_t pid, int64_t ns, const std::string& file) {
  return std::to_string(pid) + " " + std::to_string(ns) + " delete " + file + "\n";
}

// "3RDPARTY.DAT" gives "3RDPARTY.DAX"; an empty name stays empty.
std::string LockOf(const std::string& file) {
  std::string lock = file;
  if (!lock.empty()) lock.back() = 'X';
  return lock;
}

}  // namespace kw::soak
