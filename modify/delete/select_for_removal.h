// SelectForRemoval: the records that one selected name of a deletion takes.
#pragma once

#include <cstddef>

#include "archive/open_positions.h"
#include "archive/records_by_shown_name.h"
#include "modify/removal/removal.h"

namespace pak {

// Queues into `removal` what the pattern of one selection (the key of the
// current directory prefix and the name) takes: for a directory, every
// record whose key begins with the pattern and '/'; for a file, every
// record of exactly that key (all that the listing shows under the name:
// stored with '\' or '/', with a leading '/' or an empty component, or
// twice alike), so that nothing of the name is left behind. Names are
// compared with case. `open` holds the positions of `names` not queued yet:
// a queued record is passed over at once, however often it is selected
// again.
void SelectForRemoval(const RecordsByShownName& names, OpenPositions* open, const char* pattern,
                      std::size_t patternLength, bool directory, Removal* removal);

}  // namespace pak
