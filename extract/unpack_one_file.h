// Extraction of one entry, named by its path, into a directory on disk.
#pragma once

#include "hostapi/host_interface.h"

namespace pak {

// TRUE when the entry was written or the archive file is empty; FALSE after a
// failure (shown) and, without a message, when no entry has that exact name.
BOOL UnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                   const char* targetDirectory);

}  // namespace pak
