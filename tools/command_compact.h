// What pak compact and pak check agree on: which faults of the layout keep
// an archive from being compacted.
#pragma once

#include "tools/archive_check.h"

// True for a fault that leaves the places of entries' data uncertain
// (overlaps, data or directory outside the file, a partial record, an order
// beyond 2 GiB); names stored twice or oddly are copied as they are. Empty
// entries inside other data or beyond the file are warnings, no faults: the
// new layout keeps the place of one inside data and puts one beyond the file
// where the next data go.
bool BlocksCompaction(const CheckFault& fault);
