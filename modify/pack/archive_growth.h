// What both orders of writing a pack share: the bytes requested from a
// file, resizing the archive file, the "adding: " line, and one copy of a
// source file straight into the view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/open_archive.h"
#include "hostapi/outcome.h"
#include "modify/pack/add_list.h"
#include "platform/platform.h"

namespace pak {

// Archives written by packing stay below 2 GiB, at every point of the pack:
// a larger size cannot be set through a signed 32-bit file pointer.
constexpr std::uint64_t MaxArchiveSize = 0x7FFFFFFFu;

// A reported size or total that fits 32 bits, as the bytes requested.
inline bool FitsU32(double size) { return size >= 0.0 && size < 4294967296.0; }

// The bytes requested from a file: its reported size truncated toward zero.
inline DWORD RequestedBytes(double size) { return static_cast<DWORD>(size); }

// The bytes requested by every item of `list`, summed wide, in *reserved.
// False when a reported size or the total does not fit 32 bits.
bool ReservedBytes(const AddList& list, double addTotal, std::uint64_t* reserved);

// Cuts (or grows) the file at `size`; the view and the mapping are closed.
bool SetFileSize(HANDLE file, std::uint64_t size);

// Grows the file to `size` before anything is removed, so that no resize can
// fail once entries are gone: unmaps, sets the size and maps the whole file
// again. On a failure the file gets its old size back and stays unmapped.
bool GrowArchive(OpenedArchive* archive, std::uint64_t size);

// Maps the whole file again, read-write, after UnmapArchive; archive->size
// stays. False, with nothing mapped, when it cannot.
bool MapArchiveAgain(OpenedArchive* archive);

// The progress line of a file: "adding: " and its name as the enumerator
// gave it (its source path behind the source directory and its '\').
class AddingText {
 public:
  explicit AddingText(const char* sourceDirectory);
  const char* For(const AddItem& item);

 private:
  char text_[MAX_PATH];
  std::size_t lead_;       // of "adding: "
  std::size_t nameStart_;  // in a source path
};

// Reads the bytes requested from `item`'s file with one ReadFile into the
// view at `pos`, through the handle held since the check or one opened now
// with share mode 0, and closes it; the bytes read in *read. Stops with
// MsgCannotOpenSource or MsgCannotReadSource (FALSE, as any Failure).
Outcome CopySource(AddItem* item, ArchiveView view, std::uint32_t pos, DWORD* read);

}  // namespace pak
