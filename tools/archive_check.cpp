// CheckArchive: the header, then the directory's place and records, the data
// areas in offset order, and the names.
#include "tools/archive_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "archive/pak_format.h"
#include "hostlib/path_forms.h"

using pak::EntryCount;
using pak::EntryNameLength;
using pak::PakEntry;
using pak::PakEntrySize;
using pak::PakHeader;
using pak::PakHeaderSize;
using pak::PakMagic;
using pak::PakNameSize;
using pak::RangeInside;
using pak::ReadPakHeader;

namespace {

// One area of the file: the header, the directory, or an entry's data.
struct Area {
  // 64 bits wide, so that the sum of a 32-bit offset and a 32-bit length cannot wrap.
  std::uint64_t offset;
  std::uint64_t length;
  std::int64_t entry;  // -1 header, -2 directory, else the entry
};

// The negative markers must be tested first; what is left is a record's index in the directory.
std::string AreaName(const Area& area) {
  if (area.entry == -1) return "the header";
  if (area.entry == -2) return "the directory";
  return "entry " + std::to_string(area.entry);
}

void Fault(CheckReport* report, const char* kind, std::vector<std::uint32_t> entries,
           std::string text) {
  report->faults.push_back(CheckFault{kind, std::move(entries), std::move(text)});
}

// Lower-cases the local copy in place; an empty name has no first character to point at and is
// returned unchanged.
std::string Folded(std::string name) {
  if (!name.empty()) CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

// Overlaps between areas, and the bytes behind the header that none covers.
void CheckAreas(std::vector<Area> areas, CheckReport* report) {
  // The sweep below needs ascending offsets. Equal offsets are ordered by entry number, which
  // keeps the report the same from run to run.
  std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.entry < b.entry;
  });
  // Starts behind the header, so the header's bytes are not counted as free.
  std::uint64_t coveredTo = PakHeaderSize;  // the end of what the areas so far cover
  const Area* furthest = nullptr;           // the area that ends there
  for (const Area& area : areas) {
    // An empty area covers no byte, so it can neither overlap another nor close a gap.
    if (area.length == 0) continue;
    const std::uint64_t end = area.offset + area.length;
    // Compares with the area that reaches furthest, not with the previous one. With areas 0-100,
    // 10-20 and 50-60, the third is reported against the first, although the second ended before
    // it.
    if (furthest != nullptr && area.offset < furthest->offset + furthest->length) {
      std::vector<std::uint32_t> entries;
      // The header and the directory have no entry number, so they appear in the text but not in
      // the list of entries.
      for (const Area* a : {furthest, &area})
        if (a->entry >= 0) entries.push_back(static_cast<std::uint32_t>(a->entry));
      Fault(report, "overlap", entries,
            AreaName(*furthest) + " and " + AreaName(area) + " share bytes from offset " +
                std::to_string(area.offset));
    }
    // A gap in front of this area: with coverage up to 112 and the next area at 120, the free
    // range is offset 112, 8 bytes.
    if (area.entry != -1 && area.offset > coveredTo) {
      report->free.push_back(FreeRange{coveredTo, area.offset - coveredTo});
      report->freeBytes += area.offset - coveredTo;
    }
    // The pointer stays valid because the vector is not changed after the sort.
    if (furthest == nullptr || end > furthest->offset + furthest->length) furthest = &area;
    coveredTo = std::max(coveredTo, end);
  }
  // The bytes behind the last area are free as well. In a 340-byte file with data at 12 and 112,
  // 100 bytes each, and a 128-byte directory at 212, coverage ends at 340 and nothing is added.
  if (report->fileSize > coveredTo) {
    report->free.push_back(FreeRange{coveredTo, report->fileSize - coveredTo});
    report->freeBytes += report->fileSize - coveredTo;
  }
}

// Indexes the names twice, by exact bytes and in lower case, and reports faults of single names on
// the way. The groups are reported afterwards, in the maps' sorted order.
void CheckNames(CheckReport* report) {
  std::map<std::string, std::vector<std::uint32_t>> exact;
  std::map<std::string, std::vector<std::uint32_t>> folded;
  for (std::uint32_t i = 0; i < report->names.size(); ++i) {
    const std::string& name = report->names[i];
    exact[name].push_back(i);
    folded[Folded(name)].push_back(i);
    // A length equal to the whole field means that no terminator was found in it.
    if (name.size() == PakNameSize)
      Fault(report, "unterminated-name", {i},
            "entry " + std::to_string(i) +
                ": its name has no terminator within its 56 bytes (longer than 55 characters)");
    if (name.find('\\') != std::string::npos)
      Fault(report, "backslash-in-name", {i},
            "entry " + std::to_string(i) + ": its name holds '\\' where names use '/'");
  }
  for (const auto& same : exact)
    if (same.second.size() > 1)
      Fault(report, "duplicate-name", same.second,
            std::to_string(same.second.size()) + " entries share one name");
  for (const auto& same : folded) {
    // Counts the distinct spellings in a group, so plain duplicates are not reported again as case
    // duplicates. For "a", "a", "A" the exact group names entries 0 and 1, and the folded group
    // names all three.
    std::map<std::string, int> spellings;
    for (const std::uint32_t i : same.second) ++spellings[report->names[i]];
    if (spellings.size() > 1)
      Fault(report, "case-duplicate-name", same.second,
            std::to_string(same.second.size()) + " entries have names that differ only in letter case");
  }
}

}  // namespace

// Runs the checks from the outside in. A fault that leaves the directory unreadable ends the check
// with what was found so far; the other faults are collected and the check goes on.
CheckReport CheckArchive(const std::string& path) {
  CheckReport report;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(LocalPath(path), ec)) return report;
  std::ifstream in(LocalPath(path), std::ios::binary | std::ios::ate);
  // The stream was opened at its end, so its position is the file's size; a failed open gives -1
  // and returns before readable is set.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) return report;
  report.readable = true;
  report.fileSize = static_cast<std::uint64_t>(size);

  BYTE headerBytes[PakHeaderSize];
  in.seekg(0);
  // The size is compared first, so a file too short for a header is not read at all.
  if (report.fileSize < PakHeaderSize || !in.read(reinterpret_cast<char*>(headerBytes), PakHeaderSize)) {
    Fault(&report, "no-header", {}, "the file is shorter than the 12-byte PAK header");
    return report;
  }
  const PakHeader header = ReadPakHeader(headerBytes);
  if (header.magic != PakMagic) {
    Fault(&report, "no-header", {}, "the file does not start with PACK");
    return report;
  }
  // Must pass before the directory is read: the record count, and with it the size of the vector
  // below, comes from the header, and this ties it to the bytes the file has.
  if (!RangeInside(report.fileSize, header.dirOffset, header.dirLength)) {
    Fault(&report, "directory-outside", {},
          "the directory (offset " + std::to_string(header.dirOffset) + ", " +
              std::to_string(header.dirLength) + " bytes) reaches beyond the end of the file");
    return report;
  }
  // Not fatal, as the records can still be read. A non-empty directory at offset 8 is reported
  // here and again by CheckAreas, as an overlap with the header.
  if (header.dirOffset < PakHeaderSize)
    Fault(&report, "directory-in-header", {},
          "the directory starts at offset " + std::to_string(header.dirOffset) +
              ", inside the 12-byte header");
  if (header.dirLength % PakEntrySize != 0)
    Fault(&report, "partial-record", {},
          "the directory's length " + std::to_string(header.dirLength) +
              " is no multiple of 64: its last record is partial");

  report.entryCount = EntryCount(header);
  std::vector<PakEntry> records(report.entryCount);
  in.seekg(static_cast<std::streamoff>(header.dirOffset));
  if (report.entryCount != 0 &&
      !in.read(reinterpret_cast<char*>(records.data()),
               static_cast<std::streamsize>(records.size() * sizeof(PakEntry)))) {
    // The range was inside the file, yet the read failed: this is an input error and not a fault
    // of the archive, so readable is taken back.
    report.readable = false;
    return report;
  }

  // The header and the directory join the data areas, so that entries running into either are
  // found by the same sweep.
  std::vector<Area> areas{{0, PakHeaderSize, -1}, {header.dirOffset, header.dirLength, -2}};
  for (std::uint32_t i = 0; i < report.entryCount; ++i) {
    const PakEntry& record = records[i];
    // Added before the range check, so that names[i] belongs to record i even when its data is
    // left out below.
    report.names.emplace_back(record.name, EntryNameLength(record));
    const std::uint32_t offset = record.offset.get();
    const std::uint32_t size = record.size.get();
    if (!RangeInside(report.fileSize, offset, size)) {
      Fault(&report, "data-outside", {i},
            "entry " + std::to_string(i) + ": its data (offset " + std::to_string(offset) + ", " +
                std::to_string(size) + " bytes) reaches beyond the end of the file");
      // Data beyond the end stays out of the area check, where it would push the coverage past the
      // file's size.
      continue;
    }
    areas.push_back(Area{offset, size, static_cast<std::int64_t>(i)});
  }
  CheckAreas(areas, &report);
  CheckNames(&report);
  return report;
}
