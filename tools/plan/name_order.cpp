// SortByStoredName: each group's items by the bytes of their stored names.
#include "tools/plan/name_order.h"

#include <algorithm>

#include "platform/platform.h"

namespace pakcli {

std::string StoredName(const std::string& hostName) {
  std::string name = hostName;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty()) CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

void SortByStoredName(std::vector<SourceGroup>* groups) {
  // Compared as unsigned bytes, as memcmp does, on every compiler.
  const auto before = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  };
  for (SourceGroup& group : *groups) {
    std::vector<std::string> keys;
    keys.reserve(group.items.size());
    for (const SourceItem& item : group.items) keys.push_back(StoredName(item.name));
    // The walk gives each folder's names in order already; mostly only a
    // name with a '.' or a capital before a folder's '/' is out of place.
    if (std::is_sorted(keys.begin(), keys.end(), before)) continue;
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b]); });
    std::vector<SourceItem> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) sorted.push_back(std::move(group.items[i]));
    group.items.swap(sorted);
  }
}

}  // namespace pakcli
