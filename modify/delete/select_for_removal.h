// SelectForRemoval: the records that one selected name of a deletion takes.
#pragma once

#include <cstddef>

#include "archive/records_by_shown_name.h"
#include "modify/removal/removal.h"

namespace pak {

// Queues into `removal` what the pattern of one selection (the key of the
// current directory prefix and the name) takes: for a directory, every
// record whose key begins with the pattern and '/'; for a file, the first
// record of exactly that name not queued yet, so that a name selected again
// takes the next record of that name. Names are compared with case.
void SelectForRemoval(const RecordsByShownName& names, const char* pattern, std::size_t patternLength,
                      bool directory, Removal* removal);

}  // namespace pak
