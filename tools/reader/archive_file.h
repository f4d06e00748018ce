// The console host's one reading of an archive without the plug-in, for cat,
// check, compact, add --update and the plans of an extraction: the header
// judged by the archive library's rules, the whole records of the directory,
// the names by the key the listing shows them under, and an entry's bytes;
// every read bounded by the size of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/layout_rules.h"
#include "archive/pak_format.h"
#include "tools/base/step.h"
#include "tools/system/read_only_file.h"

namespace pakcli {

// Reads `length` bytes at `offset`; false when it cannot.
using ByteSource = std::function<bool(std::uint64_t offset, void* buffer, std::size_t length)>;
// Takes `length` bytes of an entry; false to stop.
using ByteSink = std::function<bool(const char* bytes, std::size_t length)>;

// A directory record as stored.
struct StoredEntry {
  std::string name;  // up to its terminator, at most 56 bytes
  std::uint32_t offset;
  std::uint32_t size;
};

class ArchiveFile {
 public:
  // Reads the file at `path` (ANSI code page, host or local separators) and
  // lets it go again: failed when it is no file or its header or directory
  // cannot be read. A header that the format refuses is no failure:
  // headerVerdict() says it. Later reads open the file again.
  Step Open(const std::string& path);
  // The same for an archive of `size` bytes that `source` reads; `file`, the
  // file it reads when there is one, gives the reason of a failed read.
  Step Read(ByteSource source, std::uint64_t size, std::shared_ptr<ReadOnlyFile> file = nullptr);
  // Lets the file go (the plug-in opens archives without sharing); a later
  // read opens it again, and fails when its size changed meanwhile.
  void Close();

  std::uint64_t size() const { return size_; }
  // Sound, or the header rule that opening would refuse the file for
  // (HeaderTooShort, NoMagic, DirectoryOutside). An empty file is an empty
  // archive, and sound.
  pak::LayoutVerdict headerVerdict() const { return verdict_; }
  // The header; of an empty file, the one of an empty archive.
  const pak::PakHeader& header() const { return header_; }
  // Every whole record in directory order, once the header is sound.
  const std::vector<pak::PakEntry>& records() const { return records_; }
  // Hands the records over; the reader keeps none, and no entries.
  std::vector<pak::PakEntry> TakeRecords();
  // The records as names, places and sizes, made at the first call: a
  // reader of the records alone does not pay for them.
  const std::vector<StoredEntry>& entries() const;

  // Done when the console host's own readers take the layout: a sound header
  // and a directory behind it; else failed with what is wrong.
  Step Readable() const;
  // The first entry, in directory order, whose name the listing shows as it
  // shows `name` (their keys are equal); null when none.
  const StoredEntry* Find(const std::string& name) const;
  // Bytes [offset, offset + length) of the file; false when they lie outside
  // it or cannot be read (readError() says why).
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;
  // Why the last open or read of the file failed, in the system's words;
  // empty when it does not say (bytes outside the file, a source handed in).
  const std::string& readError() const { return readError_; }
  // Hands the entry's bytes to `sink` in blocks: failed with what is wrong
  // when they lie outside the file or cannot be read, failed with nothing to
  // say when the sink stopped.
  Step Stream(const StoredEntry& entry, const ByteSink& sink) const;

 private:
  bool Reopen() const;
  // " (why)" behind a failed read, when the system said why.
  std::string Because() const;

  std::string path_;  // empty for a source handed in
  std::uint64_t size_ = 0;
  mutable ByteSource source_;
  mutable std::shared_ptr<ReadOnlyFile> file_;  // what source_ reads, when it reads path_
  mutable std::string readError_;
  pak::LayoutVerdict verdict_ = pak::LayoutVerdict::Sound;
  pak::PakHeader header_{pak::PakMagic, pak::PakHeaderSize, 0};
  std::vector<pak::PakEntry> records_;
  mutable std::vector<StoredEntry> entries_;
  mutable bool entriesMade_ = false;
  // The PATH index: each key the listing shows, with its first entry.
  mutable std::unordered_map<std::string, std::size_t> byKey_;
};

// The reader of `file`, an open file, which it keeps open.
ByteSource FileSource(const std::shared_ptr<ReadOnlyFile>& file);

// `hostPath` (an entry's path in host form) as the plug-in looks entries up:
// one leading '\' dropped, '\' as '/', "__$UPDIR" as "..". Empty when it
// cannot name an entry.
std::string EntryNameOf(const std::string& hostPath);

}  // namespace pakcli
