// SqueezeDirectory: drops the removed records from the working copy.
#include <cstring>

#include "modify/removal.h"

std::uint32_t SqueezeDirectory(WorkingDirectory* working) {
  std::uint32_t kept = 0;
  // Whole records only: N archive records and the old-directory record.
  for (std::uint32_t r = 0; r <= working->recordCount; ++r) {
    if (working->removed[r]) continue;
    if (kept != r) std::memcpy(&working->entries[kept], &working->entries[r], PakEntrySize);
    ++kept;
  }
  return kept * PakEntrySize;
}
