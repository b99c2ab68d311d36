#include "platform/cp437.h"

namespace kw {

namespace {

// The byte of a code point among the upper half of code page 437 (the lower
// half's glyphs are control bytes, never typed as such); "?" when absent.
char Cp437ByteFor(char32_t code) {
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    if (kCp437ToUnicode[static_cast<size_t>(byte)] == code) return static_cast<char>(byte);
  return '?';
}

// The length a UTF-8 sequence announces by its first byte; 0 for a byte that
// cannot start one.
size_t SequenceLength(unsigned char first) {
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string Cp437AsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80)
      out.push_back(c);
    else
      AppendCp437AsUtf8(byte, out);
  }
  return out;
}

std::string Utf8ToCp437::Feed(std::string_view bytes) {
  std::string in = partial_ + std::string(bytes);
  partial_.clear();
  std::string out;
  size_t at = 0;
  while (at < in.size()) {
    const auto first = static_cast<unsigned char>(in[at]);
    if (first < 0x80) {
      out.push_back(static_cast<char>(first));
      ++at;
      continue;
    }
    const size_t length = SequenceLength(first);
    if (length == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    size_t have = 1;
    while (have < length && at + have < in.size() &&
           (static_cast<unsigned char>(in[at + have]) & 0xC0) == 0x80)
      ++have;
    if (have < length && at + have == in.size()) {
      partial_ = in.substr(at);  // the rest comes with the next read
      break;
    }
    if (have < length) {  // cut off by a byte that is no continuation
      out.push_back('?');
      at += have;
      continue;
    }
    char32_t code = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (in[at + i] & 0x3F);
    out.push_back(Cp437ByteFor(code));
    at += length;
  }
  return out;
}

}  // namespace kw
