// CheckArchive: the header, then the directory's place and records, the
// areas in data order, and the names. The layout verdicts are the plug-in's
// own (archive/layout_rules.h); this file gives each its words.
#include "tools/reader/archive_check.h"

#include <algorithm>
#include <map>

#include "archive/data_order.h"
#include "archive/layout_rules.h"
#include "archive/pak_format.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

using pak::DataOrderBefore;
using pak::DirectoryArea;
using pak::HeaderArea;
using pak::LayoutFinding;
using pak::LayoutVerdict;
using pak::PakEntry;
using pak::PakEntrySize;
using pak::PakHeader;
using pak::PakHeaderSize;

namespace {

// Checks an opened archive and collects what it finds as faults and warnings in one CheckReport.
// CheckArchive looks at the header verdict first, because the later steps need a usable directory;
// it then sorts the record numbers into data order and lets WalkRemovalLayout report each layout
// finding to FaultWords, which turns it into text. Free space and names are worked out afterwards
// from the same records. Entries are identified throughout by their position in the directory, so
// the names and records must stay in step, and the records themselves are never reordered.
std::string AreaName(std::uint32_t area) {
  if (area == HeaderArea) return "the header";
  if (area == DirectoryArea) return "the directory";
  return "entry " + std::to_string(area);
}

void Fault(CheckReport* report, const char* kind, std::vector<std::uint32_t> entries,
           std::string text) {
  report->faults.push_back(CheckFault{kind, std::move(entries), std::move(text)});
}

void Warning(CheckReport* report, const char* kind, std::vector<std::uint32_t> entries,
             std::string text) {
  report->warnings.push_back(CheckFault{kind, std::move(entries), std::move(text)});
}

// Works on its own copy, so the caller's key keeps its spelling. The empty case is left out
// because there is no character to pass.
std::string Folded(std::string name) {
  if (!name.empty()) CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

// The entries among the areas of a finding, in the finding's order.
std::vector<std::uint32_t> Entries(std::initializer_list<std::uint32_t> areas) {
  std::vector<std::uint32_t> entries;
  // The header and the directory have area values of their own that are no entry numbers, so they
  // are dropped here and appear only in the text. An entry named twice is listed once.
  for (const std::uint32_t area : areas)
    if (area != HeaderArea && area != DirectoryArea &&
        std::find(entries.begin(), entries.end(), area) == entries.end())
      entries.push_back(area);
  return entries;
}

// Each finding of the removal's walk in words: a fault when the plug-in
// refuses to change the archive for it, else a warning.
class FaultWords final : public pak::LayoutFindings {
 public:
  // The header and the records are held by reference, so both must outlive this object; in
  // CheckArchive they belong to the ArchiveFile.
  FaultWords(CheckReport* report, const PakHeader& header, const std::vector<PakEntry>& records)
      : report_(report), header_(header), records_(records) {}

  bool Found(const LayoutFinding& f) override {
    const std::string offset = std::to_string(f.offset);
    switch (f.verdict) {
      case LayoutVerdict::DirectoryInHeader:
        Fault(report_, "directory-in-header", {},
              "the directory starts at offset " + offset + ", inside the 12-byte header");
        break;
      case LayoutVerdict::DataOutside:
        // The directory has to be told apart before records_ is indexed, since its area value is
        // not the number of a record.
        if (f.area == DirectoryArea) {
          Fault(report_, "directory-outside", {}, DirectoryOutside(header_));
        } else {
          const PakEntry& record = records_[f.area];
          Fault(report_, "data-outside", {f.area},
                "entry " + std::to_string(f.area) + ": its data (offset " + offset + ", " +
                    std::to_string(record.size.get()) + " bytes) reaches beyond the end of the file");
        }
        break;
      case LayoutVerdict::Overlap:
        Fault(report_, "overlap", Entries({f.other, f.area}),
              AreaName(f.other) + " and " + AreaName(f.area) + " share bytes from offset " + offset);
        break;
      case LayoutVerdict::EmptyInsideData:
        Warning(report_, "empty-inside-data", Entries({f.area, f.other}),
                "entry " + std::to_string(f.area) + ", of size 0, starts at offset " + offset +
                    ", inside the data of " + AreaName(f.other));
        break;
      case LayoutVerdict::EmptyOutsideFile:
        Warning(report_, "empty-outside-file", {f.area},
                "entry " + std::to_string(f.area) + ", of size 0, starts at offset " + offset +
                    ", beyond the end of the file");
        break;
      // Read as a signed 32-bit value, offset 0x80000000 is negative, so an entry there sorts
      // before one at offset 12, and the entry at 12 is then found to lie below its predecessor.
      case LayoutVerdict::OutOfFileOrder:
        Fault(report_, "out-of-order", Entries({f.area, f.other}),
              AreaName(f.area) + " (offset " + offset + ") lies below " + AreaName(f.other) +
                  ", which comes before it in the data order: offsets compare as signed 32-bit "
                  "values there, and from 2 GiB up the order is not the file's");
        break;
      default:
        break;
    }
    return true;
  }

  // Static, so that CheckArchive can use the same words when the header verdict ends the check
  // before any FaultWords object exists.
  static std::string DirectoryOutside(const PakHeader& header) {
    return "the directory (offset " + std::to_string(header.dirOffset) + ", " +
           std::to_string(header.dirLength) + " bytes) reaches beyond the end of the file";
  }

 private:
  CheckReport* report_;
  const PakHeader& header_;
  const std::vector<PakEntry>& records_;
};

// One area of the file for the free space: the header, the directory, or an
// entry's data inside the file.
struct Area {
  std::uint64_t offset;
  std::uint64_t length;
};

// The bytes behind the header that no area covers.
void FindFreeSpace(std::vector<Area> areas, CheckReport* report) {
  std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.offset < b.offset; });
  // For example, with the header at 0-12, an entry at 12 of 100 bytes, the directory at 200 of 64
  // bytes and a file of 300 bytes, the free ranges are 88 bytes from 112 and 36 from 264, together
  // 124.
  std::uint64_t coveredTo = PakHeaderSize;  // the end of what the areas so far cover
  for (const Area& area : areas) {
    // An empty area covers nothing, and letting it through would split the free range around it in
    // two.
    if (area.length == 0) continue;
    if (area.offset > coveredTo) {
      report->free.push_back(FreeRange{coveredTo, area.offset - coveredTo});
      report->freeBytes += area.offset - coveredTo;
    }
    // Areas may overlap or lie inside one another, so the end must not move back: after 12-112, an
    // area at 20-30 leaves it at 112.
    coveredTo = std::max(coveredTo, area.offset + area.length);
  }
  if (report->fileSize > coveredTo) {
    report->free.push_back(FreeRange{coveredTo, report->fileSize - coveredTo});
    report->freeBytes += report->fileSize - coveredTo;
  }
}

void CheckNames(const std::vector<PakEntry>& records, CheckReport* report) {
  std::map<std::string, std::vector<std::uint32_t>> exact;
  std::map<std::string, std::vector<std::uint32_t>> folded;
  for (std::uint32_t i = 0; i < report->names.size(); ++i) {
    const std::string& name = report->names[i];
    // Names the listing shows alike are one name: a stored '\' separates like '/'.
    const std::string key = ShownKey(name);
    exact[key].push_back(i);
    // Both maps hold entry numbers in rising order. The first groups names that the listing shows
    // alike, the second also those that differ in letter case.
    folded[Folded(key)].push_back(i);
    if (!pak::NameTerminated(records[i]))
      Warning(report, "unterminated-name", {i},
            "entry " + std::to_string(i) +
                ": its name has no terminator within its 56 bytes (longer than 55 characters)");
  }
  for (const auto& same : exact)
    if (same.second.size() > 1)
      Fault(report, "duplicate-name", same.second,
            std::to_string(same.second.size()) + " entries share one name");
  for (const auto& same : folded) {
    std::map<std::string, int> spellings;
    for (const std::uint32_t i : same.second) ++spellings[ShownKey(report->names[i])];
    // Names that are all spelled alike have been reported above, so this needs two spellings. With
    // "Maps/a" stored twice and "maps/a" once, the first loop reports 2 entries and this one 3.
    if (spellings.size() > 1)
      Fault(report, "case-duplicate-name", same.second,
            std::to_string(same.second.size()) + " entries have names that differ only in letter case");
  }
}

}  // namespace

CheckReport CheckArchive(const std::string& path) {
  ArchiveFile file;
  if (!file.Open(path).done()) {
    CheckReport unread;
    // Only the reason is filled in here; the other fields keep their defaults, so a caller has to
    // look at this case before it reads the rest.
    unread.readError = file.readError();
    return unread;
  }
  return CheckArchive(file);
}

CheckReport CheckArchive(const ArchiveFile& file) {
  CheckReport report;
  // This says that the file could be read, not that its layout is in order: the header faults
  // below return with it set.
  report.readable = true;
  report.fileSize = file.size();
  const PakHeader& header = file.header();
  switch (file.headerVerdict()) {
    case LayoutVerdict::HeaderTooShort:
      Fault(&report, "no-header", {}, "the file is shorter than the 12-byte PAK header");
      return report;
    case LayoutVerdict::NoMagic:
      Fault(&report, "no-header", {}, "the file does not start with PACK");
      return report;
    case LayoutVerdict::DirectoryOutside:
      Fault(&report, "directory-outside", {}, FaultWords::DirectoryOutside(header));
      return report;
    default:
      break;
  }
  // A file of 0 bytes that got past the header verdict has no directory to check and is reported
  // without faults or entries.
  if (report.fileSize == 0) return report;

  const std::vector<PakEntry>& records = file.records();
  report.entryCount = static_cast<std::uint32_t>(records.size());
  for (const StoredEntry& entry : file.entries()) report.names.push_back(entry.name);

  // What a removal requires, over the records in its data order.
  std::vector<std::uint32_t> order(report.entryCount);
  // Numbers are sorted instead of records, so that each finding can name an entry by its place in
  // the directory.
  for (std::uint32_t i = 0; i < report.entryCount; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), DataOrderBefore{records.data()});
  FaultWords words(&report, header, records);
  pak::WalkRemovalLayout(order.data(), report.entryCount, records.data(), header, report.fileSize,
                         &words);
  // A length of 130, for instance, is two records of 64 bytes and 2 bytes over. This is only a
  // warning, and the checks go on with the records that were read.
  if (!pak::WholeRecords(header))
    Warning(&report, "partial-record", {},
          "the directory's length " + std::to_string(header.dirLength) +
              " is no multiple of 64: its last record is partial");

  std::vector<Area> areas{{0, PakHeaderSize}, {header.dirOffset, header.dirLength}};
  // Entries that reach beyond the file are left out, since their ends would push the covered part
  // past the end of the file and hide free bytes before it. The walk above handles their layout.
  for (const PakEntry& record : records)
    if (pak::RangeInside(report.fileSize, record.offset.get(), record.size.get()))
      areas.push_back(Area{record.offset.get(), record.size.get()});
  FindFreeSpace(areas, &report);
  CheckNames(records, &report);
  return report;
}

}  // namespace pakcli
