// Extraction of every entry that matches one of a list of masks.
#pragma once

#include "plugin/host_interface.h"

BOOL UnpackWholeArchive(HostServices* host, const char* archiveName, const char* masks, const char* targetDirectory);
