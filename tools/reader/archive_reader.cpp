// StoredArchive: the directory through ReadArchiveDirectory, and an entry's
// data in blocks.
#include "tools/reader/archive_reader.h"

#include "archive/name_conversion.h"
#include "archive/pak_format.h"
#include "tools/reader/archive_directory.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

// Serves an archive's entries by name and copies their data to a C stream. Open copies the
// directory into entries_ and lets the file go when its local reader ends; Find searches those
// entries, and Stream opens the file again through the stored path for a single copy. Open must
// have succeeded first, since Stream relies on the path and size it stored.
bool StoredArchive::Open(const std::string& path) {
  path_ = path;
  ArchiveReader read;
  ArchiveDirectory directory;
  std::string error;
  if (!FileReader(path, &read, &size_) || !ReadArchiveDirectory(read, size_, &directory, &error))
    return false;
  for (const pak::PakEntry& record : directory.records)
    entries_.push_back(StoredEntry{std::string(record.name, pak::EntryNameLength(record)),
                                   record.offset.get(), record.size.get()});
  return true;
}

// Compares the keys one entry after another, so each call costs a pass over the directory up to
// the first match.
const StoredEntry* StoredArchive::Find(const std::string& name) const {
  const std::string key = ShownKey(name);
  for (const StoredEntry& entry : entries_)
    if (ShownKey(entry.name) == key) return &entry;
  return nullptr;
}

StreamResult StoredArchive::Stream(const StoredEntry& entry, std::FILE* out) const {
  if (entry.size == 0) return StreamResult::Written;  // nothing to read, wherever it points
  if (!pak::RangeInside(size_, entry.offset, entry.size)) return StreamResult::OutsideFile;
  ArchiveReader read;
  std::uint64_t size = 0;
  // The entry's offset was read from a file of size_ bytes; a different size now means that the
  // offset may no longer fit, so nothing is copied.
  if (!FileReader(path_, &read, &size) || size != size_) return StreamResult::ReadFailed;
  char block[64 * 1024];
  std::uint64_t at = entry.offset;
  for (std::uint32_t left = entry.size; left != 0;) {
    const std::uint32_t take = left < sizeof block ? left : static_cast<std::uint32_t>(sizeof block);
    if (!read(at, block, take)) return StreamResult::ReadFailed;
    if (std::fwrite(block, 1, take, out) != take) return StreamResult::WriteFailed;
    at += take;
    left -= take;
  }
  // fwrite may only have filled the stream's buffer; flushing here lets a late write error, such
  // as a full disk, show in the result.
  return std::fflush(out) == 0 ? StreamResult::Written : StreamResult::WriteFailed;
}

std::string EntryNameOf(const std::string& hostPath) {
  char name[MAX_PATH];
  const pak::ArchiveFormPath converted = pak::HostToArchivePath(
      hostPath.c_str(), hostPath.size(), pak::HostPathVariant::EntryPath, name, sizeof name);
  return converted.fits ? std::string(name, converted.length) : std::string();
}

}  // namespace pakcli
