// What a plug-in call that changes an archive in place will remove, worked
// out before the call by the plug-in's own rules of names, for the change
// record: a deletion removes every record shown under a selected file's
// name and every record below a selected directory; an add replaces every
// record shown under a file's name regardless of case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/pak_format.h"
#include "tools/plan/archive_items.h"
#include "tools/plan/source_items.h"

namespace pakcli {

struct ChangePlan {
  std::vector<std::uint32_t> removed;     // record numbers
  std::vector<std::uint32_t> replacedBy;  // for each, the add-list position of its file (0 for a delete)
  std::vector<std::string> added;         // the names an add stores, in the add list's order
  // A name could not be compared (the system refused): what the call will
  // replace is not known.
  bool unknown = false;
};

// A deletion of `items`, which share their parent (one call's selection).
ChangePlan PlanDeletion(const std::vector<pak::PakEntry>& records, const std::vector<ArchiveItem>& items);

// An add of `group` under `into` (the current path of the call, in host form).
ChangePlan PlanAdd(const std::vector<pak::PakEntry>& records, const SourceGroup& group,
                   const std::string& into);


}  // namespace pakcli
