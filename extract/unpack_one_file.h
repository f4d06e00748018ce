// Extraction of one entry, named by its path, into a directory on disk.
#pragma once

#include "plugin/host_interface.h"

BOOL UnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath, const char* targetDirectory);
