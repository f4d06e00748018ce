// Checked access to the view of an archive: a record, an entry's data or the
// directory, each formed only after an integer bounds check.
#pragma once

#include <cstdint>
#include <cstring>

#include "archive/pak_format.h"
#include "platform/platform.h"

namespace pak {

// The bytes of a view and their number.
struct ArchiveView {
  BYTE* base;
  std::uint64_t size;
};

// A run of bytes inside a view; `bytes` is null when the run asked for does
// not lie inside it.
struct ViewSpan {
  BYTE* bytes;
  std::uint32_t length;
  explicit operator bool() const { return bytes != nullptr; }
};

// Bytes [offset, offset + length) of the view: checked as `offset <= size`,
// then `length <= size - offset`, so that no sum can wrap.
inline ViewSpan ViewRange(ArchiveView view, std::uint64_t offset, std::uint32_t length) {
  if (view.base == nullptr || !RangeInside(view.size, offset, length)) return ViewSpan{nullptr, 0};
  return ViewSpan{view.base + offset, length};
}

// The directory record that starts at `offset`; null when it does not lie
// inside the view.
inline PakEntry* RecordAt(ArchiveView view, std::uint64_t offset) {
  return reinterpret_cast<PakEntry*>(ViewRange(view, offset, PakEntrySize).bytes);
}

// The directory that `header` names.
inline ViewSpan DirectoryRange(ArchiveView view, const PakHeader& header) {
  return ViewRange(view, header.dirOffset, header.dirLength);
}

// Record `index` of the directory that `header` names; null when it is no
// whole record of that directory or does not lie inside the view.
inline PakEntry* DirectoryRecord(ArchiveView view, const PakHeader& header, std::uint32_t index) {
  if (index >= EntryCount(header)) return nullptr;
  return RecordAt(view, std::uint64_t{header.dirOffset} + std::uint64_t{index} * PakEntrySize);
}

// The data of `entry`; null when they do not lie inside the view. An entry
// of size 0 holds no bytes whatever its offset: its data are the empty run
// at the view's start, and nothing is read for it.
inline ViewSpan EntryData(ArchiveView view, const PakEntry& entry) {
  if (entry.size.get() == 0) return ViewRange(view, 0, 0);
  return ViewRange(view, entry.offset.get(), entry.size.get());
}

// The same for a read-only view of `size` bytes at `view`.
inline const BYTE* EntryDataIn(const BYTE* view, std::uint64_t size, const PakEntry& entry) {
  if (view == nullptr) return nullptr;
  if (entry.size.get() == 0) return view;
  if (!RangeInside(size, entry.offset.get(), entry.size.get())) return nullptr;
  return view + entry.offset.get();
}

// Moves `length` bytes inside the view from `from` to `to` (the runs may
// overlap). False, moving nothing, when either run does not lie inside it.
inline bool MoveInView(ArchiveView view, std::uint64_t to, std::uint64_t from, std::uint32_t length) {
  const ViewSpan target = ViewRange(view, to, length);
  const ViewSpan source = ViewRange(view, from, length);
  if (!target || !source) return false;
  if (length != 0) MoveMemory(target.bytes, source.bytes, length);
  return true;
}

// Copies `length` bytes from outside into the view at `to`. False, copying
// nothing, when the run does not lie inside it.
inline bool CopyIntoView(ArchiveView view, std::uint64_t to, const void* from, std::uint32_t length) {
  const ViewSpan target = ViewRange(view, to, length);
  if (!target) return false;
  if (length != 0) std::memcpy(target.bytes, from, length);
  return true;
}

}  // namespace pak
