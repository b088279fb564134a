// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_items.h"

namespace velmora::mantel {

namespace {

// Builds the words by which messages name an item or a pair: the level's noun, the number, and the
// name in parentheses unless it is empty.
std::string numberAndName(const MantelItem& item) {
  std::string text = std::to_string(item.number);
  if (!item.name.empty()) text += " (" + item.name + ")";
  return text;
}

}  // namespace

std::string itemNoun(Level level, bool plural) {
  const std::string noun = level == Level::population ? "population" : "individual";
  return plural ? noun + "s" : noun;
}

// index is a position in items counted from 0, not the item's number, and must be below size().
std::string describeItem(const MantelItems& items, std::size_t index) {
  return itemNoun(items.level, false) + " " + numberAndName(items.items[index]);
}

std::string describePair(const MantelItems& items, std::size_t first, std::size_t second) {
  return itemNoun(items.level, true) + " " + numberAndName(items.items[first]) + " and " +
         numberAndName(items.items[second]);
}

}  // namespace velmora::mantel
