// The second phase of packing: removing what the added files replace,
// growing the archive once and reading every file straight into it.
#pragma once

#include "modify/pack_add_list.h"
#include "plugin/host/host_interface.h"

// Runs with the archive open, the progress display open and a non-empty add
// list; closes the archive, ends the progress display and destroys the lists
// on every path. FALSE only for the exits before the removal begins.
BOOL WriteIntoArchive(PackWork* work, HostServices* host, const char* archiveName,
                      const char* sourceDirectory);
