// An archive's entries as stored, read without the plug-in, and the bytes of
// an entry streamed straight from the file; every read is bounded by the
// file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pakcli {

// A directory record as stored.
struct StoredEntry {
  std::string name;  // up to its terminator, at most 56 bytes
  std::uint32_t offset;
  std::uint32_t size;
};

enum class StreamResult { Written, OutsideFile, ReadFailed, WriteFailed };

class StoredArchive {
 public:
  // False when `path` (ANSI code page) cannot be read or holds no PAK header
  // whose directory lies inside the file. The file is not kept open: the
  // plug-in opens archives without sharing.
  bool Open(const std::string& path);

  const std::vector<StoredEntry>& entries() const { return entries_; }
  // The first entry, in directory order, whose name the listing shows as it
  // shows `name` (their keys are equal); null when none.
  const StoredEntry* Find(const std::string& name) const;
  // Writes the entry's bytes to `out`: offset <= size, then length <= size -
  // offset, or nothing is read. The file is open only meanwhile.
  StreamResult Stream(const StoredEntry& entry, std::FILE* out) const;

 private:
  std::string path_;
  std::uint64_t size_ = 0;
  std::vector<StoredEntry> entries_;
};

// `hostPath` (an entry's path in host form) as the plug-in looks entries up:
// one leading '\' dropped, '\' as '/', "__$UPDIR" as "..". Empty when it
// cannot name an entry.
std::string EntryNameOf(const std::string& hostPath);

}  // namespace pakcli
