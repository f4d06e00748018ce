// pak check's reading of an archive: its layout and its names, found without
// the plug-in and without changing the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/archive_file.h"

namespace pakcli {

// One thing found wrong, or odd but harmless. Entries are counted from 0 in
// directory order.
struct CheckFault {
  std::string kind;                  // a short key, e.g. "overlap"
  std::vector<std::uint32_t> entries;  // the entries it concerns; none for the archive itself
  std::string text;                  // what is wrong, in words
};

// A run of bytes behind the header that neither an entry nor the directory uses.
struct FreeRange {
  std::uint64_t offset;
  std::uint64_t length;
};

struct CheckReport {
  bool readable = false;  // the file could be read at all
  std::string readError;  // else why, in the system's words
  std::uint64_t fileSize = 0;
  std::uint32_t entryCount = 0;
  std::vector<std::string> names;  // every entry's name, as stored (at most 56 bytes)
  std::vector<CheckFault> faults;
  std::vector<CheckFault> warnings;  // reported, but no fault: the plug-in reads and changes such archives
  std::vector<FreeRange> free;     // reported, but no fault
  std::uint64_t freeBytes = 0;
  bool sound() const { return readable && faults.empty(); }
};

// Reads the archive at `path` (in the ANSI code page, host or local separators)
// and reports what it finds.
CheckReport CheckArchive(const std::string& path);
// The same for an archive read already.
CheckReport CheckArchive(const ArchiveFile& file);

}  // namespace pakcli
