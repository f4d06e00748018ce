// ArchiveBuilder and ParseArchive.
#include "tests/support/archive_builder.h"

#include <stdexcept>

void PatchU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  if (at + 4 > bytes.size()) throw std::out_of_range("patch outside the fixture");
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::out_of_range("read outside the bytes");
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::string HeaderBytes(std::uint32_t dirOffset, std::uint32_t dirLength, const char* magic) {
  std::string h(magic, 4);
  h.resize(12);
  PatchU32(h, 4, dirOffset);
  PatchU32(h, 8, dirLength);
  return h;
}

std::string RecordBytes(const std::string& name, std::uint32_t offset, std::uint32_t size) {
  if (name.size() > 56) throw std::invalid_argument("name longer than its field: " + name);
  std::string r(64, '\0');
  r.replace(0, name.size(), name);
  PatchU32(r, 56, offset);
  PatchU32(r, 60, size);
  return r;
}

ArchiveBuilder& ArchiveBuilder::Add(const std::string& name, const std::string& data) {
  entries_.push_back({name, data});
  gaps_.push_back(pendingGap_);
  pendingGap_ = 0;
  return *this;
}

ArchiveBuilder& ArchiveBuilder::Gap(std::uint32_t bytes) {
  pendingGap_ += bytes;
  return *this;
}

ArchiveBuilder& ArchiveBuilder::DirectoryFirst() {
  directoryFirst_ = true;
  return *this;
}

ArchiveBuilder& ArchiveBuilder::Trailing(std::uint32_t bytes) {
  trailing_ = bytes;
  return *this;
}

std::string ArchiveBuilder::Build() const {
  const std::uint32_t dirLength = static_cast<std::uint32_t>(entries_.size() * 64);
  std::string data;
  std::uint32_t cursor = 12 + (directoryFirst_ ? dirLength : 0);
  offsets_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    data.append(gaps_[i], '\xEE');
    cursor += gaps_[i];
    offsets_.push_back(cursor);
    data += entries_[i].data;
    cursor += static_cast<std::uint32_t>(entries_[i].data.size());
  }
  std::string directory;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    directory += RecordBytes(entries_[i].name, offsets_[i],
                             static_cast<std::uint32_t>(entries_[i].data.size()));
  dirOffset_ = directoryFirst_ ? 12 : cursor;
  std::string out = HeaderBytes(dirOffset_, dirLength);
  if (directoryFirst_) out += directory + data;
  else out += data + directory;
  out.append(trailing_, '\xDD');
  return out;
}

ParsedArchive ParseArchive(const std::string& bytes) {
  ParsedArchive a;
  a.fileSize = bytes.size();
  if (bytes.size() < 12 || bytes.compare(0, 4, "PACK") != 0) return a;
  a.dirOffset = ReadU32(bytes, 4);
  a.dirLength = ReadU32(bytes, 8);
  if (static_cast<std::uint64_t>(a.dirOffset) + a.dirLength > bytes.size()) return a;
  a.valid = true;
  for (std::uint32_t at = 0; at + 64 <= a.dirLength; at += 64) {
    const std::size_t rec = static_cast<std::size_t>(a.dirOffset) + at;
    ParsedEntry e;
    std::size_t n = 0;
    while (n < 56 && bytes[rec + n] != '\0') ++n;
    e.name = bytes.substr(rec, n);
    e.offset = ReadU32(bytes, rec + 56);
    e.size = ReadU32(bytes, rec + 60);
    e.dataInside = static_cast<std::uint64_t>(e.offset) + e.size <= bytes.size();
    if (e.dataInside) e.data = bytes.substr(e.offset, e.size);
    a.entries.push_back(e);
  }
  return a;
}
