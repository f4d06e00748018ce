// The archive listing: one host file record per directory entry.
#pragma once

#include "platform/platform.h"

struct HostServices;
struct HostDirectory;

BOOL ListArchive(HostServices* host, const char* archiveName, HostDirectory* listing);
