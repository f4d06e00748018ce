// Deletion of the user's selection from an archive, in place.
#pragma once

#include "hostapi/host_interface.h"

namespace pak {

BOOL DeleteFromArchive(HostServices* host, const char* archiveName, const char* currentPath,
                       SelectionEnumerator enumerator, EnumeratorContext context);

}  // namespace pak
