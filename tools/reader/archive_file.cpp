// ArchiveFile: the header by the format's rules, the whole records, the PATH
// index, and an entry's bytes in blocks.
#include "tools/reader/archive_file.h"

#include <algorithm>
#include <memory>

#include "archive/name_conversion.h"
#include "hostlib/path_forms.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

// Holds an archive's header and directory in memory and fetches entry data from the file on
// demand. Open wraps the file in a ByteSource, lets Read judge the header and load the records,
// then closes the file again. Later reads go through ReadAt, which checks the range and has Reopen
// bring the file back when no source is set. The source, the open file, the last error and the
// lazily built name tables are mutable, so const calls change them.
ByteSource FileSource(const std::shared_ptr<ReadOnlyFile>& file) {
  return [file](std::uint64_t offset, void* buffer, std::size_t length) { return file->ReadAt(offset, buffer, length); };
}

Step ArchiveFile::Open(const std::string& path) {
  auto file = std::make_shared<ReadOnlyFile>();
  if (!file->Open(path)) {
    readError_ = file->error();
    return Step::Failed("not a file that can be read (" + readError_ + ")");
  }
  const Step read = Read(FileSource(file), file->size(), file);
  // Read clears path_, so it is set only afterwards. Reopen needs it once Close has dropped the
  // source.
  path_ = path;
  Close();
  return read;
}


Step ArchiveFile::Read(ByteSource source, std::uint64_t size, std::shared_ptr<ReadOnlyFile> file) {
  path_.clear();
  size_ = size;
  source_ = std::move(source);
  file_ = std::move(file);
  verdict_ = pak::LayoutVerdict::Sound;
  header_ = pak::PakHeader{pak::PakMagic, pak::PakHeaderSize, 0};
  records_.clear();
  entries_.clear();
  entriesMade_ = false;
  byKey_.clear();
  if (size_ == 0) return Step::Done();  // an empty archive, as the plug-in takes it
  BYTE bytes[pak::PakHeaderSize] = {};
  // A file shorter than the header is read as far as it goes: of 5 bytes, 5 are read and the rest
  // stay zero. HeaderVerdict gets the true size and judges from that.
  if (!ReadAt(0, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof bytes))))
    return Step::Failed("its header cannot be read" + Because());
  verdict_ = pak::HeaderVerdict(bytes, size_);
  // A refused header still counts as a completed read; header_ stays that of an empty archive and
  // records_ stays empty, so callers must ask headerVerdict() or Readable().
  if (verdict_ != pak::LayoutVerdict::Sound) return Step::Done();
  header_ = pak::ReadPakHeader(bytes);
  records_.resize(pak::EntryCount(header_));
  if (!records_.empty() &&
      !ReadAt(header_.dirOffset, records_.data(), records_.size() * sizeof(pak::PakEntry))) {
    records_.clear();
    return Step::Failed("its directory cannot be read" + Because());
  }
  return Step::Done();
}

std::vector<pak::PakEntry> ArchiveFile::TakeRecords() {
  entries_.clear();
  byKey_.clear();
  // Marking the entries as made keeps entries() empty from here on, and Find then returns null,
  // until the next Read.
  entriesMade_ = true;
  std::vector<pak::PakEntry> taken;
  taken.swap(records_);
  return taken;
}

const std::vector<StoredEntry>& ArchiveFile::entries() const {
  if (!entriesMade_) {
    entriesMade_ = true;
    entries_.reserve(records_.size());
    for (const pak::PakEntry& record : records_)
      entries_.push_back(StoredEntry{std::string(record.name, pak::EntryNameLength(record)),
                                     record.offset.get(), record.size.get()});
  }
  return entries_;
}

// A source handed in has no path to reopen, so after this call its reads of one byte or more fail.
void ArchiveFile::Close() {
  source_ = nullptr;
  file_.reset();
}

std::string ArchiveFile::Because() const { return readError_.empty() ? std::string() : " (" + readError_ + ")"; }

Step ArchiveFile::Readable() const {
  switch (verdict_) {
    case pak::LayoutVerdict::HeaderTooShort:
      return Step::Failed("the file is shorter than the 12-byte PAK header");
    case pak::LayoutVerdict::NoMagic:
      return Step::Failed("the file does not start with PACK");
    case pak::LayoutVerdict::DirectoryOutside:
      return Step::Failed("its directory lies outside the file or in the header");
    default:
      break;
  }
  // This check is made on top of the verdict: a sound verdict alone is not taken as proof that the
  // directory starts behind the 12-byte header.
  if (size_ != 0 && header_.dirOffset < pak::PakHeaderSize)
    return Step::Failed("its directory lies outside the file or in the header");
  return Step::Done();
}

const StoredEntry* ArchiveFile::Find(const std::string& name) const {
  // The index is built at the first lookup. emplace leaves an existing key alone, so of several
  // entries with equal keys the first in directory order wins.
  if (byKey_.empty())
    for (std::size_t i = 0; i < entries().size(); ++i) byKey_.emplace(ShownKey(entries_[i].name), i);
  const auto found = byKey_.find(ShownKey(name));
  return found == byKey_.end() ? nullptr : &entries_[found->second];
}

bool ArchiveFile::Reopen() const {
  if (source_) return true;
  if (path_.empty()) return false;
  auto file = std::make_shared<ReadOnlyFile>();
  if (!file->Open(path_)) {
    readError_ = file->error();
    return false;
  }
  // The records and size_ describe the file as first read; with another size, their offsets could
  // point at different data.
  if (file->size() != size_) {
    readError_ = "its size changed since pak read its directory";
    return false;
  }
  file_ = file;
  source_ = FileSource(file);
  return true;
}

bool ArchiveFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  // Cleared first, so that a reason left by an earlier read is not reported for this one.
  readError_.clear();
  if (!pak::RangeInside(size_, offset, length)) return false;
  if (length == 0) return true;
  if (!Reopen()) return false;
  if (source_(offset, buffer, length)) return true;
  if (file_) readError_ = file_->error();
  return false;
}

Step ArchiveFile::Stream(const StoredEntry& entry, const ByteSink& sink) const {
  if (entry.size == 0) return Step::Done();  // nothing to read, wherever it points
  if (!pak::RangeInside(size_, entry.offset, entry.size))
    return Step::Failed("its data lies outside the archive file");
  char block[64 * 1024];
  std::uint64_t at = entry.offset;
  for (std::uint32_t left = entry.size; left != 0;) {
    // An entry of 150000 bytes goes out as blocks of 65536, 65536 and 18928.
    const std::uint32_t take = left < sizeof block ? left : static_cast<std::uint32_t>(sizeof block);
    if (!ReadAt(at, block, take)) return Step::Failed("cannot read its data from the archive" + Because());
    if (!sink(block, take)) return Step::Failed();
    at += take;
    left -= take;
  }
  return Step::Done();
}

std::string EntryNameOf(const std::string& hostPath) {
  char name[MAX_PATH];
  const pak::ArchiveFormPath converted = pak::HostToArchivePath(
      hostPath.c_str(), hostPath.size(), pak::HostPathVariant::EntryPath, name, sizeof name);
  return converted.fits ? std::string(name, converted.length) : std::string();
}

}  // namespace pakcli
