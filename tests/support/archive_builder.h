// Small PAK archives made in code for tests, and a parser that reads one back
// independently of the plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FixtureEntry {
  std::string name;  // stored as given (at most 56 bytes; exactly 56 leaves no terminator)
  std::string data;
};

// Lays out: header, [directory if DirectoryFirst], for each entry its gap
// then its data, [directory], trailing bytes. Offsets are computed unless
// an entry's offset/size is patched afterwards through the returned bytes.
class ArchiveBuilder {
 public:
  ArchiveBuilder& Add(const std::string& name, const std::string& data);
  // Unreferenced bytes in front of the data of the next entry added.
  ArchiveBuilder& Gap(std::uint32_t bytes);
  // Places the directory between the header and the data.
  ArchiveBuilder& DirectoryFirst();
  // Unreferenced bytes behind everything.
  ArchiveBuilder& Trailing(std::uint32_t bytes);
  std::string Build() const;

  // Where the parts were placed by the last Build().
  std::uint32_t DirectoryOffset() const { return dirOffset_; }
  std::uint32_t EntryOffset(std::size_t index) const { return offsets_.at(index); }

 private:
  std::vector<FixtureEntry> entries_;
  std::vector<std::uint32_t> gaps_;
  std::uint32_t pendingGap_ = 0;
  std::uint32_t trailing_ = 0;
  bool directoryFirst_ = false;
  mutable std::uint32_t dirOffset_ = 0;
  mutable std::vector<std::uint32_t> offsets_;
};

// The bytes of a header and of a directory record, for patched fixtures.
std::string HeaderBytes(std::uint32_t dirOffset, std::uint32_t dirLength, const char* magic = "PACK");
std::string RecordBytes(const std::string& name, std::uint32_t offset, std::uint32_t size);
void PatchU32(std::string& bytes, std::size_t at, std::uint32_t value);
std::uint32_t ReadU32(const std::string& bytes, std::size_t at);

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

ParsedArchive ParseArchive(const std::string& bytes);
