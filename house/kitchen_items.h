// The kitchen's three once-a-day events as data: the dishes on each of their
// three lists, the texts of each event and style, and the reward of each list.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "house/rewards.h"
#include "house/room.h"
#include "visitors/visitor_record.h"

namespace kw {

enum class KitchenEvent { kSaucer, kGlass, kPlate };

inline constexpr int kKitchenLists = 3;
inline constexpr int kKitchenItemsPerList = 5;
inline constexpr int kKitchenStyles = 3;  // 1 normal, 2 slow, 3 bottoms up
// A drawn dish's name is kept in 22 characters; longer names lose their end
// (a closing colour code, or all of it but its backtick).
inline constexpr size_t kKitchenItemNameLength = 22;

struct KitchenEventTexts {
  KitchenEvent event;
  int frame_indent;  // blanks before the event's frame (HouseFrame)
  const char* examine;  // + the dish + "`%!"
  std::array<const char*, 2> doubts;
  // The style question: its first key is style 1, then S, B, L, Q.
  const Question& question;
  std::array<const char*, 2> already_looked;
  // Each style's two lines; the dish and "`%." follow the second.
  std::array<std::array<const char*, 2>, kKitchenStyles> styles;
  const char* refreshed;
  uint8_t VisitorRecord::*flag;
  int per_level;  // the reward is per_level x Level
  std::array<Reward, kKitchenLists> rewards;
  std::array<std::array<const char*, kKitchenItemsPerList>, kKitchenLists> items;
};

extern const std::array<KitchenEventTexts, 3> kKitchenEvents;

const KitchenEventTexts& KitchenEventOf(KitchenEvent event);

// The dish of list 1..3 and item 1..5, cut to its 22 characters.
std::string KitchenItemName(const KitchenEventTexts& event, int list, int item);

inline constexpr const char* kTastedGood =
    "        `0It tasted good`%, `0but you don`%'`0t feel any different`%.";

}  // namespace kw
