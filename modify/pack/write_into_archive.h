// The second phase of packing: removing what the added files replace,
// growing the archive once and reading every file straight into it.
#pragma once

#include "modify/pack/add_list.h"
#include "hostapi/host_interface.h"
#include "hostapi/progress_display.h"

namespace pak {

// Runs with the archive open, the progress display open and a non-empty add
// list. It ends the display itself where a message follows it; the caller's
// owners release the rest. FALSE only for the exits before the removal begins.
BOOL WriteIntoArchive(PackWork* work, HostServices* host, ProgressDisplay* progress,
                      const char* archiveName, const char* sourceDirectory);

}  // namespace pak
