// SortByStoredName: each group's items by the bytes of their stored names.
#include "tools/name_order.h"

#include <algorithm>

#include "platform/platform.h"

std::string StoredName(const std::string& hostName) {
  std::string name = hostName;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty()) CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

void SortByStoredName(std::vector<SourceGroup>* groups) {
  for (SourceGroup& group : *groups) {
    std::vector<std::pair<std::string, SourceItem>> keyed;
    keyed.reserve(group.items.size());
    for (SourceItem& item : group.items) keyed.emplace_back(StoredName(item.name), std::move(item));
    // Compared as unsigned bytes, as memcmp does, on every compiler.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      return std::lexicographical_compare(
          a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
          [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    group.items.clear();
    for (auto& k : keyed) group.items.push_back(std::move(k.second));
  }
}
