// The archive listing: one host file record per directory entry.
#pragma once

#include "platform/platform.h"

struct HostServices;
struct HostDirectory;

namespace pak {

BOOL ListArchive(HostServices* host, const char* archiveName, HostDirectory* listing);

}  // namespace pak
