// An archive's header and directory records, read by the console host itself
// (without the plug-in) for the commands that look at entries' data: compact
// and add --update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/pak_format.h"

namespace pakcli {

// Reads `length` bytes at `offset` of the archive; false when it cannot.
using ArchiveReader = std::function<bool(std::uint64_t offset, void* buffer, std::size_t length)>;

struct ArchiveDirectory {
  std::uint64_t fileSize = 0;
  pak::PakHeader header{};
  std::vector<pak::PakEntry> records;  // in directory order
};

// Reads the header and every whole record of an archive of `fileSize` bytes.
// An empty file is an empty archive, as the plug-in takes it. False, with
// *error set, when the header or the directory cannot be read or lies
// outside the file.
bool ReadArchiveDirectory(const ArchiveReader& read, std::uint64_t fileSize,
                          ArchiveDirectory* directory, std::string* error);

// The reader of the archive file at `path` (ANSI code page), and its size;
// false when it cannot be opened.
bool FileReader(const std::string& path, ArchiveReader* read, std::uint64_t* fileSize);

}  // namespace pakcli
