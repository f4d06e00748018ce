// FileIndexArray: allocation, choosing an index once, release.
#include "extract/file_index_array.h"

bool AllocateFileIndexArray(FileIndexArray* array, DWORD entryCount) {
  // A directory inside a 4 GiB file has fewer than 2^26 entries, so these
  // sizes stay far below the limit of a 32-bit size.
  const SIZE_T indexBytes = (static_cast<SIZE_T>(entryCount) + 1) * sizeof(DWORD);
  const SIZE_T bitmapBytes = (static_cast<SIZE_T>(entryCount) + 7) / 8;
  BYTE* block =
      static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, indexBytes + bitmapBytes));
  array->elements = reinterpret_cast<DWORD*>(block);
  array->chosen = block ? block + indexBytes : nullptr;
  array->entryCount = entryCount;
  return block != nullptr;
}

void ChooseEntry(FileIndexArray* array, DWORD index) {
  const BYTE bit = static_cast<BYTE>(1u << (index % 8));
  if (index >= array->entryCount || (array->chosen[index / 8] & bit) != 0) return;
  array->chosen[index / 8] |= bit;
  array->elements[0] += 1;
  array->elements[array->elements[0]] = index;
}

void FreeFileIndexArray(FileIndexArray* array) {
  HeapFree(GetProcessHeap(), 0, array->elements);
  array->elements = nullptr;
  array->chosen = nullptr;
}
