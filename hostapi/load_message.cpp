// LoadMessage and the string ring.
#include "hostapi/load_message.h"

#include "hostapi/host_interface.h"

namespace pak {

HINSTANCE ModuleInstance = nullptr;

char StringRing[StringRingSize];
char* StringRingCursor = StringRing;

const char* const LoadErrorText = "ERROR LOADING STRING";

const char* LoadMessage(MessageId id) {
  int remaining = static_cast<int>(StringRing + StringRingSize - StringRingCursor);
  if (remaining < StringRingReserve) {
    StringRingCursor = StringRing;
    remaining = StringRingSize;
  }
  // A missing string inside an existing block leaves the last error as it was,
  // so an earlier failure must not decide what this load returns.
  SetLastError(0);
  const int n = LoadStringA(ModuleInstance, id, StringRingCursor, remaining);
  if (n == 0 && GetLastError() != 0) return LoadErrorText;
  char* result = StringRingCursor;
  StringRingCursor += n + 1;
  return result;
}

int ReportMessage(HostServices* host, MessageId captionId, MessageId textId, int style) {
  const char* caption = LoadMessage(captionId);
  const char* text = LoadMessage(textId);
  return host->ShowMessage(text, caption, style);
}

}  // namespace pak
