// The check that an archive's layout survives the moves of a removal.
#include "modify/removal/layout_check.h"

namespace pak {

namespace {

// Walks the areas in data order and remembers what the next one must respect.
struct LayoutWalk {
  std::uint64_t fileSize;
  std::uint32_t lastOffset = 0;  // offset of the area before
  std::uint32_t dataStart = 0;   // start of the data area ending furthest so far
  std::uint64_t dataEnd = 0;     // its end
  bool sound = true;

  void Visit(std::uint32_t offset, std::uint32_t size) {
    if (!RangeInside(fileSize, offset, size) || offset < lastOffset) {
      sound = false;
      return;
    }
    lastOffset = offset;
    if (size != 0) {
      if (offset < PakHeaderSize || offset < dataEnd) sound = false;
      dataStart = offset;
      dataEnd = std::uint64_t{offset} + size;
    } else if (offset > dataStart && offset < dataEnd) {
      sound = false;
    }
  }
};

}  // namespace

bool LayoutAllowsRemoval(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                         const PakHeader& header, std::uint64_t fileSize) {
  // The new directory goes where the old one's area ends up: never into the
  // header, even when the old directory is empty.
  if (header.dirOffset < PakHeaderSize) return false;
  LayoutWalk walk{fileSize};
  const std::int32_t directoryKey = static_cast<std::int32_t>(header.dirOffset);
  bool directoryVisited = false;
  for (std::uint32_t i = 0; i < count && walk.sound; ++i) {
    const PakEntry& record = records[order[i]];
    const std::uint32_t offset = record.offset.get();
    // The directory area joins the order in front of the first greater offset.
    if (!directoryVisited && static_cast<std::int32_t>(offset) > directoryKey) {
      walk.Visit(header.dirOffset, header.dirLength);
      directoryVisited = true;
      if (!walk.sound) break;
    }
    walk.Visit(offset, record.size.get());
  }
  if (!directoryVisited && walk.sound) walk.Visit(header.dirOffset, header.dirLength);
  return walk.sound;
}

}  // namespace pak
