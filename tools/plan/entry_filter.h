// Which entries of an archive a command takes: the files and directories
// that PATHs resolved to, or the entries that a list of masks chooses, by
// the mask rule of extraction.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "hostlib/wildcard_mask.h"
#include "tools/plan/archive_items.h"

namespace pakcli {

class EntryFilter {
 public:
  // The entries that are the files of `items` or lie below their directories.
  static EntryFilter ForItems(const std::vector<ArchiveItem>& items);
  // The entries whose names match one of the masks of `masks` ("M1;M2"),
  // split and matched as the plug-in's extraction by masks does.
  static EntryFilter ForMasks(const std::string& masks);
  // The entries that both take: below the items and matching a mask.
  static EntryFilter ForItemsAndMasks(const std::vector<ArchiveItem>& items, const std::string& masks);

  // True when the entry listed under `hostPath` ('\' separators) is taken.
  bool Takes(const std::string& hostPath) const;

 private:
  bool byMasks_ = false;
  bool byItems_ = true;
  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> directories_;
  std::vector<std::array<char, MaskSlotSize>> masks_;
};

// The listed entries that `filter` takes, as selected items in their own
// directories, each name once.
std::vector<ArchiveItem> ItemsTaken(const std::vector<ListedEntry>& entries,
                                    const EntryFilter& filter);

// The listed entries below each of `items` (or that item itself) that match
// one of `masks`, each once, as selected in the directory of that item and
// named relative to it ('\' between components): extracted, each lands under
// the item's own name as the item itself would.
std::vector<ArchiveItem> ItemsBelowMatching(const std::vector<ListedEntry>& entries,
                                            const std::vector<ArchiveItem>& items, const std::string& masks);

}  // namespace pakcli
