#include "gamefiles/config_file.h"
#include "platform/ascii.h"

#include <algorithm>
#include <vector>

#include "console/text.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

namespace {

constexpr int kConfigLines = 6;

struct TextSetting {
  std::string ModuleConfig::*member;
  size_t capacity;
};
// The two directories are kept whole: a Linux path may be longer than the
// file's 100 characters, and a cut one would never match the running
// directory, so every visit would repair and rewrite it again.
constexpr size_t kWholePath = std::string::npos;
constexpr TextSetting kTextSettings[] = {{&ModuleConfig::LordPath, kWholePath},
                                         {&ModuleConfig::IgmPath, kWholePath},
                                         {&ModuleConfig::SysopName, 50},
                                         {&ModuleConfig::SysopLordName, 20},
                                         {&ModuleConfig::BbsName, 50}};

}  // namespace

bool IsHomeBoard(const std::string& bbs_name) { return UpperAscii(bbs_name) == "CASTLE DUNMERE"; }

std::optional<StoredConfig> ReadConfigFile(const std::string& name, Clock& clock) {
  const std::string path = ResolveDosName(name);
  if (!FileThere(path)) return std::nullopt;
  std::optional<std::string> text;
  {
    HeldLock lock = LockFile(path, clock);
    text = ReadWholeFile(path);
  }
  if (!text) throw FatalIoError("open", path, "not a readable file");
  return DecodeConfig(*text);
}

StoredConfig DecodeConfig(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  lines.resize(kConfigLines);
  StoredConfig stored;
  for (size_t i = 0; i < std::size(kTextSettings); ++i)
    stored.config.*kTextSettings[i].member = lines[i].substr(0, kTextSettings[i].capacity);
  stored.visits = TextNum(lines[5]);
  stored.config.MaxVisitsPerDay =
      static_cast<uint8_t>(std::clamp<int32_t>(stored.visits, 0, kMostVisitsPerDay));
  stored.config.HomeBoardMode = IsHomeBoard(stored.config.BbsName);
  return stored;
}

void WriteConfig(ModuleConfig& config, const std::string& igm_dir, Clock& clock) {
  if (config.MaxVisitsPerDay > kMostVisitsPerDay) config.MaxVisitsPerDay = kMostVisitsPerDay;
  std::string name = ResolveDosName(igm_dir + kConfigFileName);
  std::string text;
  for (const TextSetting& setting : kTextSettings) text += config.*setting.member + "\r\n";
  text += NumText(config.MaxVisitsPerDay) + "\r\n";
  HeldLock lock = LockFile(name, clock);
  WriteFileAtomic(lock, name, text);
}

}  // namespace kw
