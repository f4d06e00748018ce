// The layout rules: the header verdict and the walk of a removal's layout.
#include "archive/layout_rules.h"

#include "archive/data_order.h"

namespace pak {

LayoutVerdict HeaderVerdict(const BYTE* bytes, std::uint64_t fileSize) {
  if (!HeaderFits(fileSize)) return LayoutVerdict::HeaderTooShort;
  if (!HasPakMagic(bytes)) return LayoutVerdict::NoMagic;
  if (!DirectoryInsideFile(ReadPakHeader(bytes), fileSize)) return LayoutVerdict::DirectoryOutside;
  return LayoutVerdict::Sound;
}

namespace {

// Walks the areas in data order and remembers what the next one must
// respect. Up to the first refusal it judges exactly as a walk that stops
// there; beyond it, it goes on so that every broken rule is reported.
class RemovalWalk {
 public:
  RemovalWalk(std::uint64_t fileSize, LayoutFindings* findings)
      : fileSize_(fileSize), findings_(findings) {}

  bool Going() const { return going_; }

  void Report(LayoutVerdict verdict, std::uint32_t area, std::uint32_t other, std::uint64_t offset) {
    if (!findings_->Found(LayoutFinding{verdict, area, other, offset})) going_ = false;
  }

  // The directory, or an entry of nonzero size.
  void Visit(std::uint32_t area, std::uint32_t offset, std::uint32_t size) {
    if (!RangeInside(fileSize_, offset, size))
      return Report(LayoutVerdict::DataOutside, area, area, offset);
    if (offset < lastOffset_) return Report(LayoutVerdict::OutOfFileOrder, area, lastArea_, offset);
    lastOffset_ = offset;
    lastArea_ = area;
    if (size == 0) return;  // an empty directory: no records, so nothing else
    const std::uint64_t end = std::uint64_t{offset} + size;
    if (offset < coveredEnd_) Report(LayoutVerdict::Overlap, area, coveredArea_, offset);
    if (end > coveredEnd_) {
      coveredEnd_ = end;
      coveredArea_ = area;
    }
    if (end > dataEnd_) {
      dataStart_ = offset;
      dataEnd_ = end;
      dataArea_ = area;
    }
  }

  // An entry of size 0: nothing a removal moves, whatever its offset.
  void VisitEmpty(std::uint32_t area, std::uint32_t offset) {
    if (offset > fileSize_) return Report(LayoutVerdict::EmptyOutsideFile, area, area, offset);
    if (offset > dataStart_ && offset < dataEnd_)
      Report(LayoutVerdict::EmptyInsideData, area, dataArea_, offset);
  }

 private:
  std::uint64_t fileSize_;
  LayoutFindings* findings_;
  bool going_ = true;
  std::uint32_t lastOffset_ = 0;  // offset of the area before
  std::uint32_t lastArea_ = HeaderArea;
  // The end of the bytes that the header and the areas so far cover, and
  // the area that ends there: a nonzero area must start at or behind it.
  std::uint64_t coveredEnd_ = PakHeaderSize;
  std::uint32_t coveredArea_ = HeaderArea;
  // The data area (not the header) that ends furthest so far: an empty
  // entry inside it is reported as tolerated.
  std::uint32_t dataStart_ = 0;
  std::uint64_t dataEnd_ = 0;
  std::uint32_t dataArea_ = HeaderArea;
};

class FirstFinding final : public LayoutFindings {
 public:
  bool Found(const LayoutFinding& finding) override {
    if (!RefusesRemoval(finding.verdict)) return true;
    found = true;
    return false;
  }
  bool found = false;
};

}  // namespace

void WalkRemovalLayout(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                       const PakHeader& header, std::uint64_t fileSize, LayoutFindings* findings) {
  RemovalWalk walk(fileSize, findings);
  // The new directory goes where the old one's area ends up: never into the
  // header, even when the old directory is empty.
  if (header.dirOffset < PakHeaderSize)
    walk.Report(LayoutVerdict::DirectoryInHeader, DirectoryArea, HeaderArea, header.dirOffset);
  const std::int32_t directoryKey = DataOrderKey(header.dirOffset);
  bool directoryVisited = false;
  for (std::uint32_t i = 0; i < count && walk.Going(); ++i) {
    const PakEntry& record = records[order[i]];
    const std::uint32_t offset = record.offset.get();
    if (!directoryVisited && DataOrderKey(offset) > directoryKey) {
      walk.Visit(DirectoryArea, header.dirOffset, header.dirLength);
      directoryVisited = true;
      if (!walk.Going()) return;
    }
    const std::uint32_t size = record.size.get();
    if (size == 0) {
      walk.VisitEmpty(order[i], offset);
    } else {
      walk.Visit(order[i], offset, size);
    }
  }
  if (!directoryVisited && walk.Going()) walk.Visit(DirectoryArea, header.dirOffset, header.dirLength);
}

bool LayoutAllowsRemoval(const std::uint32_t* order, std::uint32_t count, const PakEntry* records,
                         const PakHeader& header, std::uint64_t fileSize) {
  FirstFinding first;
  WalkRemovalLayout(order, count, records, header, fileSize, &first);
  return !first.found;
}

}  // namespace pak
