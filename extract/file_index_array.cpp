// FileIndexArray: allocation and choosing an index once.
#include "extract/file_index_array.h"

namespace pak {

bool FileIndexArray::Allocate(DWORD entryCount) {
  // A directory inside a 4 GiB file has fewer than 2^26 entries, so these
  // sizes stay far below the limit of a 32-bit size.
  const std::uint64_t indexBytes = (std::uint64_t{entryCount} + 1) * sizeof(DWORD);
  const std::uint64_t bitmapBytes = (std::uint64_t{entryCount} + 7) / 8;
  if (!block_.Allocate(indexBytes + bitmapBytes, true)) return false;
  chosen_ = block_.get() + indexBytes;
  entryCount_ = entryCount;
  return true;
}

void FileIndexArray::Choose(DWORD index) {
  const BYTE bit = static_cast<BYTE>(1u << (index % 8));
  if (index >= entryCount_ || (chosen_[index / 8] & bit) != 0) return;
  chosen_[index / 8] |= bit;
  DWORD* elements = Elements();
  elements[0] += 1;
  elements[elements[0]] = index;
}

}  // namespace pak
