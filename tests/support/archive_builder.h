// PAK archives made in code for tests, benchmarks and fuzz targets, and a
// parser that reads one back independently of the plug-in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name and its data, for tables of fixtures.
struct FixtureEntry {
  std::string name;  // stored as given (at most 56 bytes; exactly 56 leaves no terminator)
  std::string data;
};

// The data of an entry made on demand: writes bytes [from, from + count) of
// them to `out`. Lets an archive of any size be written without holding it.
using DataFill = std::function<void(std::uint32_t from, char* out, std::uint32_t count)>;

// The one archive writer of the tests, the benchmarks and the fuzz targets.
// Lays out: header, [directory if DirectoryFirst], for each entry its gap
// then its data, [directory], trailing bytes. Names are stored as given (at
// most 56 bytes; exactly 56 leaves no terminator). A malformed fixture
// patches one field of the built bytes by name (PatchHeader, PatchRecord).
class ArchiveBuilder {
 public:
  ArchiveBuilder& Add(const std::string& name, const std::string& data);
  // An entry of `size` bytes that `fill` makes when they are written.
  ArchiveBuilder& Add(const std::string& name, std::uint32_t size, DataFill fill);
  // An entry of `size` bytes, each `byte`.
  ArchiveBuilder& AddFilled(const std::string& name, std::uint32_t size, char byte);
  // Unreferenced bytes in front of the data of the next entry added.
  ArchiveBuilder& Gap(std::uint32_t bytes);
  // Places the directory between the header and the data.
  ArchiveBuilder& DirectoryFirst();
  // Unreferenced bytes behind everything.
  ArchiveBuilder& Trailing(std::uint32_t bytes);

  // The whole archive in memory.
  std::string Build() const;
  // The archive written to a file in pieces of at most 1 MiB; false when it
  // cannot be written or its offsets would not fit 32 bits.
  bool WriteTo(const std::string& localPath) const;

  // Where the parts were placed by the last Build() or WriteTo().
  std::uint32_t DirectoryOffset() const { return dirOffset_; }
  std::uint32_t EntryOffset(std::size_t index) const { return offsets_.at(index); }

 private:
  struct Entry {
    std::string name;
    std::uint32_t size;
    DataFill fill;
  };
  // Places the parts; false when an offset would not fit 32 bits.
  bool Place() const;
  std::string Directory() const;
  template <typename Sink>
  void Emit(Sink&& sink) const;

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> gaps_;
  std::uint32_t pendingGap_ = 0;
  std::uint32_t trailing_ = 0;
  bool directoryFirst_ = false;
  mutable std::uint32_t dirOffset_ = 0;
  mutable std::vector<std::uint32_t> offsets_;
};

// The bytes of a header and of a directory record, for fixtures made by hand.
std::string HeaderBytes(std::uint32_t dirOffset, std::uint32_t dirLength, const char* magic = "PACK");
std::string RecordBytes(const std::string& name, std::uint32_t offset, std::uint32_t size);

// The fields a malformed fixture patches, by name: the header's, and those of
// a directory record, which is found through the header of the bytes.
enum class HeaderField { Magic, DirOffset, DirLength };
enum class RecordField { Offset, Size };
void PatchHeader(std::string& bytes, HeaderField field, std::uint32_t value);
void PatchRecord(std::string& bytes, std::uint32_t record, RecordField field, std::uint32_t value);
// Writes `name` (at most 56 bytes) over the name field of a record, zeros
// behind it; a name of 56 bytes leaves no terminator.
void PatchRecordName(std::string& bytes, std::uint32_t record, const std::string& name);
std::uint32_t HeaderValue(const std::string& bytes, HeaderField field);
std::uint32_t RecordValue(const std::string& bytes, std::uint32_t record, RecordField field);

struct ParsedEntry {
  std::string name;  // up to the terminator or the end of the field
  std::uint32_t offset;
  std::uint32_t size;
  bool dataInside;  // the data lie inside the file
  std::string data; // the data, when inside
};

struct ParsedArchive {
  bool valid = false;  // magic "PACK" and the directory inside the file
  std::uint32_t dirOffset = 0;
  std::uint32_t dirLength = 0;
  std::uint64_t fileSize = 0;
  std::vector<ParsedEntry> entries;  // whole records, in directory order
};

// Reads the bytes of an archive, which may be a view of a mapped file.
ParsedArchive ParseArchive(std::string_view bytes);
