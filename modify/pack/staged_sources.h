// The remove-first order's copies of the replacing files: each file that
// replaces an entry is read whole before anything is removed, into a
// temporary file of the plug-in's beside the archive, so that no source that
// fails to read can cost the entry that its file replaces.
#pragma once

#include "hostapi/outcome.h"
#include "modify/pack/add_list.h"

namespace pak {

// For every item that replaces an entry, with its source held open: copies
// the bytes requested from the source into a new temporary file in
// `directory` (the archive's folder) and puts that file's handle, at its
// start, in the source's place; the source is closed. The list deletes the
// temporary files with itself. Stops, before anything is removed, with
// MsgCannotReadSource, MsgCannotObtainTempName, MsgCannotWriteTargetFile or
// MsgLowMemory.
Outcome StageReplacingSources(AddList* list, const char* directory);

}  // namespace pak
