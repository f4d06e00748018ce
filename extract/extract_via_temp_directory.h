// ExtractViaTempDirectory: the second half of extracting several entries:
// write them into a fresh temporary directory and have the host move it.
#pragma once

#include "archive/open_archive.h"
#include "extract/file_index_array.h"
#include "plugin/host/host_interface.h"

// Writes the chosen entries, each without its first `leaveOff` name characters,
// into a temporary directory made in `targetDirectory`, with the progress
// display that the caller has opened, and hands the result to the host. On
// every path it closes the progress display and releases `maskTable` (when
// given), the array and the archive, in that order. TRUE after a complete run,
// a writer failure or a refused move; FALSE when the temporary directory
// cannot be named or made, when the host finds too little free space, and
// after the user's stop.
BOOL ExtractViaTempDirectory(HostServices* host, const char* archiveName,
                             const char* targetDirectory, OpenedArchive* archive,
                             FileIndexArray* indexes, double total, int leaveOff,
                             char* maskTable);
