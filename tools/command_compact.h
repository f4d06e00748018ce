// What pak compact and pak check agree on: which faults of the layout keep
// an archive from being compacted.
#pragma once

#include "tools/archive_check.h"

// True for a fault that leaves the places of entries' data uncertain
// (overlaps, data or directory outside the file, a partial record, an order
// beyond 2 GiB); names stored twice or oddly, and empty entries inside other
// data, are copied as they are.
bool BlocksCompaction(const CheckFault& fault);
