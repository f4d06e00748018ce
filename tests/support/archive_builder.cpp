// ArchiveBuilder, the field patches and ParseArchive.
#include "tests/support/archive_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Stores the value low byte first, so 0x01020304 becomes 04 03 02 01. It overwrites bytes in place
// and never grows the string, so the caller must have sized it beforehand.
void PatchU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  // Testing `at` first keeps `bytes.size() - at` from wrapping below zero, and no sum `at + 4` is
  // formed that could overflow.
  if (at > bytes.size() || 4 > bytes.size() - at) throw std::out_of_range("patch outside the fixture");
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || 4 > bytes.size() - at) throw std::out_of_range("read outside the bytes");
  std::uint32_t v = 0;
  // The cast matters where char is signed: a byte such as 0xEE would otherwise extend to
  // 0xFFFFFFEE and overwrite the higher bytes already gathered.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Where the fields lie: in the header, and inside a 64-byte record.
std::size_t HeaderFieldAt(HeaderField field) {
  switch (field) {
    case HeaderField::Magic: return 0;
    case HeaderField::DirOffset: return 4;
    case HeaderField::DirLength: return 8;
  }
  return 0;
}
std::size_t RecordFieldAt(RecordField field) { return field == RecordField::Offset ? 56 : 60; }

// Trusts the directory offset that the header holds now, so patching DirOffset first moves where
// later record patches land. With the directory at 100, record 2 starts at 228. The record number
// is not compared with the directory length.
std::size_t RecordAt(const std::string& bytes, std::uint32_t record) {
  return std::size_t{HeaderValue(bytes, HeaderField::DirOffset)} + std::size_t{record} * 64;
}

}  // namespace

void PatchHeader(std::string& bytes, HeaderField field, std::uint32_t value) {
  PatchU32(bytes, HeaderFieldAt(field), value);
}

void PatchRecord(std::string& bytes, std::uint32_t record, RecordField field, std::uint32_t value) {
  PatchU32(bytes, RecordAt(bytes, record) + RecordFieldAt(field), value);
}

void PatchRecordName(std::string& bytes, std::uint32_t record, const std::string& name) {
  // A name of exactly 56 bytes is allowed and leaves no terminating zero; ParseArchive stops at
  // the field's end for that case.
  if (name.size() > 56) throw std::invalid_argument("name longer than its field: " + name);
  const std::size_t at = RecordAt(bytes, record);
  if (at > bytes.size() || 64 > bytes.size() - at) throw std::out_of_range("record outside the fixture");
  // The whole field is rewritten with zero padding, so no tail of a longer old name survives
  // behind a shorter one.
  std::string field(56, '\0');
  field.replace(0, name.size(), name);
  bytes.replace(at, 56, field);
}

std::uint32_t HeaderValue(const std::string& bytes, HeaderField field) {
  return ReadU32(bytes, HeaderFieldAt(field));
}

std::uint32_t RecordValue(const std::string& bytes, std::uint32_t record, RecordField field) {
  return ReadU32(bytes, RecordAt(bytes, record) + RecordFieldAt(field));
}

std::string HeaderBytes(std::uint32_t dirOffset, std::uint32_t dirLength, const char* magic) {
  // Takes exactly four bytes from `magic`, which needs no terminator but must have that many
  // readable.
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
  // The lambda holds its own copy of the data, because it runs only when the archive is emitted,
  // after the caller's string may be gone.
  return Add(name, static_cast<std::uint32_t>(data.size()),
             [data](std::uint32_t from, char* out, std::uint32_t count) {
               std::copy_n(data.data() + from, count, out);
             });
}

ArchiveBuilder& ArchiveBuilder::Add(const std::string& name, std::uint32_t size, DataFill fill) {
  entries_.push_back({name, size, std::move(fill)});
  // Keeps `gaps_` parallel to `entries_`: the pending gap goes in front of this entry and is then
  // used up.
  gaps_.push_back(pendingGap_);
  pendingGap_ = 0;
  return *this;
}

ArchiveBuilder& ArchiveBuilder::AddFilled(const std::string& name, std::uint32_t size, char byte) {
  return Add(name, size, [byte](std::uint32_t, char* out, std::uint32_t count) {
    std::fill_n(out, count, byte);
  });
}

ArchiveBuilder& ArchiveBuilder::Gap(std::uint32_t bytes) {
  // Calls add up until the next Add: Gap(5) and Gap(3) put 8 bytes before it. A gap with no Add
  // after it is never written.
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

// Fixes every offset before anything is emitted. Entries of 3 and 5 bytes without gaps lie at 12
// and 15, with the directory at 20; with the directory first, it lies at 12 and they lie at 140
// and 143.
bool ArchiveBuilder::Place() const {
  const std::uint64_t dirLength = std::uint64_t{entries_.size()} * 64;
  std::uint64_t cursor = 12 + (directoryFirst_ ? dirLength : 0);
  offsets_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    cursor += gaps_[i];
    offsets_.push_back(static_cast<std::uint32_t>(cursor));
    cursor += entries_[i].size;
  }
  dirOffset_ = directoryFirst_ ? 12 : static_cast<std::uint32_t>(cursor);
  // The 64-bit cursor reveals totals that the narrowed offsets would hide. Trailing bytes are not
  // counted, since no stored offset points at them.
  return cursor + (directoryFirst_ ? 0 : dirLength) <= 0xFFFFFFFFu;
}

std::string ArchiveBuilder::Directory() const {
  std::string directory;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    directory += RecordBytes(entries_[i].name, offsets_[i], entries_[i].size);
  return directory;
}

// Hands the archive to `sink` in order, as (pointer, length) pieces.
template <typename Sink>
void ArchiveBuilder::Emit(Sink&& sink) const {
  // Relies on the offsets from Place, which must have succeeded for the current entries.
  const std::string directory = Directory();
  const std::string header = HeaderBytes(dirOffset_, static_cast<std::uint32_t>(directory.size()));
  sink(header.data(), header.size());
  if (directoryFirst_) sink(directory.data(), directory.size());
  std::string piece;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    piece.assign(gaps_[i], '\xEE');
    sink(piece.data(), piece.size());
    // Large entries are produced in pieces of at most 1 MiB, so `fill` must honour `from`. An
    // empty entry never calls it.
    for (std::uint32_t from = 0; from < entries_[i].size;) {
      const std::uint32_t count = std::min<std::uint32_t>(entries_[i].size - from, 1u << 20);
      piece.resize(count);
      entries_[i].fill(from, &piece[0], count);
      sink(piece.data(), piece.size());
      from += count;
    }
  }
  if (!directoryFirst_) sink(directory.data(), directory.size());
  piece.assign(trailing_, '\xDD');
  sink(piece.data(), piece.size());
}

std::string ArchiveBuilder::Build() const {
  if (!Place()) throw std::length_error("the archive would not fit 32-bit offsets");
  std::string out;
  Emit([&out](const char* bytes, std::size_t length) { out.append(bytes, length); });
  return out;
}

bool ArchiveBuilder::WriteTo(const std::string& localPath) const {
  // Returns before opening the file, so an archive that does not fit leaves an existing file
  // untouched.
  if (!Place()) return false;
  std::ofstream out(localPath, std::ios::binary | std::ios::trunc);
  Emit([&out](const char* bytes, std::size_t length) {
    out.write(bytes, static_cast<std::streamsize>(length));
  });
  // Closing flushes the buffered bytes, so the check below also catches late write errors, besides
  // a failed open.
  out.close();
  return !out.fail();
}

ParsedArchive ParseArchive(std::string_view bytes) {
  ParsedArchive a;
  a.fileSize = bytes.size();
  if (bytes.size() < 12 || bytes.compare(0, 4, "PACK") != 0) return a;
  a.dirOffset = ReadU32(bytes, 4);
  a.dirLength = ReadU32(bytes, 8);
  // The sum is taken in 64 bits so that large header values cannot wrap and pass. On failure the
  // header fields stay filled in, with `valid` unset.
  if (static_cast<std::uint64_t>(a.dirOffset) + a.dirLength > bytes.size()) return a;
  a.valid = true;
  // An incomplete last record is ignored: a directory length of 100 yields one entry.
  for (std::uint32_t at = 0; at + 64 <= a.dirLength; at += 64) {
    const std::size_t rec = static_cast<std::size_t>(a.dirOffset) + at;
    ParsedEntry e;
    std::size_t n = 0;
    while (n < 56 && bytes[rec + n] != '\0') ++n;
    e.name = std::string(bytes.substr(rec, n));
    e.offset = ReadU32(bytes, rec + 56);
    e.size = ReadU32(bytes, rec + 60);
    // An entry reaching past the end is still listed, with empty data; this flag tells it from an
    // entry that is really empty.
    e.dataInside = static_cast<std::uint64_t>(e.offset) + e.size <= bytes.size();
    if (e.dataInside) e.data = std::string(bytes.substr(e.offset, e.size));
    a.entries.push_back(e);
  }
  return a;
}
