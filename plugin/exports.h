// The six entry points the host calls, exported by name at ordinals 1 to 6.
#pragma once

#include "hostapi/host_interface.h"

extern "C" {
// C linkage leaves the parameter types out of the exported name, so a host built against an older
// parameter list would still bind to a changed function. Treat these signatures as fixed.
BOOL WINAPI PAKDeleteFromArchive(HostServices* host, const char* archiveName,
                                 const char* currentPath, SelectionEnumerator enumerator,
                                 EnumeratorContext context);
BOOL WINAPI PAKListArchive(HostServices* host, const char* archiveName, HostDirectory* listing);
BOOL WINAPI PAKPackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                             int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                             EnumeratorContext context);
BOOL WINAPI PAKUnpackArchive(HostServices* host, const char* archiveName,
                             const char* targetDirectory, const char* currentPath,
                             SelectionEnumerator enumerator, EnumeratorContext context);
BOOL WINAPI PAKUnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                             const char* targetDirectory);
BOOL WINAPI PAKUnpackWholeArchive(HostServices* host, const char* archiveName, const char* masks,
                                  const char* targetDirectory);
// Not one of the six: the loader calls it. Its attach call has to come before the first message
// text is loaded, because that call sets pak::ModuleInstance.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
