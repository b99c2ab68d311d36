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

}  // namespace

size_t Utf8SequenceLength(unsigned char first) {
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

size_t Utf8SequenceAt(std::string_view bytes, size_t at) {
  const auto first = static_cast<uint8_t>(bytes[at]);
  const size_t length = Utf8SequenceLength(first);
  if (length == 0 || at + length > bytes.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<uint8_t>(bytes[at + i]) & 0xC0) != 0x80) return 0;
  const auto second = static_cast<uint8_t>(bytes[at + 1]);
  // Overlong forms and surrogates are no characters.
  if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
      (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

bool WellFormedUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<uint8_t>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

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

TypedCharacter FirstUtf8Character(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return {static_cast<char>(first), 1};
  const size_t length = Utf8SequenceLength(first);
  if (length == 0) return {'?', 1};
  size_t have = 1;
  while (have < length && have < text.size() &&
         (static_cast<unsigned char>(text[have]) & 0xC0) == 0x80)
    ++have;
  if (have < length && have == text.size()) return {'?', 0};  // the rest comes later
  if (have < length) return {'?', have};  // cut off by a byte that is no continuation
  char32_t code = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (text[i] & 0x3F);
  return {Cp437ByteFor(code), length};
}

std::string Utf8ToCp437::Feed(std::string_view bytes) {
  std::string in = partial_ + std::string(bytes);
  partial_.clear();
  std::string out;
  for (size_t at = 0; at < in.size();) {
    const TypedCharacter typed = FirstUtf8Character(std::string_view(in).substr(at));
    if (typed.length == 0) {
      partial_ = in.substr(at);
      break;
    }
    out.push_back(typed.byte);
    at += typed.length;
  }
  return out;
}

}  // namespace kw
