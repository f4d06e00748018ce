// Adding files from a directory on disk to an archive.
#pragma once

#include "hostapi/host_interface.h"

namespace pak {

BOOL PackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                   int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                   EnumeratorContext context);

}  // namespace pak
