#include "platform/ascii.h"
#include "sysop/command_helpers.h"

#include <algorithm>

#include "console/text.h"
#include "gamefiles/news_file.h"
#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kNewsRule =
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string StripColourCodes(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`') {
      ++i;  // and the character after it
      continue;
    }
    plain += text[i];
  }
  return plain;
}

bool ContainsNoCase(std::string_view sought, std::string_view line) {
  if (line.size() < sought.size()) return false;
  return UpperAscii(line).find(UpperAscii(sought)) != std::string::npos;
}

std::string DropBackslash(std::string_view path) {
  if (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

void AppendLinesLocked(const std::vector<std::string>& lines, const std::string& file_name,
                       Clock& clock, std::initializer_list<HeldLock*> keep_alive) {
  const std::string name = ResolveDosName(file_name);
  if (!FileThere(name)) {
    HeldLock lock = LockFile(name, clock, keep_alive);
    WriteFileAtomic(lock, name, "", WhenThere::kKeep);
  }
  HeldLock lock = LockFile(name, clock, keep_alive);
  AppendTextLines(lock, name, lines);
}

bool HostGameIn(const std::string& directory) {
  return RegularFileThere(directory + "LORD.EXE") || RegularFileThere(directory + "lord");
}

bool ModuleProgramIn(const std::string& directory, const std::string& program_path) {
  return RegularFileThere(directory + FileNameOf(program_path)) ||
         RegularFileThere(directory + "KELWICK.EXE");
}

std::vector<std::string> ModuleListEntry(const std::string& program_path,
                                         const std::string& lord_path,
                                         const std::string& shown_name) {
  return {program_path + " /N* /G" + DropBackslash(lord_path), shown_name};
}

void CreateThirdPartyListFile(const std::string& file_name, Clock& clock) {
  HeldLock lock = LockFile(file_name, clock);
  std::string text;
  for (const char* line : kModuleListComments) (text += line) += kLineEnd;
  // Another process may have made it while we waited for the lock.
  WriteFileAtomic(lock, file_name, text, WhenThere::kKeep);
}

void ShowNewThirdPartyListNotice(SysopMessages& messages, const std::string& shown_name) {
  messages.Tell(" KELWICK Notice:",
                "A new 3RDPARTY.DAT file has been created, using |this file:  " + shown_name);
}

void CreateThirdPartyList(SysopMessages& messages, const std::string& shown_name,
                          const std::string& file_name, Clock& clock) {
  CreateThirdPartyListFile(file_name, clock);
  ShowNewThirdPartyListNotice(messages, shown_name);
}

void CreateNewsFileWithNotice(SysopMessages& messages, const std::string& shown_name,
                              const std::string& file_name, Clock& clock) {
  CreateNewsFileWithHeader(file_name, clock);
  messages.Tell(" KELWICK Notice:",
                "A new LOGNOW.TXT file has been created, using |this file:  " + shown_name + ".");
}

HostFiles HostFilesIn(const std::string& lord_path, const std::string& lord_dir) {
  return {lord_path,
          lord_dir,
          lord_path + kModuleListName,
          ResolveDosName(lord_dir + kModuleListName),
          lord_path + kNewsFileName,
          ResolveDosName(lord_dir + kNewsFileName)};
}

namespace {
void ShowMissing(SysopMessages& messages, const HostFiles& host, const std::string& shown_name,
                 const MissingFileBox& box) {
  messages.Tell(box.title, "Unable to find " + shown_name + " file! " + std::string(box.gap) +
                               std::string(box.creating) + "LORD Path used:  " + host.lord_path);
}

// The limit a configuration holds, as the field shows it.
int32_t CurrentLimit(const ModuleConfig& config) {
  return std::clamp<int32_t>(config.MaxVisitsPerDay, 1, kMostVisitsPerDay);
}
}  // namespace

bool ShowModuleListMissing(SysopMessages& messages, const HostFiles& host,
                           const MissingFileBox& box) {
  if (FileThere(host.list)) return false;
  ShowMissing(messages, host, host.list_shown, box);
  ShowNewThirdPartyListNotice(messages, host.list_shown);
  return true;
}

void EnsureModuleList(SysopMessages& messages, const HostFiles& host, const MissingFileBox& box,
                      Clock& clock) {
  if (FileThere(host.list)) return;
  ShowMissing(messages, host, host.list_shown, box);
  CreateThirdPartyList(messages, host.list_shown, host.list, clock);
}

void EnsureNewsFile(SysopMessages& messages, const HostFiles& host, const MissingFileBox& box,
                    Clock& clock) {
  if (FileThere(host.news)) return;
  ShowMissing(messages, host, host.news_shown, box);
  CreateNewsFileWithNotice(messages, host.news_shown, host.news, clock);
}

BoardAnswers AskBoardAnswers(Dialogs& dialogs, const ModuleConfig& config) {
  BoardAnswers answers;
  answers.sysop_lord_name =
      dialogs.TextPrompt("Sysop's LORD Name:", "", UpperAscii(config.SysopLordName),
                         kLongestSysopLordName, PromptCase::kCapitals);
  answers.bbs_name = dialogs.TextPrompt("BBS Name:", "", UpperAscii(config.BbsName),
                                        kLongestBbsName, PromptCase::kCapitals);
  // The preset is the limit in the file.
  answers.visits = dialogs.NumberPrompt("Max Visits per Day allowed (MAX(5)", " Enter Number ",
                                        CurrentLimit(config), 1, kMostVisitsPerDay);
  return answers;
}

void ApplyBoardAnswers(ModuleConfig& config, const BoardAnswers& answers) {
  config.SysopLordName = UpperAscii(answers.sysop_lord_name.value_or(config.SysopLordName));
  config.BbsName = UpperAscii(answers.bbs_name.value_or(config.BbsName));
  config.MaxVisitsPerDay = static_cast<uint8_t>(
      std::clamp<int32_t>(answers.visits.value_or(CurrentLimit(config)), 1, kMostVisitsPerDay));
  config.SysopName = UpperAscii(config.SysopName);
}

void AskBoardSettings(Dialogs& dialogs, ModuleConfig& config) {
  ApplyBoardAnswers(config, AskBoardAnswers(dialogs, config));
}

const std::vector<std::string>& InstallNotice() {
  static const std::vector<std::string> lines{
      " ",
      "  `@Kelwick `$is building a new home out in the Forest. Are you ",
      "  `$interested in dropping by, and `0\"helping\" `$him?  You might ",
      "  `$find some treasures during your visit.  And if you are lucky, ",
      "  `$perhaps he will not catch you trespassing in his home! ",
      kNewsRule};
  return lines;
}

const std::vector<std::string>& RemoveNotice() {
  static const std::vector<std::string> lines{
      " ", "  `@Bad News!! `!The `@Red Dragon `!destroyed `#Kelwick's `!old home earlier today.",
      "  `#Kelwick `!and his crazy mother vanished after the attack. ", kNewsRule};
  return lines;
}

}  // namespace kw
