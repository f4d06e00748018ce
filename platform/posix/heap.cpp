// The process heap: GetProcessHeap, HeapAlloc, HeapFree on malloc and free.
#include <cstdlib>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

namespace {

// The one heap; its address is only a token that callers hand back.
char processHeap;

}  // namespace

HANDLE GetProcessHeap() { return &processHeap; }

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
  if (FaultHit(FaultFunction::HeapAlloc)) return nullptr;
  // A request for 0 bytes still gets a block of its own, as from Win32.
  std::size_t size = bytes == 0 ? 1 : bytes;
  void* block = (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

BOOL HeapFree(HANDLE, DWORD, LPVOID memory) {
  if (FaultHit(FaultFunction::HeapFree)) return FALSE;
  std::free(memory);  // freeing null succeeds, as in Win32
  return TRUE;
}
