// WriteEntryFile: writes the data of one directory entry to a new file on disk.
#pragma once

#include <cstddef>

#include "archive/open_archive.h"
#include "archive/pak_format.h"
#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"

namespace pak {

// A path built in a 260-byte buffer: a directory that ends with '\', behind
// which the writer puts an entry's name.
struct TargetPath {
  char text[MAX_PATH];
  std::size_t prefixLength = 0;  // of the directory, its '\' included
};

// Appends the host form of `name` (a point inside entry.name) to the prefix
// directory of `target`, has the host make its directory and writes the
// entry's data from the archive's view into a new file there. Goes on, or
// stops with FALSE and its message under MsgExtractingCaption:
// MsgCorruptedData when the data lie outside the view (an entry of size 0
// has none: it is written as an empty file whatever its offset),
// MsgCannotCreateTargetDirectory, MsgCannotCreateTargetFile (also for a path
// that does not fit or would lie outside the prefix directory) or
// MsgCannotWriteTargetFile.
Outcome WriteEntryFile(HostServices* host, const OpenedArchive& archive, const PakEntry& entry,
                       const char* name, TargetPath* target);

}  // namespace pak
