// Message strings by number, loaded into a rotating buffer shared by all calls.
#pragma once

#include "platform/platform.h"
#include "hostapi/message_ids.h"

struct HostServices;

namespace pak {

// The module's instance handle, recorded by DllMain on process attach.
extern HINSTANCE ModuleInstance;

// The ring the loaded strings live in. A string stays valid until the cursor
// has wrapped around and reaches it again; callers use it at once.
constexpr int StringRingSize = 5000;
// A load starts at the beginning of the ring when fewer bytes than this are left.
constexpr int StringRingReserve = 200;

extern char StringRing[StringRingSize];
extern char* StringRingCursor;

// The text returned when a string cannot be loaded.
extern const char* const LoadErrorText;

// The text of string `id`, in the ring, or LoadErrorText. Never null.
const char* LoadMessage(MessageId id);

// The error report every operation uses: caption first, then text, shown
// through the host with `style`. Returns the host's answer.
int ReportMessage(HostServices* host, MessageId captionId, MessageId textId, int style);

}  // namespace pak
