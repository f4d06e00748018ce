// The rules an archive's layout is judged by, stated once: what opening
// requires of the header, what a removal requires before it moves data in
// place, and what the readers tolerate. Opening, the removal and pak check
// take their verdicts from here, each with its own message.
#pragma once

#include <cstdint>

#include "archive/pak_format.h"
#include "platform/platform.h"

namespace pak {

enum class LayoutVerdict {
  Sound,
  // The header: opening refuses the archive.
  HeaderTooShort,    // 1 to 11 bytes: no whole header
  NoMagic,           // the file does not start with "PACK"
  DirectoryOutside,  // dirOffset + dirLength, without wrap, beyond the end of the file
  // What a removal requires: it refuses the archive before changing anything.
  DirectoryInHeader,  // the directory starts inside the header: the new one would go there
  DataOutside,        // an area reaches beyond the end of the file
  OutOfFileOrder,     // in data order an area starts below the one before (offsets from 2 GiB up)
  Overlap,            // two areas of nonzero size share bytes (the header counts as one)
  // Tolerated: the readers read them in a defined way.
  PartialRecord,     // dirLength is no multiple of 64: the partial record is no entry
  UnterminatedName,  // a name fills its 56 bytes: it is read as 56 characters
  // An entry of size 0 reads nothing, and a removal moves no bytes for it.
  EmptyInsideData,   // it starts inside the data of another area
  EmptyOutsideFile,  // it starts beyond the end of the file
};

// The verdicts for which a removal refuses the archive before it changes anything.
inline bool RefusesRemoval(LayoutVerdict verdict) {
  return verdict == LayoutVerdict::DirectoryInHeader || verdict == LayoutVerdict::DataOutside ||
         verdict == LayoutVerdict::OutOfFileOrder || verdict == LayoutVerdict::Overlap;
}

// The areas a finding names besides directory records.
constexpr std::uint32_t HeaderArea = 0xFFFFFFFFu;
constexpr std::uint32_t DirectoryArea = 0xFFFFFFFEu;

// One rule broken: which, by which area (a record number, DirectoryArea or
// HeaderArea), against which other area where two are concerned, and at
// which offset.
struct LayoutFinding {
  LayoutVerdict verdict;
  std::uint32_t area;
  std::uint32_t other;
  std::uint64_t offset;
};

// ---- The header, in the order opening checks it ----

// A file of `fileSize` bytes holds a whole header (a 0-byte file is an
// empty archive, and no header is asked of it).
inline bool HeaderFits(std::uint64_t fileSize) { return fileSize >= PakHeaderSize; }
// The first four bytes of a whole header are "PACK".
inline bool HasPakMagic(const BYTE* header) { return LoadU32(header) == PakMagic; }
// The whole directory lies inside the file.
inline bool DirectoryInsideFile(const PakHeader& header, std::uint64_t fileSize) {
  return RangeInside(fileSize, header.dirOffset, header.dirLength);
}

// The three header rules in opening's order: HeaderTooShort, NoMagic,
// DirectoryOutside or Sound. `bytes` holds the first min(fileSize, 12)
// bytes of the file; `fileSize` is not 0.
LayoutVerdict HeaderVerdict(const BYTE* bytes, std::uint64_t fileSize);

// ---- Tolerated shapes ----

inline bool WholeRecords(const PakHeader& header) { return header.dirLength % PakEntrySize == 0; }
inline bool NameTerminated(const PakEntry& entry) { return EntryNameLength(entry) < PakNameSize; }

// ---- What a removal requires ----

// Receives each finding of WalkRemovalLayout; false ends the walk.
class LayoutFindings {
 public:
  virtual bool Found(const LayoutFinding& finding) = 0;

 protected:
  ~LayoutFindings() = default;
};

// Walks the records in data order (`order`: `count` record numbers into
// `records`, sorted by DataOrderBefore) with the directory area of `header`
// joining the order in front of the first record of a greater
// DataOrderKey, and reports every area that breaks what the moves of a
// removal rely on (RefusesRemoval): the directory starts behind the header;
// the directory and every entry of nonzero size lie inside the file of
// `fileSize` bytes, none starts below the one before it, and none shares
// bytes with the header or with one before it. An entry of size 0 holds no
// bytes, so its offset breaks none of these: one that starts inside
// another's data or beyond the end of the file is reported as tolerated.
void WalkRemovalLayout(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                       const PakHeader& header, std::uint64_t fileSize, LayoutFindings* findings);

// True when WalkRemovalLayout finds nothing that RefusesRemoval: the moves
// of a removal cannot damage the archive.
bool LayoutAllowsRemoval(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                         const PakHeader& header, std::uint64_t fileSize);

}  // namespace pak
