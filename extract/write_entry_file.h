// WriteEntryFile: writes the data of one directory entry to a new file on disk.
#pragma once

#include <cstdint>

#include "archive/pak_format.h"
#include "hostapi/host_interface.h"
#include "hostapi/message_ids.h"

namespace pak {

// Appends the host form of `name` (a point inside entry->name) to the prefix
// directory in pathBuffer[0 .. prefixLength) (a 260-byte buffer; the prefix
// ends with '\'), has the host make its directory and writes the entry's data
// from the view (viewSize bytes) into a new file there. Returns MsgNone, or
// the message its caller shows: MsgCorruptedData when the data lie outside the
// view, MsgCannotCreateTargetDirectory, MsgCannotCreateTargetFile (also for a
// path that does not fit or would lie outside the prefix directory) or
// MsgCannotWriteTargetFile.
MessageId WriteEntryFile(const char* name, char* pathBuffer, std::size_t prefixLength,
                         const PakEntry* entry, HostServices* host, const BYTE* view,
                         std::uint64_t viewSize);

}  // namespace pak
