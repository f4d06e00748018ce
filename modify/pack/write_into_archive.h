// The second phase of packing, step by step: the room for the new data,
// the order, the checks and the growth that keep every replaced entry, and
// the remove-first order: removing what the added files replace, then
// reading every file straight into the archive. A replacing add takes the
// other order where it can (add_behind_the_end.h).
#pragma once

#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"
#include "modify/pack/add_list.h"

namespace pak {

// Each step runs with the archive open, the progress display open and a
// non-empty add list, and goes on or stops for the packing runner. Only the
// steps before the removal stop with FALSE; they leave the archive as it was.

// The archive's directory must be named by the archive name (else
// MsgUnexpectedPackName, shown before the display ends); chooses the order
// (work->addsBeforeRemoving: a replacing add whose file stays below 2 GiB
// at its largest, unless PrepareToWrite cannot grow it so far); and the host
// must find room there for what the file grows by at its largest (else a
// stop without a message).
Outcome CheckRoom(PackWork* work, HostServices* host, const char* archiveName);

// The working copy of the directory (else MsgNoMemoryForIndexes), the new
// size within the limits (else MsgCannotResize), and the file grown before
// anything is removed (else MsgCannotResize): with the new data added
// first, to its largest size; else to its new size, after every source file
// has been opened when an entry is replaced (else MsgCannotOpenSource), the
// replacing ones read into temporary copies (else the failure of
// StageReplacingSources). Where the file cannot be grown
// or mapped at its largest size, the pack takes the remove-first order
// (work->addsBeforeRemoving becomes false).
Outcome PrepareToWrite(PackWork* work);

// Removes the entries that added files replace, and the old directory area.
// Nothing is asked: a stop of the user is remembered in
// work->stoppedInRemoval, and the removal goes on to the end.
Outcome RemoveReplaced(PackWork* work, HostServices* host);

// Writes the directory behind the space for the new data and reads every
// file into that space, one record each. After a stop (the user's, during
// the removal or here, or a source that cannot be opened or read) only files
// that replace an entry are added; the call then stops with TRUE and the
// stop's message, shown before the display ends, or after it for a stop
// during the removal. A stop during the removal that leaves no file out
// stops nothing.
Outcome AddFiles(PackWork* work, HostServices* host, const char* sourceDirectory);

}  // namespace pak
