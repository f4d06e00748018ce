// PlanDeletion and PlanAdd: the plug-in's look-ups of names, made on the
// records pak read before the call.
#include "tools/plan/change_plan.h"

#include <algorithm>
#include <unordered_map>

#include "archive/data_order.h"
#include "platform/platform.h"
#include "tools/plan/name_order.h"
#include "tools/reader/archive_file.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

namespace {

constexpr std::size_t MaxPackedNameLength = 50;

std::string RecordKey(const pak::PakEntry& record) {
  return ShownKey(std::string(record.name, pak::EntryNameLength(record)));
}

// Packing compares shown keys with CompareStringA regardless of case; keys
// are grouped by their case-blind sort key first, which is the same for
// exactly the keys it rates equal.
std::string CaseBlindKey(const std::string& key) {
  char sortKey[2048];
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, key.c_str(), -1,
                                sortKey, sizeof sortKey);
  return size > 0 ? std::string(sortKey, static_cast<std::size_t>(size)) : std::string();
}

bool SameToPacking(const std::string& a, const std::string& b, bool* failed) {
  const int compared = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1);
  if (compared == 0) *failed = true;
  return compared == CSTR_EQUAL;
}

}  // namespace

ChangePlan PlanDeletion(const std::vector<pak::PakEntry>& records, const std::vector<ArchiveItem>& items) {
  ChangePlan plan;
  // The records by key: a file's name takes every record of its key, a
  // directory every record whose key begins with it and '/'.
  std::vector<std::pair<std::string, std::uint32_t>> byKey(records.size());
  for (std::uint32_t r = 0; r < records.size(); ++r) byKey[r] = {RecordKey(records[r]), r};
  std::sort(byKey.begin(), byKey.end());
  std::vector<bool> taken(records.size(), false);
  for (const ArchiveItem& item : items) {
    const std::string key =
        ShownKey(EntryNameOf(item.parent.empty() ? item.name : item.parent + "\\" + item.name));
    if (key.empty()) continue;
    const std::string first = item.directory ? key + "/" : key;
    for (auto at = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(first, std::uint32_t{0}));
         at != byKey.end(); ++at) {
      const bool match = item.directory ? at->first.compare(0, first.size(), first) == 0 : at->first == key;
      if (!match) break;
      if (taken[at->second]) continue;
      taken[at->second] = true;
      plan.removed.push_back(at->second);
      plan.replacedBy.push_back(0);
    }
  }
  return plan;
}

ChangePlan PlanAdd(const std::vector<pak::PakEntry>& records, const SourceGroup& group,
                   const std::string& into) {
  ChangePlan plan;
  std::unordered_multimap<std::string, std::uint32_t> byKey;  // records by case-blind key
  std::vector<std::string> keys(records.size());
  for (std::uint32_t r = 0; r < records.size(); ++r) {
    keys[r] = RecordKey(records[r]);
    byKey.emplace(CaseBlindKey(keys[r]), r);
  }
  std::unordered_multimap<std::string, std::size_t> addedByKey;
  std::vector<bool> queued(records.size(), false);
  const std::string prefix = into.empty() ? std::string() : StoredName(into) + "/";
  for (const SourceItem& item : group.items) {
    if (item.directory) continue;
    std::string name = prefix + StoredName(item.name);
    if (name.size() > MaxPackedNameLength) continue;  // left out as too long
    const std::string key = ShownKey(name);
    const std::string blind = CaseBlindKey(key);
    const std::uint32_t position = static_cast<std::uint32_t>(plan.added.size());
    std::vector<std::uint32_t> matches;
    const auto range = byKey.equal_range(blind);
    for (auto at = range.first; at != range.second; ++at)
      if (SameToPacking(keys[at->second], key, &plan.unknown)) matches.push_back(at->second);
    bool duplicate = false;
    for (std::uint32_t r : matches) duplicate = duplicate || queued[r];
    if (matches.empty()) {
      const auto earlier = addedByKey.equal_range(blind);
      for (auto at = earlier.first; at != earlier.second; ++at)
        duplicate = duplicate || SameToPacking(ShownKey(plan.added[at->second]), key, &plan.unknown);
    }
    if (duplicate) continue;  // a second file of the name is left out
    std::sort(matches.begin(), matches.end());
    for (std::uint32_t r : matches) {
      queued[r] = true;
      plan.removed.push_back(r);
      plan.replacedBy.push_back(position);
    }
    addedByKey.emplace(blind, plan.added.size());
    plan.added.push_back(name);
  }
  return plan;
}

bool RemovalMovesData(const pak::PakHeader& header, const std::vector<pak::PakEntry>& records,
                      const std::vector<std::uint32_t>& removed) {
  // The lowest removed area; data behind it moves.
  std::int32_t lowest = pak::DataOrderKey(header.dirOffset);
  for (std::uint32_t r : removed) lowest = std::min(lowest, pak::DataOrderKey(records[r].offset.get()));
  std::vector<bool> removes(records.size(), false);
  for (std::uint32_t r : removed) removes[r] = true;
  for (std::uint32_t r = 0; r < records.size(); ++r)
    if (!removes[r] && records[r].size.get() != 0 && pak::DataOrderKey(records[r].offset.get()) >= lowest)
      return true;
  return false;
}

}  // namespace pakcli
