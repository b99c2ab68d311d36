// The sysop's terminal keys: whole, byte by byte, and with every byte
// arriving after the lone-ESC wait.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

using kw::KeyDecoder;

struct Count {
  size_t keys = 0;
  size_t without_scan = 0;  // extended keys with no scan code: a NUL byte
  Count& operator+=(const Count& other) {
    keys += other.keys;
    without_scan += other.without_scan;
    return *this;
  }
};

// Takes every key the decoder gives at `elapsed_ms`; counts them.
Count Drain(KeyDecoder& decoder, int64_t elapsed_ms) {
  Count count;
  while (std::optional<kw::LocalKey> key = decoder.Next(elapsed_ms)) {
    // DEL arrives as Backspace.
    FUZZ_CHECK(key->character != 0x7F);
    if (key->extended() && key->scan == 0) ++count.without_scan;
    ++count.keys;
  }
  return count;
}

// Once the wait has passed nothing is held back.
Count Finish(KeyDecoder& decoder) {
  Count keys = Drain(decoder, KeyDecoder::kLoneEscapeMs);
  FUZZ_CHECK(!decoder.HoldingEscape());
  FUZZ_CHECK(!decoder.Next(KeyDecoder::kLoneEscapeMs));
  return keys;
}

// Never more keys than bytes, and a key without a scan code only for a NUL.
void CheckCount(const Count& count, std::string_view bytes) {
  FUZZ_CHECK(count.keys <= bytes.size());
  FUZZ_CHECK(count.without_scan <= static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);

  KeyDecoder whole;
  whole.Feed(bytes);
  Count whole_count = Drain(whole, 0);
  whole_count += Finish(whole);
  CheckCount(whole_count, bytes);

  // Byte by byte, each at once and each after the lone-ESC wait.
  for (int64_t gap : {int64_t{0}, KeyDecoder::kLoneEscapeMs}) {
    KeyDecoder piecemeal;
    Count count;
    for (char byte : bytes) {
      piecemeal.Feed(std::string_view(&byte, 1));
      count += Drain(piecemeal, gap);
    }
    count += Finish(piecemeal);
    CheckCount(count, bytes);
  }
  return 0;
}
