// FileIndexArray: the directory indexes an extraction has chosen, in the order
// they are written, with a bitmap so that no index is chosen twice.
#pragma once

#include "platform/platform.h"

struct FileIndexArray {
  DWORD* elements;   // [0]: how many are chosen; [1 ..]: directory indexes, in extraction order
  BYTE* chosen;      // one bit per directory index, set once the index is stored
  DWORD entryCount;  // the directory's entries: room for that many indexes
};

// Takes (entryCount + 1) indexes and the bitmap in one block of the process
// heap, with none chosen. False when the heap refuses.
bool AllocateFileIndexArray(FileIndexArray* array, DWORD entryCount);

// Appends `index` (below entryCount) unless it is already chosen; so the
// array never holds more than it has room for.
void ChooseEntry(FileIndexArray* array, DWORD index);

void FreeFileIndexArray(FileIndexArray* array);
