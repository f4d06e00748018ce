// The extraction of several entries: its start (the archive and the index
// array), and ExtractViaTempDirectory, its second half and its one way out:
// write the chosen entries into a fresh temporary directory and have the
// host move it.
#pragma once

#include <cstddef>

#include "archive/open_archive.h"
#include "extract/file_index_array.h"
#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"
#include "hostapi/progress_display.h"

namespace pak {

// What one call that extracts several entries works on. The display ends
// first, then the array is freed, then the archive is closed.
struct Extraction {
  Extraction(HostServices* host, const char* archiveName, const char* targetDirectory)
      : host(host), archiveName(archiveName), targetDirectory(targetDirectory), progress(host) {}

  HostServices* host;
  const char* archiveName;
  const char* targetDirectory;  // the temporary directory is made in it, and moved into it
  OpenedArchive archive;
  FileIndexArray indexes;       // the chosen entries, in the order they are written
  ProgressDisplay progress;
  double total = 0.0;           // for the free-space question and the progress total
  std::size_t prefixLength = 0; // key characters of the current directory left off every chosen entry
};

// Opens the archive read-only, takes the index array for its entries and
// opens the progress display with "creating file list ...". An empty archive
// file stops with TRUE; a failed allocation stops before the display opens.
Outcome BeginExtraction(Extraction* extraction);

// When `outcome` goes on: makes the temporary directory in the target
// directory, asks about free space and writes the chosen entries into it,
// one progress step each. Then, whatever stopped the call: ends the display
// and shows the message, frees the array and closes the archive (which
// stays open while the host moves the tree of a complete run), and hands
// the tree to the host: a call that returns TRUE (a complete run, a writer
// failure) has it moved; otherwise it is removed. Returns the call's result.
BOOL ExtractViaTempDirectory(Extraction* extraction, Outcome outcome);

}  // namespace pak
