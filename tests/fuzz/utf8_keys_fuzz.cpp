// Keys typed on a UTF-8 terminal back to code page 437, whole and split at
// every byte, and every code page 437 text through UTF-8 and back.
#include "fuzz_support.h"
#include "platform/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);

  kw::Utf8ToCp437 whole;
  const std::string at_once = whole.Feed(bytes);
  FUZZ_CHECK(at_once.size() <= size);

  kw::Utf8ToCp437 piecemeal;
  std::string bytewise;
  for (char byte : bytes) bytewise += piecemeal.Feed(std::string_view(&byte, 1));
  FUZZ_CHECK(bytewise == at_once);
  // An empty read completes nothing: an unfinished character stays held back.
  FUZZ_CHECK(whole.Feed("") == "" && piecemeal.Feed("") == "");

  const std::string utf8 = kw::Cp437AsUtf8(bytes);
  FUZZ_CHECK(utf8.size() <= 3 * size);
  kw::Utf8ToCp437 back;
  FUZZ_CHECK(back.Feed(utf8) == bytes);
  return 0;
}
