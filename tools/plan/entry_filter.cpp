// EntryFilter: PATHs and masks as filters over the listed entries.
#include "tools/plan/entry_filter.h"

#include <cstring>

namespace pakcli {

namespace {

// How the listing shows a ".." component of a stored name, and how the
// plug-in's mask list writes one.
const char UpdirComponent[] = "__$UPDIR";
// The length without the terminating zero, 8 characters.
constexpr std::size_t UpdirLength = sizeof UpdirComponent - 1;

// A listed name in archive form, as masks are matched: '/' between
// components and ".." for the component the listing shows as "__$UPDIR".
std::string ArchiveForm(const std::string& hostPath) {
  std::string name;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = hostPath.find('\\', start);
    const std::string part = hostPath.substr(start, slash - start);
    // Only a whole component is translated: "a\__$UPDIR\b" becomes "a/../b", while "x__$UPDIR"
    // stays as it is.
    name += part == UpdirComponent ? ".." : part;
    if (slash == std::string::npos) return name;
    name += '/';
    start = slash + 1;
  }
}

// One mask of the list in archive form: '\' as '/', and "__$UPDIR" as ".."
// where a separator or the end of the whole list follows it.
std::string MaskInArchiveForm(const std::string& list, std::size_t from, std::size_t to) {
  std::string mask;
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t after = i + UpdirLength;
    if (list.compare(i, UpdirLength, UpdirComponent) == 0 && after <= to &&
        (after == list.size() || list[after] == '\\')) {
      mask += "..";
      // The loop's own increment then steps to the character after the component.
      i = after - 1;
    } else {
      mask += list[i] == '\\' ? '/' : list[i];
    }
  }
  return mask;
}

}  // namespace

EntryFilter EntryFilter::ForItems(const std::vector<ArchiveItem>& items) {
  EntryFilter filter;
  for (const ArchiveItem& item : items) {
    // The full path is rebuilt because Takes compares it with listed paths, byte for byte and with
    // case.
    const std::string path = item.parent.empty() ? item.name : item.parent + "\\" + item.name;
    (item.directory ? filter.directories_ : filter.files_).insert(path);
  }
  return filter;
}

EntryFilter EntryFilter::ForItemsAndMasks(const std::vector<ArchiveItem>& items, const std::string& masks) {
  EntryFilter filter = ForMasks(masks);
  const EntryFilter below = ForItems(items);
  // ForMasks turned the test by items off; with both flags set, Takes demands a mask match and a
  // place among the items.
  filter.byItems_ = true;
  filter.files_ = below.files_;
  filter.directories_ = below.directories_;
  return filter;
}

EntryFilter EntryFilter::ForMasks(const std::string& masks) {
  EntryFilter filter;
  filter.byMasks_ = true;
  filter.byItems_ = false;
  // The list gives one more mask than it has semicolons. Empty pieces are compiled too, so "a;;b"
  // makes three slots and an empty list makes one.
  for (std::size_t start = 0;;) {
    const std::size_t end = masks.find(';', start);
    const std::size_t to = end == std::string::npos ? masks.size() : end;
    std::array<char, MaskSlotSize> slot{};
    CompileWildcardMask(slot.data(), MaskInArchiveForm(masks, start, to).c_str());
    filter.masks_.push_back(slot);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return filter;
}

// The masks are tried first and can reject on their own. A filter by masks alone ends there, and
// otherwise the exact path and then the directories above it decide.
bool EntryFilter::Takes(const std::string& hostPath) const {
  if (byMasks_) {
    const std::string name = ArchiveForm(hostPath);
    const std::size_t slash = name.rfind('/');
    // Only the last component counts for the dot: "a.b/c" has none, "a/c.txt" has one.
    const int hasDot = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    bool matched = false;
    for (const auto& slot : masks_) matched = matched || MatchWildcardMask(name.c_str(), slot.data(), hasDot);
    if (!matched || !byItems_) return matched;
  }
  if (files_.count(hostPath) != 0) return true;
  // Tries each directory above the entry, so "a\b\c.txt" looks up "a" and then "a\b". Starting at
  // 1 means a leading '\' opens no directory, as in the listing index that resolved the items.
  for (std::size_t i = hostPath.find('\\', 1); i != std::string::npos; i = hostPath.find('\\', i + 1))
    if (directories_.count(hostPath.substr(0, i)) != 0) return true;
  return false;
}

std::vector<ArchiveItem> ItemsTaken(const std::vector<ListedEntry>& entries,
                                    const EntryFilter& filter) {
  std::vector<ArchiveItem> items;
  std::unordered_set<std::string> seen;
  for (const ListedEntry& entry : entries) {
    // A path is remembered only once it is taken, and the first of several records with the same
    // path supplies the size.
    if (!filter.Takes(entry.path) || !seen.insert(entry.path).second) continue;
    const std::size_t slash = entry.path.rfind('\\');
    ArchiveItem item;
    item.parent = slash == std::string::npos ? std::string() : entry.path.substr(0, slash);
    item.name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
    item.directory = false;
    item.size = entry.size;
    items.push_back(item);
  }
  return items;
}

std::vector<ArchiveItem> ItemsBelowMatching(const std::vector<ListedEntry>& entries,
                                            const std::vector<ArchiveItem>& items, const std::string& masks) {
  std::vector<ArchiveItem> chosen;
  std::unordered_set<std::string> seen;
  for (const ArchiveItem& item : items) {
    // Each item gets its own filter so that an entry can be named relative to the item that took
    // it. As `seen` spans the items, an entry below two of them goes to the one given first.
    const EntryFilter filter = EntryFilter::ForItemsAndMasks({item}, masks);
    // Skips the parent and its separator: with parent "a", the entry "a\d\x.txt" is named
    // "d\x.txt". The cut stays in range because a taken entry is the item itself or lies below it,
    // and so begins with that parent.
    const std::size_t skip = item.parent.empty() ? 0 : item.parent.size() + 1;
    for (const ListedEntry& entry : entries)
      if (filter.Takes(entry.path) && seen.insert(entry.path).second)
        chosen.push_back(ArchiveItem{item.parent, entry.path.substr(skip), false, static_cast<double>(entry.size)});
  }
  return chosen;
}

}  // namespace pakcli
