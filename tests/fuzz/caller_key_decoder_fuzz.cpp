// The caller's keys: escape sequences read whole, cursor keys and position
// reports out of them, with a pause after any byte when the byte after it
// says so (the top bit of every byte from the second on: bytes are fed as
// they are, and each one with the top bit set is followed by the lone-ESC
// wait before the next).
#include "fuzz_support.h"
#include "platform/caller_key_decoder.h"
#include "platform/pc_keys.h"

namespace {

using kw::CallerInput;
using kw::CallerKeyDecoder;

size_t Decode(std::string_view bytes, bool pauses) {
  CallerKeyDecoder decoder;
  size_t outputs = 0;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (std::optional<CallerInput> input = decoder.Take(byte)) {
      ++outputs;
      switch (input->kind) {
        case CallerInput::Kind::kCharacter:
          FUZZ_CHECK(input->character != 0x1B);
          break;
        case CallerInput::Kind::kCursorKey:
          FUZZ_CHECK(input->scan_code == kw::scan::kUp || input->scan_code == kw::scan::kDown ||
                     input->scan_code == kw::scan::kLeft || input->scan_code == kw::scan::kRight);
          break;
        case CallerInput::Kind::kPositionReport:
          FUZZ_CHECK(input->row >= 0 && input->row <= 9999);
          FUZZ_CHECK(input->column >= 0 && input->column <= 9999);
          break;
      }
    }
    if (pauses && (byte & 0x80)) decoder.Idle(CallerKeyDecoder::kLoneEscapeMs);
  }
  decoder.Idle(CallerKeyDecoder::kLoneEscapeMs - 1);
  decoder.Idle(CallerKeyDecoder::kLoneEscapeMs);
  FUZZ_CHECK(!decoder.InSequence());
  return outputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  FUZZ_CHECK(Decode(bytes, false) <= size);
  FUZZ_CHECK(Decode(bytes, true) <= size);
  return 0;
}
