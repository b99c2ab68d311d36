// Entries in the host game's daily news, LOGNOW.TXT: each entry is appended
// in one write under the news file's lock; a missing file is created with its
// two header lines first, and the player is told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "gamefiles/news_file.h"
#include "host/host_record.h"
#include "platform/clock.h"

namespace kw {

// Where an entry goes and whom it is about.
struct NewsDesk {
  // The host directory: the running one (LordDir). The configured LordPath
  // names it too, but only ignoring case, which the file system does not.
  std::string lord_path;
  const HostPlayerRecord& player;
  Console& console;
  Clock& clock;
};

enum class NewsKind { kRudeToMother = 1, kWhiteStallion = 2, kHorseTaken = 3, kGenderChanged = 4 };

inline constexpr const char* kShortRule = "           `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-";
inline constexpr const char* kLongRule = "                `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-";

// The entry's lines, without writing them (pure, for the operations below).
std::vector<std::string> FoundEntry(const HostPlayerRecord& player, std::string_view thing);
std::vector<std::string> ChildrenEntry(const HostPlayerRecord& player, std::string_view what,
                                       std::string_view place, int count);
std::vector<std::string> EventEntry(const HostPlayerRecord& player, NewsKind kind);

void NewsFound(const NewsDesk& desk, std::string_view thing);
void NewsChildren(const NewsDesk& desk, std::string_view what, std::string_view place, int count);
void NewsEvent(const NewsDesk& desk, NewsKind kind);

// Creates the news file with its header (when it is still missing under the
// lock) and shows the notice naming `caller_name`.
void CreateNewsFile(const std::string& file_name, const std::string& caller_name, Console& console,
                    Clock& clock);

}  // namespace kw
