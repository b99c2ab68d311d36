// The node configuration file (node.cfg), with and without a character set
// chosen on the command line.
#include "door/dropfiles.h"
#include "door/start.h"
#include "door_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kw::fuzz::AsText(data, size);
  for (kw::CharacterSetChoice chosen :
       {kw::CharacterSetChoice::kAutomatic, kw::CharacterSetChoice::kUtf8}) {
    kw::DoorInfo info;
    info.CallerCharacterSet = chosen;
    kw::ParseNodeConfig(bytes, info);
    FUZZ_CHECK(info.BbsType.size() <= kw::door_capacity::kBbsType);
    FUZZ_CHECK(info.DropDir.size() <= kw::door_capacity::kDropDir);
    FUZZ_CHECK(info.DropDir.empty() || info.DropDir == " " || info.DropDir.back() == '/' ||
               info.DropDir.back() == '\\');
    FUZZ_CHECK(info.PortBaud >= 0);
    kw::fuzz::CheckDoorTexts(info);
    if (chosen != kw::CharacterSetChoice::kAutomatic) FUZZ_CHECK(info.CallerCharacterSet == chosen);
    // The type names a layout or none; either way it is looked up safely.
    if (const kw::DropFileType* type = kw::FindDropFileType(info.BbsType))
      FUZZ_CHECK(type->bbs_type == info.BbsType);
  }
  for (const kw::TextLine& line : kw::TextLines(bytes)) {
    FUZZ_CHECK(line.text.size() <= 255);
    kw::ReadCharacterSetChoice(line.text);
  }
  return 0;
}
