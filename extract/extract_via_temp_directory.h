// ExtractViaTempDirectory: the second half of extracting several entries:
// write them into a fresh temporary directory and have the host move it.
#pragma once

#include <cstddef>

#include "archive/open_archive.h"
#include "extract/file_index_array.h"
#include "hostapi/host_interface.h"
#include "hostapi/progress_display.h"

namespace pak {

// The start that both extractions of several entries share: opens the
// archive read-only and takes the index array for its entries, reporting a
// failed allocation. True when the work goes on; else the call returns
// *result (FALSE after a failure, TRUE for an empty archive file).
bool BeginExtraction(HostServices* host, const char* archiveName, OpenedArchive* archive,
                     FileIndexArray* indexes, BOOL* result);

// Writes the chosen entries, each without its first `prefixLength` name
// characters, into a temporary directory made in `targetDirectory`, with the
// progress display that the caller has opened, and hands the result to the
// host. It ends the display, and releases the array and the archive before
// the host moves or removes the tree, except after a complete run, when the
// archive stays open during the move. TRUE after a complete run, a writer
// failure or a refused move; FALSE when the temporary directory cannot be
// named or made, when the host finds too little free space, and after the
// user's stop.
BOOL ExtractViaTempDirectory(HostServices* host, const char* archiveName,
                             const char* targetDirectory, OpenedArchive* archive,
                             FileIndexArray* indexes, ProgressDisplay* progress, double total,
                             std::size_t prefixLength);

}  // namespace pak
