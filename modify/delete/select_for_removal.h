// SelectForRemoval: the records that one selected name of a deletion takes.
#pragma once

#include <cstddef>

#include "modify/delete/records_by_name.h"
#include "modify/removal/removal.h"

namespace pak {

// Queues into `removal` what the pattern of one selection (archive form, the
// current directory prefix included) takes: for a directory, every record
// whose name begins with the pattern and a separator; for a file, the first
// record of exactly that name not queued yet, so that a name selected again
// takes the next record of that name. Names are compared with case.
void SelectForRemoval(const RecordsByName& names, const char* pattern, std::size_t patternLength,
                      bool directory, Removal* removal);

}  // namespace pak
