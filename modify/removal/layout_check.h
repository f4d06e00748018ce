// The check that an archive's layout survives the moves of a removal.
#pragma once

#include <cstdint>

#include "archive/pak_format.h"

namespace pak {

// True when the moves of a removal cannot damage the archive: over the
// records in data order (`order`, record numbers into `records`) with the
// directory area of `header` taken as one more record at its place, every
// record lies inside the file of `fileSize` bytes, data offsets rise in the
// file in data order, no record of nonzero size shares bytes with the header,
// another record or the directory area, no record of size 0 starts inside
// another's data, and the directory does not start inside the header.
bool LayoutAllowsRemoval(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                         const PakHeader& header, std::uint64_t fileSize);

}  // namespace pak
