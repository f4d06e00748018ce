// Reads the replacing files of the remove-first order into temporary files
// beside the archive before the removal.
#include "modify/pack/staged_sources.h"

#include <cstring>

#include "archive/heap_array.h"
#include "modify/pack/archive_growth.h"

namespace pak {

namespace {

constexpr DWORD ChunkBytes = 1u << 20;

// Copies at most `requested` bytes of `source` into `staged`; a source that
// ends early gives what it has, as its copy into the view would.
Outcome CopyInto(HANDLE source, HANDLE staged, DWORD requested, char* buffer) {
  while (requested > 0) {
    const DWORD want = requested < ChunkBytes ? requested : ChunkBytes;
    DWORD got = 0;
    if (!ReadFile(source, buffer, want, &got, nullptr))
      return Outcome::Failure(MsgAddingCaption, MsgCannotReadSource);
    DWORD written = 0;
    if (got != 0 && (!WriteFile(staged, buffer, got, &written, nullptr) || written != got))
      return Outcome::Failure(MsgAddingCaption, MsgCannotWriteTargetFile);
    if (got < want) break;
    requested -= got;
  }
  if (SetFilePointer(staged, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return Outcome::Failure(MsgAddingCaption, MsgCannotWriteTargetFile);
  return Outcome::GoOn();
}

Outcome Stage(AddItem* item, const char* directory, char* buffer) {
  if (GetTempFileNameA(directory, "pak", 0, item->stagedPath) == 0) {
    item->stagedPath[0] = '\0';
    return Outcome::Failure(MsgAddingCaption, MsgCannotObtainTempName);
  }
  const HANDLE staged = CreateFileA(item->stagedPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (staged == INVALID_HANDLE_VALUE) return Outcome::Failure(MsgAddingCaption, MsgCannotWriteTargetFile);
  const Outcome copied = CopyInto(item->source, staged, RequestedBytes(item->size), buffer);
  if (!copied.GoesOn()) {
    CloseHandle(staged);
    return copied;
  }
  CloseHandle(item->source);
  item->source = staged;
  return Outcome::GoOn();
}

}  // namespace

Outcome StageReplacingSources(AddList* list, const char* directory) {
  HeapArray<char> buffer;
  for (AddItem* item = list->head; item != nullptr; item = item->next) {
    if (!item->replaces || item->source == INVALID_HANDLE_VALUE) continue;
    if (buffer.get() == nullptr && !buffer.Allocate(ChunkBytes))
      return Outcome::Failure(MsgAddingCaption, MsgLowMemory);
    const Outcome staged = Stage(item, directory, buffer.get());
    if (!staged.GoesOn()) return staged;
  }
  return Outcome::GoOn();
}

}  // namespace pak
