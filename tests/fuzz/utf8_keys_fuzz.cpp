// The caller link's character-set filter: keys typed on a UTF-8 terminal
// back to code page 437, whole and split at every byte, every code page 437
// text through UTF-8 and back, and each byte's counted length matching what
// goes out.
#include "fuzz_support.h"
#include "platform/caller_filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);

  kw::CharacterSetFilter whole;
  whole.Set(kw::CharacterSet::kUtf8);
  const std::string at_once = whole.Incoming(bytes);
  FUZZ_CHECK(at_once.size() <= size);

  kw::CharacterSetFilter piecemeal;
  piecemeal.Set(kw::CharacterSet::kUtf8);
  std::string bytewise;
  for (char byte : bytes) bytewise += piecemeal.Incoming(std::string_view(&byte, 1));
  FUZZ_CHECK(bytewise == at_once);
  // An empty read completes nothing: an unfinished character stays held back.
  FUZZ_CHECK(whole.Incoming("") == "" && piecemeal.Incoming("") == "");

  const std::string utf8 = whole.Outgoing(bytes);
  FUZZ_CHECK(utf8.size() <= 3 * size);
  size_t counted = 0;
  for (char byte : bytes) counted += whole.OutgoingLength(static_cast<uint8_t>(byte));
  FUZZ_CHECK(counted == utf8.size());
  kw::CharacterSetFilter back;
  back.Set(kw::CharacterSet::kUtf8);
  FUZZ_CHECK(back.Incoming(utf8) == bytes);

  // A code page 437 caller gets and types the bytes unchanged.
  kw::CharacterSetFilter cp437;
  FUZZ_CHECK(!cp437.ChangesOutgoing(bytes) && cp437.Incoming(bytes) == bytes);
  return 0;
}
