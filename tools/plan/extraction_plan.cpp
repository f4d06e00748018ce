// The plans of the two extraction calls, after the rules by which the plug-in
// chooses entries, and the forms its names take on the way.
#include "tools/plan/extraction_plan.h"

#include <algorithm>
#include <set>

#include "archive/name_conversion.h"
#include "hostlib/wildcard_mask.h"
#include "platform/platform.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

namespace {

// Marks each entry whose name an earlier one of the plan has.
void MarkDuplicates(std::vector<PlannedEntry>* plan) {
  std::set<std::string> seen;
  for (PlannedEntry& planned : *plan) planned.duplicate = !seen.insert(planned.key).second;
}

std::string Converted(const std::string& text, pak::HostPathVariant variant, bool endIsListEnd = true) {
  char out[MAX_PATH];
  const pak::ArchiveFormPath converted =
      pak::HostToArchivePath(text.c_str(), text.size(), variant, out, sizeof out, endIsListEnd);
  return converted.fits ? std::string(out, converted.length) : std::string();
}

}  // namespace


std::vector<PlannedEntry> PlanByMasks(const ArchiveFile& reader, const std::string& masks) {
  // One slot per item between ';', each converted as a mask item.
  std::vector<std::vector<char>> slots;
  for (std::size_t start = 0;;) {
    const std::size_t end = masks.find(';', start);
    const std::string item = masks.substr(start, end == std::string::npos ? std::string::npos : end - start);
    slots.emplace_back(MaskSlotSize);
    CompileWildcardMask(slots.back().data(),
                        Converted(item, pak::HostPathVariant::MaskItem, end == std::string::npos).c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The masks see each name as the listing shows it.
  std::vector<PlannedEntry> plan;
  for (const StoredEntry& entry : reader.entries()) {
    const std::string key = ShownKey(entry.name);
    int hasDot = 0;
    for (const char c : key) hasDot = c == '/' ? 0 : c == '.' ? 1 : hasDot;
    for (const std::vector<char>& slot : slots) {
      if (MatchWildcardMask(key.c_str(), slot.data(), hasDot)) {
        plan.push_back(PlannedEntry{&entry, key, 0, false});
        break;
      }
    }
  }
  MarkDuplicates(&plan);
  return plan;
}

std::vector<PlannedEntry> PlanBySelection(const ArchiveFile& reader, const std::string& parent,
                                          const std::vector<ArchiveItem>& items) {
  // As the plug-in's index chooses: for a file the first entry of its key in
  // directory order; for a directory every entry below its key, in directory
  // order (one of exactly its key is a file beside it); an entry once.
  const std::string base = ShownKey(Converted(CurrentPathOf(parent), pak::HostPathVariant::CurrentPath));
  std::vector<std::string> keys;
  for (const StoredEntry& entry : reader.entries()) keys.push_back(ShownKey(entry.name));
  // The entries by key, in directory order among equal keys: a file's entry
  // is the first of its key, a directory's entries are the run of keys
  // behind "KEY/". A selection of every entry by name stays n log n.
  std::vector<std::size_t> byKey(keys.size());
  for (std::size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
  std::stable_sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  const auto firstFrom = [&](const std::string& key) {
    return std::lower_bound(byKey.begin(), byKey.end(), key,
                            [&](std::size_t i, const std::string& wanted) { return keys[i] < wanted; });
  };
  std::vector<bool> taken(keys.size(), false);
  std::vector<PlannedEntry> plan;
  const auto take = [&](std::size_t i) {
    if (!taken[i]) plan.push_back(PlannedEntry{&reader.entries()[i], keys[i], base.size(), false});
    taken[i] = true;
  };
  for (const ArchiveItem& item : items) {
    const std::string combined = ShownKey(base + Converted(item.name, pak::HostPathVariant::SelectedName));
    if (!item.directory) {
      const auto at = firstFrom(combined);
      if (at != byKey.end() && keys[*at] == combined) take(*at);
      continue;
    }
    const std::string below = combined + "/";
    std::vector<std::size_t> run;
    for (auto at = firstFrom(below); at != byKey.end() && keys[*at].compare(0, below.size(), below) == 0; ++at)
      run.push_back(*at);
    std::sort(run.begin(), run.end());
    for (const std::size_t i : run) take(i);
  }
  MarkDuplicates(&plan);
  return plan;
}

std::string WrittenForm(const std::string& name, std::size_t from, std::size_t to) {
  char out[MAX_PATH * 2];
  const pak::StoredNamePart part{name.c_str(), name.c_str() + from, name.c_str() + to};
  // A stored name of at most 56 characters always fits.
  return pak::ArchiveToHostPath(part, out, sizeof out, pak::ArchiveToHostRules{}, nullptr) ? std::string(out)
                                                                                         : std::string();
}

std::string TrimmedHostPath(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace pakcli
