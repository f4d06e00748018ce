// Extraction of every entry that matches one of a list of masks, with its
// full archive path, through a temporary directory.
#pragma once

#include "hostapi/host_interface.h"

namespace pak {

BOOL UnpackWholeArchive(HostServices* host, const char* archiveName, const char* masks,
                        const char* targetDirectory);

}  // namespace pak
