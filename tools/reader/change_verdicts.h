// What a change record says about each entry of the archive it stands for:
// intact (and where its bytes are now), at risk, or removed as the change
// asked. Judged from the old directory, the removals and the progress alone,
// by the order in which the plug-in's removal moves data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/change_record.h"

namespace pakcli {

enum class EntryState {
  Intact,   // its bytes are whole at `offset`
  AtRisk,   // some of its bytes may be wrong
  Removed,  // the change removed it, as it was asked to
};

struct EntryVerdict {
  std::uint32_t record = 0;  // in the old directory
  EntryState state = EntryState::Intact;
  std::uint32_t offset = 0;  // Intact: where its bytes are now
  bool planned = false;      // the change was to remove or replace it
  const char* why = "";      // AtRisk: the reason
};

struct ChangeVerdicts {
  // The plug-in had written the archive whole again: its own header and
  // directory are right, and `entries` is empty.
  bool wholeByHeader = false;
  std::vector<EntryVerdict> entries;  // one per old record, in directory order
  std::size_t atRisk = 0;
};

// `restarted`: the system has started anew since the record was written,
// so neither its progress nor the archive's moved bytes can be trusted to
// have reached the disk. `fileSize`: the archive's size now.
ChangeVerdicts JudgeChange(const ChangeRecord& record, bool restarted, std::uint64_t fileSize);

}  // namespace pakcli
