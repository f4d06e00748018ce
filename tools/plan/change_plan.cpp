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

// Packing compares shown keys with CompareStringA regardless of case; two
// keys it rates equal have the same case-blind sort key, so records are
// grouped by a hash of that. False when no sort key can be made.
bool CaseBlindHash(const char* key, std::uint32_t* hash) {
  char sortKey[2048];
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, key, -1, sortKey,
                                sizeof sortKey);
  if (size <= 0) return false;
  std::uint32_t value = 2166136261u;  // FNV-1a
  for (int i = 0; i < size; ++i) value = (value ^ static_cast<unsigned char>(sortKey[i])) * 16777619u;
  *hash = value;
  return true;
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
  // The files the plug-in will name, with the hashes of their case-blind keys.
  struct File {
    std::string name;
    std::string key;
    std::uint32_t hash = 0;
  };
  std::vector<File> files;
  const std::string prefix = into.empty() ? std::string() : StoredName(into) + "/";
  for (const SourceItem& item : group.items) {
    if (item.directory) continue;
    File file;
    file.name = prefix + StoredName(item.name);
    if (file.name.size() > MaxPackedNameLength) continue;  // left out as too long
    file.key = ShownKey(file.name);
    if (!CaseBlindHash(file.key.c_str(), &file.hash)) plan.unknown = true;
    files.push_back(std::move(file));
  }
  std::vector<std::uint32_t> hashes;
  for (const File& file : files) hashes.push_back(file.hash);
  std::sort(hashes.begin(), hashes.end());
  // One pass over the records keeps those whose hash a file has; CompareStringA
  // then decides among them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;  // hash, record
  for (std::uint32_t r = 0; r < records.size(); ++r) {
    char key[pak::PakNameSize + 1];
    const std::size_t length = pak::ShownNameKey(records[r].name, pak::EntryNameLength(records[r]), key);
    key[length] = '\0';
    std::uint32_t hash = 0;
    if (!CaseBlindHash(key, &hash)) plan.unknown = true;
    if (std::binary_search(hashes.begin(), hashes.end(), hash)) candidates.emplace_back(hash, r);
  }
  std::sort(candidates.begin(), candidates.end());
  std::vector<bool> queued(records.size(), false);
  std::unordered_multimap<std::uint32_t, std::size_t> kept;  // the files kept so far, by hash
  for (std::size_t f = 0; f < files.size(); ++f) {
    const File& file = files[f];
    const std::uint32_t position = static_cast<std::uint32_t>(plan.added.size());
    std::vector<std::uint32_t> matches;
    for (auto at = std::lower_bound(candidates.begin(), candidates.end(), std::make_pair(file.hash, std::uint32_t{0}));
         at != candidates.end() && at->first == file.hash; ++at)
      if (SameToPacking(RecordKey(records[at->second]), file.key, &plan.unknown)) matches.push_back(at->second);
    bool duplicate = false;
    for (std::uint32_t r : matches) duplicate = duplicate || queued[r];
    if (matches.empty()) {
      const auto earlier = kept.equal_range(file.hash);
      for (auto at = earlier.first; at != earlier.second; ++at)
        duplicate = duplicate || SameToPacking(files[at->second].key, file.key, &plan.unknown);
    }
    if (duplicate) continue;  // a second file of the name is left out
    std::sort(matches.begin(), matches.end());
    for (std::uint32_t r : matches) {
      queued[r] = true;
      plan.removed.push_back(r);
      plan.replacedBy.push_back(position);
    }
    kept.emplace(file.hash, f);
    plan.added.push_back(file.name);
  }
  return plan;
}

}  // namespace pakcli
