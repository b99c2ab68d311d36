// What INSTALL, CONFIG and REMOVE share: their text helpers, the locked
// appends to the host's files, the creation of a missing module list or news
// file with its notice, the module list's entry lines, the settings questions
// of INSTALL and CONFIG, and the news notices.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/config_file.h"
#include "platform/clock.h"
#include "platform/lock.h"
#include "sysop/sysop_context.h"
#include "ui/dialogs.h"

namespace kw {

// ---- Texts ----

// The text without its colour codes (a backtick and the character after it).
std::string StripColourCodes(std::string_view text);
// True when `line`, upper-cased, contains `sought`, upper-cased.
bool ContainsNoCase(std::string_view sought, std::string_view line);
// The path without one trailing separator ('/' or '\'), if it has one. (A
// typed directory gets its separator from WithBackslash, console/text.h.)
std::string DropBackslash(std::string_view path);

// ---- Files ----

// Appends the lines to the text file under its lock, in one write (so another
// process's line never lands inside them), ended as the file ends its lines
// and after its last line is ended (AppendTextLines, platform/files.h); a
// missing file is first created empty, under the lock as well. `keep_alive`
// are the locks the caller holds meanwhile.
void AppendLinesLocked(const std::vector<std::string>& lines, const std::string& file_name,
                       Clock& clock, std::initializer_list<HeldLock*> keep_alive = {});

// The host game's program in a directory: a file LORD.EXE or the Linux
// `lord`, in any case (a subdirectory "lord" is not the game).
bool HostGameIn(const std::string& directory);
// This program in a directory: a file of the running program's name, or
// KELWICK.EXE in any case.
bool ModuleProgramIn(const std::string& directory, const std::string& program_path);

// ---- The host's module list, 3RDPARTY.DAT ----

inline constexpr const char* kModuleListName = "3RDPARTY.DAT";
// The comment lines a new list begins with.
inline constexpr const char* kModuleListComments[] = {
    ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
    ";EXAMPLE OF CORRECT USAGE:",
    ";C:\\LORD\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE LORD.EXE INTERJECT NODE #)",
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)",
};

// The module's two entry lines: the command line the host runs (its node
// number in place of the '*') and the name players see.
std::vector<std::string> ModuleListEntry(const std::string& program_path,
                                         const std::string& lord_path,
                                         const std::string& shown_name);

// Under the list's lock creates it holding the five comment lines (unless
// another process made it meanwhile), then says so in a notice.
void CreateThirdPartyList(SysopMessages& messages, const std::string& shown_name,
                          const std::string& file_name, Clock& clock);
// The two halves of it: the file, and the notice.
void CreateThirdPartyListFile(const std::string& file_name, Clock& clock);
void ShowNewThirdPartyListNotice(SysopMessages& messages, const std::string& shown_name);

// Under the news file's lock creates it with its header, then says so.
void CreateNewsFileWithNotice(SysopMessages& messages, const std::string& shown_name,
                              const std::string& file_name, Clock& clock);

// The host's files a command edits: each name as the sysop reads it in the
// dialogs (the host directory as typed or stored) and as it is on disk.
struct HostFiles {
  std::string lord_path;  // with its trailing separator
  std::string lord_dir;   // the same, on disk
  std::string list_shown, list;
  std::string news_shown, news;
};
// `lord_dir`: the host directory made absolute.
HostFiles HostFilesIn(const std::string& lord_path, const std::string& lord_dir);

// A command's error box for a missing host file, before it makes one:
// "Unable to find <name> file! " + gap + creating + "LORD Path used:  <path>".
struct MissingFileBox {
  const char* title;
  std::string_view gap;       // "|" or "||"
  std::string_view creating;  // the line that says what is made, with its "|"
};
inline constexpr std::string_view kCreatingInLordDirectory =
    "Creating a new file in your LORD directory. |";

// A missing module list: its error box and the notice of a new list; true
// when the list is missing, for the caller to make it (CreateThirdPartyListFile).
bool ShowModuleListMissing(SysopMessages& messages, const HostFiles& host,
                           const MissingFileBox& box);
// A missing module list: its error box, then the list with its comments and
// the notice.
void EnsureModuleList(SysopMessages& messages, const HostFiles& host, const MissingFileBox& box,
                      Clock& clock);
// A missing news file: its error box, then the file with its header and the
// notice.
void EnsureNewsFile(SysopMessages& messages, const HostFiles& host, const MissingFileBox& box,
                    Clock& clock);

// ---- The settings questions of INSTALL and CONFIG ----

// The longest answers the prompts take.
inline constexpr size_t kLongestPath = 79;
inline constexpr size_t kLongestSysopName = 79;
inline constexpr size_t kLongestSysopLordName = 20;
inline constexpr size_t kLongestBbsName = 50;

// The answers to the settings questions, from the prompts or the options;
// one not given keeps what the configuration holds, as Cancel keeps a
// prompt's preset.
struct BoardAnswers {
  std::optional<std::string> sysop_lord_name;
  std::optional<std::string> bbs_name;
  std::optional<int32_t> visits;  // 1..kMostVisitsPerDay
};

// Asks for the sysop's name in the game, the board's name and the visit
// limit, each preset with what `config` holds (the names in capitals, the
// limit within 1..kMostVisitsPerDay; Cancel keeps the preset).
BoardAnswers AskBoardAnswers(Dialogs& dialogs, const ModuleConfig& config);
// Puts the answers in `config` (one not given: the name it holds, or the
// limit within 1..kMostVisitsPerDay), the three names in capitals.
void ApplyBoardAnswers(ModuleConfig& config, const BoardAnswers& answers);
// The two together.
void AskBoardSettings(Dialogs& dialogs, ModuleConfig& config);

// ---- The news notices of INSTALL and REMOVE ----

const std::vector<std::string>& InstallNotice();
const std::vector<std::string>& RemoveNotice();

}  // namespace kw
