// ArchiveFile: the header by the format's rules, the whole records, the PATH
// index, and an entry's bytes in blocks.
#include "tools/reader/archive_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/name_conversion.h"
#include "hostlib/path_forms.h"
#include "tools/reader/shown_key.h"

namespace pakcli {

bool FileSource(const std::string& path, ByteSource* source, std::uint64_t* size) {
  std::error_code ec;
  const std::filesystem::path local = LocalPath(path);
  if (!std::filesystem::is_regular_file(local, ec)) return false;
  *size = std::filesystem::file_size(local, ec);
  if (ec) return false;
  auto in = std::make_shared<std::ifstream>();
  // Reads go straight to the file: they are large, and each starts anew.
  in->rdbuf()->pubsetbuf(nullptr, 0);
  in->open(local, std::ios::binary);
  if (!*in) return false;
  *source = [in](std::uint64_t offset, void* buffer, std::size_t length) {
    in->clear();
    in->seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in->read(static_cast<char*>(buffer), static_cast<std::streamsize>(length)));
  };
  return true;
}

Step ArchiveFile::Open(const std::string& path) {
  ByteSource source;
  std::uint64_t size = 0;
  if (!FileSource(path, &source, &size)) return Step::Failed("not a file that can be read");
  const Step read = Read(std::move(source), size);
  path_ = path;
  Close();
  return read;
}

Step ArchiveFile::Read(ByteSource source, std::uint64_t size) {
  path_.clear();
  size_ = size;
  source_ = std::move(source);
  verdict_ = pak::LayoutVerdict::Sound;
  header_ = pak::PakHeader{pak::PakMagic, pak::PakHeaderSize, 0};
  records_.clear();
  entries_.clear();
  entriesMade_ = false;
  byKey_.clear();
  if (size_ == 0) return Step::Done();  // an empty archive, as the plug-in takes it
  BYTE bytes[pak::PakHeaderSize] = {};
  if (!ReadAt(0, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof bytes))))
    return Step::Failed("its header cannot be read");
  verdict_ = pak::HeaderVerdict(bytes, size_);
  if (verdict_ != pak::LayoutVerdict::Sound) return Step::Done();
  header_ = pak::ReadPakHeader(bytes);
  records_.resize(pak::EntryCount(header_));
  if (!records_.empty() &&
      !ReadAt(header_.dirOffset, records_.data(), records_.size() * sizeof(pak::PakEntry))) {
    records_.clear();
    return Step::Failed("its directory cannot be read");
  }
  return Step::Done();
}

std::vector<pak::PakEntry> ArchiveFile::TakeRecords() {
  entries_.clear();
  byKey_.clear();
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

void ArchiveFile::Close() { source_ = nullptr; }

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
  if (size_ != 0 && header_.dirOffset < pak::PakHeaderSize)
    return Step::Failed("its directory lies outside the file or in the header");
  return Step::Done();
}

const StoredEntry* ArchiveFile::Find(const std::string& name) const {
  if (byKey_.empty())
    for (std::size_t i = 0; i < entries().size(); ++i) byKey_.emplace(ShownKey(entries_[i].name), i);
  const auto found = byKey_.find(ShownKey(name));
  return found == byKey_.end() ? nullptr : &entries_[found->second];
}

bool ArchiveFile::Reopen() const {
  if (source_) return true;
  if (path_.empty()) return false;
  std::uint64_t size = 0;
  ByteSource source;
  if (!FileSource(path_, &source, &size) || size != size_) return false;
  source_ = std::move(source);
  return true;
}

bool ArchiveFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (!pak::RangeInside(size_, offset, length)) return false;
  if (length == 0) return true;
  return Reopen() && source_(offset, buffer, length);
}

Step ArchiveFile::Stream(const StoredEntry& entry, const ByteSink& sink) const {
  if (entry.size == 0) return Step::Done();  // nothing to read, wherever it points
  if (!pak::RangeInside(size_, entry.offset, entry.size))
    return Step::Failed("its data lies outside the archive file");
  char block[64 * 1024];
  std::uint64_t at = entry.offset;
  for (std::uint32_t left = entry.size; left != 0;) {
    const std::uint32_t take = left < sizeof block ? left : static_cast<std::uint32_t>(sizeof block);
    if (!ReadAt(at, block, take)) return Step::Failed("cannot read its data from the archive");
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
