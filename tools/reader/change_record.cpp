// The change record's bytes: every field little-endian, the fixed part and
// the lists under a CRC-32, the progress block with a CRC-32 of its own.
#include "tools/reader/change_record.h"

#include <algorithm>
#include <cstring>

#include "archive/data_order.h"

namespace pakcli {

namespace {

// Turns a ChangeRecord into bytes and back, and works out from it which parts of the archive a
// change removes. EncodeChangeRecord writes the fixed fields, the boot identity, the directory,
// the removals and the added names, then appends the block from EncodeProgress. The stored length
// and first checksum stop before that block, so it can be replaced at ProgressBlockOffset without
// touching the rest. DecodeChangeRecord reads the fields in the same order and refuses whatever
// does not fit. Encoder, decoder and ProgressBlockOffset share the size constants and must change
// together.
const char Magic[8] = {'P', 'A', 'K', 'C', 'H', 'N', 'G', '2'};
// Magic 8, length and checksum 8, kind and process 8, six 64-bit values 48, archive header 12,
// three counts and the boot length 16: 100 bytes.
constexpr std::size_t FixedSize = 100;    // up to the boot identity
constexpr std::size_t ProgressSize = 24;  // five fields and their checksum
constexpr std::size_t BootMost = 64;
constexpr std::size_t AddedNameMost = 260;
// A directory record is kept as its offset, its size, the length of its name
// and the name's bytes: the zeros behind a name would make the record, which
// is flushed before each change, three times as long for the names of games.
constexpr std::size_t RecordFixedSize = 9;
constexpr std::size_t NameFieldSize = sizeof(pak::PakEntry::name);

// CRC-32 (the polynomial of zip and PNG), four bytes at a time through four
// tables: the record holds a whole directory, so the checksum is on the
// change's path.
struct CrcTables {
  // t[0] is the usual table for one byte; t[k][n] is the effect of byte n followed by k zero
  // bytes, which lets four lookups be combined in one step.
  std::uint32_t t[4][256];
  CrcTables() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
      // applied without a branch.
      for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      t[0][n] = c;
    }
    for (std::uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 4; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  }
};

std::uint32_t Crc32(const char* data, std::size_t length) {
  static const CrcTables tables;
  const auto& t = tables.t;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (; length >= 4; length -= 4, p += 4) {
    // The word is put together byte by byte, so neither the alignment of the data nor the byte
    // order of the machine matters.
    crc ^= static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    // The low byte came first and has three more behind it, hence t[3]; the last byte has none and
    // uses t[0].
    crc = t[3][crc & 0xFFu] ^ t[2][(crc >> 8) & 0xFFu] ^ t[1][(crc >> 16) & 0xFFu] ^ t[0][crc >> 24];
  }
  // The one to three bytes left over go through the plain table; the result is the same as if all
  // had been taken singly.
  for (; length != 0; --length, ++p) crc = t[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

void Put32(std::string* out, std::uint32_t value) {
  char b[4];
  pak::StoreU32(b, value);
  out->append(b, 4);
}

// The low half goes first, which keeps the whole value little-endian: 0x0000000100000002 becomes
// 02 00 00 00 01 00 00 00.
void Put64(std::string* out, std::uint64_t value) {
  Put32(out, static_cast<std::uint32_t>(value));
  Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// Reads fields in turn, never beyond the bytes given.
class Fields {
 public:
  Fields(const std::string& bytes, std::size_t from, std::size_t end)
      : bytes_(bytes), at_(from), end_(end) {}
  bool Take(void* out, std::size_t length) {
    // Compared by subtraction, since at_ + length could wrap for a huge length; a refused read
    // leaves the position where it was.
    if (at_ > end_ || length > end_ - at_) return false;
    std::memcpy(out, bytes_.data() + at_, length);
    at_ += length;
    return true;
  }
  bool U32(std::uint32_t* value) {
    char b[4];
    if (!Take(b, 4)) return false;
    *value = pak::LoadU32(b);
    return true;
  }
  bool U64(std::uint64_t* value) {
    std::uint32_t low = 0, high = 0;
    if (!U32(&low) || !U32(&high)) return false;
    *value = std::uint64_t{high} << 32 | low;
    return true;
  }
  std::size_t Left() const { return end_ - at_; }

 private:
  const std::string& bytes_;
  std::size_t at_;
  std::size_t end_;
};

}  // namespace

// Returns n + 1 indices for n records; the index n stands for the old directory area. With records
// at 12, 500 and 300 and the directory at 300, the order is 0, 2, 3, 1.
std::vector<std::uint32_t> ChangeRecord::DataOrder() const {
  // The old directory area takes its place behind every record whose offset
  // is not greater than the directory's, as the removal inserts it.
  const std::uint32_t n = static_cast<std::uint32_t>(directory.size());
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t r = 0; r < n; ++r) order[r] = r;
  const pak::DataOrderBefore before{directory.data()};
  // The binary search below needs the records in ascending key order, so the sort has to come
  // first.
  std::sort(order.begin(), order.end(), before);
  const std::int32_t key = pak::DataOrderKey(header.dirOffset);
  const auto at = std::upper_bound(order.begin(), order.end(), key, [&](std::int32_t k, std::uint32_t r) {
    return k < pak::DataOrderKey(directory[r].offset.get());
  });
  order.insert(at, n);
  return order;
}

std::vector<bool> ChangeRecord::RemovalMarks() const {
  std::vector<bool> removes(directory.size() + 1, false);
  // A removal counts only once the added file that replaces it has been copied: with replacedBy 2,
  // a copiedFiles of 2 leaves the old entry unmarked and 3 marks it. removed and replacedBy run in
  // parallel.
  for (std::size_t i = 0; i < removed.size(); ++i)
    if (removed[i] < directory.size() && replacedBy[i] < progress.copiedFiles) removes[removed[i]] = true;
  // The last mark belongs to the old directory area, which is removed whatever the progress.
  removes[directory.size()] = true;
  return removes;
}

// marks needs one element more than there are records, because dataOrder also holds the index of
// the directory area.
std::vector<std::uint32_t> ChangeRecord::RemovalOrder(const std::vector<std::uint32_t>& dataOrder,
                                                      const std::vector<bool>& marks) const {
  std::vector<std::uint32_t> order;
  for (std::uint32_t r : dataOrder)
    if (marks[r]) order.push_back(r);
  return order;
}

std::vector<std::uint32_t> ChangeRecord::RemovalOrder() const { return RemovalOrder(DataOrder(), RemovalMarks()); }

std::string EncodeChangeRecord(const ChangeRecord& record) {
  std::string out;
  out.reserve(ProgressBlockOffset(record) + ProgressSize);
  out.append(Magic, sizeof Magic);
  // These two fields lie at bytes 8 and 12; their values are known only when the lists are
  // written.
  Put32(&out, 0);  // length and checksum, filled in below
  Put32(&out, 0);
  Put32(&out, static_cast<std::uint32_t>(record.kind));
  Put32(&out, record.process);
  Put64(&out, static_cast<std::uint64_t>(record.started));
  Put64(&out, record.archive.size);
  Put64(&out, static_cast<std::uint64_t>(record.archive.modified));
  Put64(&out, record.archive.volume);
  Put64(&out, record.archive.file);
  Put64(&out, static_cast<std::uint64_t>(record.archive.born));
  Put32(&out, record.header.magic);
  Put32(&out, record.header.dirOffset);
  Put32(&out, record.header.dirLength);
  Put32(&out, static_cast<std::uint32_t>(record.directory.size()));
  Put32(&out, static_cast<std::uint32_t>(record.removed.size()));
  Put32(&out, static_cast<std::uint32_t>(record.added.size()));
  // Cut to the limit that the decoder accepts; ProgressBlockOffset applies the same one, as it
  // does for the added names.
  const std::string boot = record.boot.substr(0, BootMost);
  Put32(&out, static_cast<std::uint32_t>(boot.size()));
  out += boot;
  for (const pak::PakEntry& entry : record.directory) {
    const std::size_t nameLength = pak::EntryNameLength(entry);
    out.append(reinterpret_cast<const char*>(entry.offset.bytes), 4);
    out.append(reinterpret_cast<const char*>(entry.size.bytes), 4);
    // One byte is enough, since a stored name has at most 56 bytes. A 10-byte name makes a record
    // of 19 bytes.
    out += static_cast<char>(nameLength);
    out.append(entry.name, nameLength);
  }
  for (std::size_t i = 0; i < record.removed.size(); ++i) {
    Put32(&out, record.removed[i]);
    Put32(&out, record.replacedBy[i]);
  }
  for (const std::string& name : record.added) {
    const std::string kept = name.substr(0, AddedNameMost);
    Put32(&out, static_cast<std::uint32_t>(kept.size()));
    out += kept;
  }
  // Must run before the progress block is appended, or the length would include it and the decoder
  // would refuse the record.
  pak::StoreU32(&out[8], static_cast<std::uint32_t>(out.size()));
  // The checksum starts at byte 16, behind the magic, the length and the checksum itself.
  pak::StoreU32(&out[12], Crc32(out.data() + 16, out.size() - 16));
  out += EncodeProgress(record.progress);
  return out;
}

// Works out the offset without encoding. A boot identity of 36 bytes, one record and one added
// name of 10 bytes each, and one removal give 100 + 36 + 19 + 8 + 14 = 177.
std::uint64_t ProgressBlockOffset(const ChangeRecord& record) {
  std::uint64_t length = FixedSize + std::min(record.boot.size(), BootMost) +
                         record.directory.size() * RecordFixedSize + record.removed.size() * 8;
  for (const pak::PakEntry& entry : record.directory) length += pak::EntryNameLength(entry);
  for (const std::string& name : record.added) length += 4 + std::min(name.size(), AddedNameMost);
  return length;
}

std::string EncodeProgress(const ChangeProgress& progress) {
  std::string out;
  Put32(&out, static_cast<std::uint32_t>(progress.phase));
  Put32(&out, progress.position);
  Put32(&out, progress.moving ? 1 : 0);
  Put32(&out, progress.copiedFiles);
  Put32(&out, progress.salvaged ? 1 : 0);
  // The argument is evaluated before Put32 appends, so the checksum covers exactly the five
  // fields, 20 bytes.
  Put32(&out, Crc32(out.data(), out.size()));
  return out;
}

// On failure *error is set and *record may be partly filled, so callers must not use it then.
bool DecodeChangeRecord(const std::string& bytes, ChangeRecord* record, std::string* error) {
  *record = ChangeRecord{};
  if (bytes.size() < FixedSize + ProgressSize || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) {
    *error = "it is no change record of pak";
    return false;
  }
  const std::uint32_t length = pak::LoadU32(bytes.data() + 8);
  // length <= bytes.size() is tested before the subtraction, which would wrap otherwise. Exactly
  // one progress block must follow.
  if (length < FixedSize || length > bytes.size() || bytes.size() - length != ProgressSize) {
    *error = "its length does not match its file (cut short or written over)";
    return false;
  }
  if (Crc32(bytes.data() + 16, length - 16) != pak::LoadU32(bytes.data() + 12)) {
    *error = "its checksum does not match (damaged)";
    return false;
  }
  Fields in(bytes, 16, length);
  std::uint32_t kind = 0, records = 0, removals = 0, adds = 0, bootLength = 0;
  std::uint64_t started = 0, modified = 0, born = 0;
  bool ok = in.U32(&kind) && in.U32(&record->process) && in.U64(&started) &&
            in.U64(&record->archive.size) && in.U64(&modified) && in.U64(&record->archive.volume) &&
            in.U64(&record->archive.file) && in.U64(&born) && in.U32(&record->header.magic) &&
            in.U32(&record->header.dirOffset) && in.U32(&record->header.dirLength) &&
            in.U32(&records) && in.U32(&removals) && in.U32(&adds) && in.U32(&bootLength);
  record->started = static_cast<std::int64_t>(started);
  record->archive.modified = static_cast<std::int64_t>(modified);
  record->archive.born = static_cast<std::int64_t>(born);
  // Each count is checked against the bytes left before anything is made.
  ok = ok && (kind == 1 || kind == 2) && bootLength <= BootMost && bootLength <= in.Left();
  if (ok) {
    record->kind = static_cast<ChangeKind>(kind);
    record->boot.resize(bootLength);
    ok = in.Take(&record->boot[0], bootLength);
  }
  // Dividing the bytes left by the smallest record size bounds the count before the directory is
  // resized, and the count must also agree with the archive header.
  ok = ok && records <= in.Left() / RecordFixedSize && records == pak::EntryCount(record->header);
  if (ok) record->directory.resize(records);
  for (std::uint32_t r = 0; ok && r < records; ++r) {
    pak::PakEntry& entry = record->directory[r];
    unsigned char nameLength = 0;
    // The name length is checked before the name is read, because Take copies straight into the
    // fixed field of the entry.
    ok = in.Take(entry.offset.bytes, 4) && in.Take(entry.size.bytes, 4) && in.Take(&nameLength, 1) &&
         nameLength <= NameFieldSize && in.Take(entry.name, nameLength);
  }
  ok = ok && removals <= in.Left() / 8;
  for (std::uint32_t i = 0; ok && i < removals; ++i) {
    std::uint32_t removed = 0, by = 0;
    // Each removal must name an existing record, so later indexing into the directory holds. For
    // kind 1 the replacement index has to be 0.
    ok = in.U32(&removed) && in.U32(&by) && removed < records && (kind == 2 || by == 0);
    record->removed.push_back(removed);
    record->replacedBy.push_back(by);
  }
  ok = ok && adds <= in.Left() / 4;
  for (std::uint32_t i = 0; ok && i < adds; ++i) {
    std::uint32_t nameLength = 0;
    ok = in.U32(&nameLength) && nameLength <= AddedNameMost && nameLength <= in.Left();
    if (!ok) break;
    std::string name(nameLength, '\0');
    ok = nameLength == 0 || in.Take(&name[0], nameLength);
    record->added.push_back(name);
  }
  // Checked only now because the added names come last. Without added names, 0 is still accepted
  // as an index; with three, 0 to 2 are.
  for (std::uint32_t by : record->replacedBy) ok = ok && by < std::max<std::uint32_t>(adds, 1);
  // Bytes left over are refused as well: the lists must fill the stated length exactly.
  if (!ok || in.Left() != 0) {
    *error = "its fields do not fit together (damaged)";
    return false;
  }
  const char* block = bytes.data() + length;
  if (Crc32(block, ProgressSize - 4) != pak::LoadU32(block + 20)) {
    *error = "its progress does not match its checksum (damaged)";
    return false;
  }
  const std::uint32_t phase = pak::LoadU32(block);
  // Tested as a number before the cast, so that progress.phase does not end up with a value beyond
  // the last phase.
  if (phase > static_cast<std::uint32_t>(ChangePhase::Completed)) {
    *error = "its progress names no known phase (damaged)";
    return false;
  }
  record->progress.phase = static_cast<ChangePhase>(phase);
  record->progress.position = pak::LoadU32(block + 4);
  record->progress.moving = pak::LoadU32(block + 8) != 0;
  record->progress.copiedFiles = pak::LoadU32(block + 12);
  record->progress.salvaged = pak::LoadU32(block + 16) != 0;
  return true;
}

// For "game.pak" this gives ".game.pak.pak-change"; a bare file name is expected, as a path would
// get the dot in front of its first folder.
std::string ChangeRecordName(const std::string& archiveName) { return "." + archiveName + ".pak-change"; }

}  // namespace pakcli
