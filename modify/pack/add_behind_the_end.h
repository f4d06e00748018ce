// The replacing add: the new data go behind the end of the file while the
// old directory stays valid; only once they are in are the replaced entries
// and the old directory removed and the new directory written.
#pragma once

#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"
#include "modify/pack/add_list.h"

namespace pak {

// Both steps run with the file grown by PrepareToWrite to the archive's old
// size, every requested byte and the whole new directory.

// Reads every file, in the order of the add list, into the view behind the
// archive's old end, with one progress line and step each; a file shorter
// than its reported size gives the bytes it has. A file that does not open
// or cannot be read stops the pack with its message (MsgCannotOpenSource,
// MsgCannotReadSource), shown before the display ends, and FALSE: the file
// gets its old size back, and the archive is as it was, byte for byte. The
// user's stop ends the copy behind the file just copied; the pack goes on
// with the files copied so far. A stop behind the last file stops nothing.
Outcome AddBehindTheEnd(PackWork* work, HostServices* host, const char* sourceDirectory);

// Removes the entries that the copied files replace and the old directory
// area (the entries of files not copied stay), moves the new data down
// behind the kept data, writes the kept records and one record per copied
// file behind them, and cuts the file there. After the user's stop while
// the files were copied, the call ends with TRUE and MsgUserBreak, shown
// before the display ends; the directory then follows the copied data
// directly. Nothing is asked during the removal, and a stop there leaves
// nothing out: every file is in by then, and the call completes.
Outcome RemoveReplacedAndSettle(PackWork* work, HostServices* host);

}  // namespace pak
