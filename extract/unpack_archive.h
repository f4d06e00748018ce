// Extraction of the user's selection in one directory of an archive: files,
// and directories with every entry below them.
#pragma once

#include "hostapi/host_interface.h"

namespace pak {

BOOL UnpackArchive(HostServices* host, const char* archiveName, const char* targetDirectory,
                   const char* currentPath, SelectionEnumerator enumerator,
                   EnumeratorContext context);

}  // namespace pak
