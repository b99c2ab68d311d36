#include "module/config.h"

#include <optional>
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

void MissingFileNotice(Console& console, const std::string& name) {
  console.BlankLines(1);
  console.WriteColorLine("  `0Kelwick's House:  `!Read_Config Error: ");
  console.BlankLines(1);
  console.WriteColorLine("  `%The IGM was unable to find the `0KELWICK4.DAT `%IGM config file!");
  console.BlankLines(1);
  console.WriteColorLine("    `!Searched for:  `$" + name);
  console.BlankLines(1);
  console.WriteColorLine("    `%Please notify your sysop that the IGM needs to be re-installed.");
  console.BlankLines(1);
  console.WriteColorLine("  `$Returning you to `@LORD's `$Other Places Menu now.");
  console.BlankLines(1);
  console.Pause(2000);
}

// A stored directory that is not the running one, ignoring case (so a path
// without its trailing separator, or named another way, counts as wrong).
bool RepairPath(Console& console, std::string& stored, const std::string& running,
                const char* what) {
  if (UpText(stored) == UpText(running)) return false;
  console.BlankLines(1);
  console.WriteColorLine(std::string("  `@ERROR:  `!Invalid ") + what +
                         " Directory Path detected in `0KELWICK4.DAT.");
  console.WriteColorLine(std::string("  `!") + what + " Path reset to:  `$" + running);
  console.WriteColorLine(std::string("  `!IGM Config File rewritten to use corrected ") + what +
                         " Path.");
  console.BlankLines(1);
  stored = running;
  return true;
}

}  // namespace

bool IsHomeBoard(const std::string& bbs_name) { return UpText(bbs_name) == "CASTLE DUNMERE"; }

ConfigRead ReadConfig(ModuleConfig& config, const std::string& igm_dir, const std::string& lord_dir,
                      Console& console, Clock& clock) {
  std::string name = ResolveDosName(igm_dir + kConfigFileName);
  if (!FileThere(name)) {
    MissingFileNotice(console, name);
    return ConfigRead::kMissing;
  }
  std::optional<std::string> text;
  {
    HeldLock lock = LockFile(name, clock);
    text = ReadWholeFile(name);
  }
  if (!text) throw FatalIoError("open", name, "not a readable file");
  std::vector<std::string> lines = SplitLines(*text);
  lines.resize(kConfigLines);
  for (size_t i = 0; i < std::size(kTextSettings); ++i)
    config.*kTextSettings[i].member = lines[i].substr(0, kTextSettings[i].capacity);

  bool needs_rewrite = false;
  int32_t visits = TextNum(lines[5]);
  if (visits < 0) {
    visits = 3;
    needs_rewrite = true;
  } else if (visits > kMostVisitsPerDay) {
    visits = kMostVisitsPerDay;
    needs_rewrite = true;
  }
  config.MaxVisitsPerDay = static_cast<uint8_t>(visits);
  needs_rewrite |= RepairPath(console, config.IgmPath, igm_dir, "IGM");
  needs_rewrite |= RepairPath(console, config.LordPath, lord_dir, "LORD");
  if (needs_rewrite) {
    WriteConfig(config, igm_dir, clock);
    console.MorePrompt();
  }
  config.HomeBoardMode = IsHomeBoard(config.BbsName);
  return ConfigRead::kRead;
}

void WriteConfig(ModuleConfig& config, const std::string& igm_dir, Clock& clock) {
  if (config.MaxVisitsPerDay > kMostVisitsPerDay) config.MaxVisitsPerDay = kMostVisitsPerDay;
  std::string name = ResolveDosName(igm_dir + kConfigFileName);
  std::string text;
  for (const TextSetting& setting : kTextSettings) text += config.*setting.member + "\r\n";
  text += NumText(config.MaxVisitsPerDay) + "\r\n";
  HeldLock lock = LockFile(name, clock);
  WriteFileAtomic(name, text);
}

}  // namespace kw
