// The listing: one host record per directory entry, field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace {

// Runs the plug-in's ListArchive over small hand-made archives and checks what reaches the host:
// the records, the messages and the name memory left over. ListBytes is the common path: it writes
// the bytes to a temporary file, lists it with a TestHost and a TestListing, and returns their
// state as one Listed. Tests that need the file's path, the clear count or the host's call log set
// up the same objects themselves. Name memory comes from the host, so each name has to end up in
// an accepted record or be freed again.
struct Listed {
  BOOL result;
  std::vector<ListedRecord> records;
  std::vector<ShownMessage> messages;
  std::size_t outstanding;  // name memory neither freed nor taken over
};

// Both switches count from 1: refuseAt 3 refuses the third record and leaves two in the listing.
// The default 0 injects nothing. The state is returned by value because the host and the listing
// end with this function.
Listed ListBytes(const std::string& bytes, unsigned refuseAt = 0, unsigned failAllocAt = 0) {
  TempDir dir;
  const std::string path = dir.Path("list.pak");
  WriteFileBytes(path, bytes);
  TestHost host;
  host.failAllocAt = failAllocAt;
  TestListing listing(host);
  listing.refuseAt = refuseAt;
  const BOOL result = Plugin().ListArchive(&host, path.c_str(), &listing);
  return Listed{result, listing.records, host.messages, host.OutstandingAllocations()};
}

TEST(Listing, SplitsEachNameIntoDirectoryNameAndExtension) {
  // The name is what follows the last separator and the directory is what precedes it, without
  // that separator. So "a//b" keeps one '\' in its directory "a\", and "/b" has the same empty
  // directory as "readme.txt". A ".." turns into "__$UPDIR" only when a separator follows it; at
  // the end, as in "a/..", it stays the name.
  const struct {
    const char* entry;
    const char* directory;
    const char* name;
    const char* extension;
    DWORD nameLength;
  } cases[] = {
      {"readme.txt", "", "readme.txt", "txt", 10},
      {"a/b/c", "a\\b", "c", "", 1},
      {"a/.hidden", "a", ".hidden", "", 7},  // a leading '.' is no extension
      {"a/x.tar.gz", "a", "x.tar.gz", "gz", 8},
      {"a/file.", "a", "file.", "", 5},
      {"../x", "__$UPDIR", "x", "", 1},
      {"a/..x", "a", "..x", "x", 3},
      {"a/", "a", "", "", 0},
      {"/a/b", "\\a", "b", "", 1},
      {"/b", "", "b", "", 1},
      {"a/..", "a", "..", "", 2},
      // A '\' stored in a name separates like '/'.
      {"..\\x", "__$UPDIR", "x", "", 1},
      {"docs\\a.txt", "docs", "a.txt", "txt", 5},
      {"a\\b/c", "a\\b", "c", "", 1},
      {"a//b", "a\\", "b", "", 1},
      {"d/1234567890123456789012345678901234567890123456789012", "d",
       "1234567890123456789012345678901234567890123456789012", "", 52},
  };
  ArchiveBuilder builder;
  // Each entry's data is its own stored name, so the size check below needs no extra column:
  // "a/b/c" must be listed with size 5.
  for (const auto& c : cases) builder.Add(c.entry, c.entry);
  const Listed listed = ListBytes(builder.Build());
  ASSERT_EQ(listed.result, TRUE);
  // Record i is compared with case i below, which relies on one record per entry in the order they
  // were added.
  ASSERT_EQ(listed.records.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ListedRecord& r = listed.records[i];
    const auto& c = cases[i];
    EXPECT_EQ(r.directory, c.directory) << c.entry;
    EXPECT_EQ(r.name, c.name) << c.entry;
    EXPECT_EQ(r.extension, c.extension) << c.entry;
    // For "readme.txt" the offset is 10 - 3 = 7. Without an extension it equals the name's length,
    // so for "c" it is 1, the place of the terminator.
    EXPECT_EQ(r.extensionOffset,
              static_cast<std::ptrdiff_t>(std::string(c.name).size() - std::string(c.extension).size()))
        << c.entry << ": the extension points into the name";
    // The record's flags field carries the length of the name without its directory: 8 for
    // "a/x.tar.gz".
    EXPECT_EQ(r.flags, c.nameLength) << c.entry;
    EXPECT_EQ(r.size, std::string(c.entry).size()) << c.entry;
  }
  EXPECT_EQ(listed.outstanding, 0u);
}

TEST(Listing, RecordsCarryTheArchiveFilesAttributesAndTime) {
  TempDir dir;
  const std::string path = dir.Path("t.pak");
  WriteFileBytes(path, ArchiveBuilder().Add("a.txt", "abc").Add("b", "").Build());
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Read before the listing runs, so a listing that altered the archive's attributes or write time
  // would show up as a difference.
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << GetLastError();
  TestHost host;
  TestListing listing(host);
  ASSERT_EQ(Plugin().ListArchive(&host, path.c_str(), &listing), TRUE);
  ASSERT_EQ(listing.records.size(), 2u);
  // Both entries must carry the same values, because they come from the archive file and not from
  // the entry.
  for (const ListedRecord& r : listing.records) {
    EXPECT_EQ(r.attributes, data.dwFileAttributes);
    EXPECT_EQ(r.time.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(r.time.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ(r.reserved1, 0u);
    EXPECT_EQ(r.reserved2, 0u);
  }
  EXPECT_EQ(listing.records[0].size, 3u);
  EXPECT_EQ(listing.records[1].size, 0u) << "an empty entry is listed";
  // The whole call log is compared, so a message box or a stray free during a successful listing
  // fails here too.
  EXPECT_EQ(host.CallNames(), (std::vector<std::string>{"AllocMemory", "AllocMemory"}))
      << "one allocation per entry, nothing else";
  // "a.txt" has 5 characters, and its terminator makes 6.
  EXPECT_EQ(host.calls[0].args[0], "6") << "sized exactly: name length + 1";
}

TEST(Listing, HostRecordHasTheHostsLayout) {
  // With 8-byte pointers the fields behind name and extension would move, so the numbers below
  // hold only in a 32-bit build.
  if (sizeof(void*) != 4) GTEST_SKIP() << "the host's layout is that of 32-bit pointers";
  // Two pointers, six 4-byte fields with the time counted as two of them, and the last field: 8 +
  // 24 + 4 = 36.
  EXPECT_EQ(sizeof(HostFileRecord), 36u);
  EXPECT_EQ(offsetof(HostFileRecord, name), 0u);
  EXPECT_EQ(offsetof(HostFileRecord, extension), 4u);
  EXPECT_EQ(offsetof(HostFileRecord, size), 8u);
  EXPECT_EQ(offsetof(HostFileRecord, reserved1), 12u);
  EXPECT_EQ(offsetof(HostFileRecord, attributes), 16u);
  EXPECT_EQ(offsetof(HostFileRecord, time), 20u);
  EXPECT_EQ(offsetof(HostFileRecord, reserved2), 28u);
  EXPECT_EQ(offsetof(HostFileRecord, flags), 32u);
}

TEST(Listing, KeepsDirectoryOrderAndDuplicates) {
  // Sorting would move "a/b" to the front and merging would drop the second "z"; three records in
  // the order z, b, z rule out both.
  const Listed listed =
      ListBytes(ArchiveBuilder().Add("z", "1").Add("a/b", "2").Add("z", "3").Build());
  ASSERT_EQ(listed.result, TRUE);
  ASSERT_EQ(listed.records.size(), 3u);
  EXPECT_EQ(listed.records[0].name, "z");
  EXPECT_EQ(listed.records[1].name, "b");
  EXPECT_EQ(listed.records[2].name, "z");
}

TEST(Listing, ReadsDirectoriesWhereverTheyLie) {
  const std::string first = ArchiveBuilder().DirectoryFirst().Add("a", "x").Add("b", "yy").Build();
  std::string middle = ArchiveBuilder().Add("a", "x").Gap(5).Add("b", "yy").Trailing(9).Build();
  for (const std::string& bytes : {first, middle}) {
    const Listed listed = ListBytes(bytes);
    ASSERT_EQ(listed.result, TRUE);
    ASSERT_EQ(listed.records.size(), 2u);
    // The 2 comes from "yy" in the second record, so it also shows that reading went on correctly
    // past the first.
    EXPECT_EQ(listed.records[1].size, 2u);
  }
}

TEST(Listing, MalformedDirectoriesAreReadWithinTheirBounds) {
  // A directory of one record and 10 more bytes: the partial record is no entry.
  std::string partial = ArchiveBuilder().Add("a", "x").Build();
  partial += std::string(10, 'p');
  // The directory now claims 74 bytes, and the 10 appended ones keep that claim inside the file,
  // so the open accepts it. One whole 64-byte record fits, and the rest is dropped without an
  // error.
  PatchHeader(partial, HeaderField::DirLength, 64 + 10);
  Listed listed = ListBytes(partial);
  EXPECT_EQ(listed.result, TRUE);
  EXPECT_EQ(listed.records.size(), 1u);

  // A name that fills its 56 bytes without a terminator is taken as 56 characters.
  const std::string full(56, 'n');
  // The 12-byte header is followed directly by the directory, a single record of 56 name bytes and
  // two 4-byte numbers.
  listed = ListBytes(HeaderBytes(12, 64) + RecordBytes(full, 0, 0));
  ASSERT_EQ(listed.records.size(), 1u);
  EXPECT_EQ(listed.records[0].name, full);
  EXPECT_EQ(listed.records[0].flags, 56u);

  // An entry whose data lie outside the file is still listed: only its record is read.
  listed = ListBytes(HeaderBytes(12, 64) + RecordBytes("far", 0xFFFFFF00u, 0x1000));
  ASSERT_EQ(listed.records.size(), 1u);
  EXPECT_EQ(listed.records[0].size, 0x1000u);
}

TEST(Listing, EmptyArchivesClearTheListing) {
  for (const std::string& bytes : {std::string(), HeaderBytes(12, 0)}) {
    TempDir dir;
    const std::string path = dir.Path("e.pak");
    WriteFileBytes(path, bytes);
    TestHost host;
    TestListing listing(host);
    // Without a record already there, an empty listing afterwards would not prove that it was
    // cleared.
    listing.records.push_back(ListedRecord{});  // something the host showed before
    EXPECT_EQ(Plugin().ListArchive(&host, path.c_str(), &listing), TRUE);
    // Exactly one clear is expected even though no entry follows it.
    EXPECT_EQ(listing.clearCount, 1u);
    EXPECT_TRUE(listing.records.empty());
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST(Listing, ARefusedRecordEndsTheListingAndFreesItsName) {
  const std::string bytes = ArchiveBuilder().Add("a", "1").Add("b", "2").Add("c", "3").Add("d", "4").Build();
  // Refusing the third of four leaves one entry behind it, so a listing that carried on would end
  // up with three records instead of two.
  const Listed listed = ListBytes(bytes, /*refuseAt=*/3);
  EXPECT_EQ(listed.result, FALSE);
  ASSERT_EQ(listed.records.size(), 2u) << "the records added before stay";
  ASSERT_EQ(listed.messages.size(), 1u);
  EXPECT_EQ(listed.messages[0].text, texts::CannotAddFileInList);
  EXPECT_EQ(listed.messages[0].caption, texts::PakArchive);
  EXPECT_EQ(listed.messages[0].style, 1);
  // The first two names now belong to the listing and do not count; only the third could still be
  // outstanding.
  EXPECT_EQ(listed.outstanding, 0u) << "the refused name is freed";
}

TEST(Listing, NoNameMemoryEndsTheListingWithLowMemory) {
  const std::string bytes = ArchiveBuilder().Add("a", "1").Add("b", "2").Build();
  // The first entry gets its name and is added; the second allocation fails, so the listing stops
  // with one record and one message.
  const Listed listed = ListBytes(bytes, 0, /*failAllocAt=*/2);
  EXPECT_EQ(listed.result, FALSE);
  EXPECT_EQ(listed.records.size(), 1u);
  ASSERT_EQ(listed.messages.size(), 1u);
  EXPECT_EQ(listed.messages[0].text, texts::LowMemory);
  EXPECT_EQ(listed.messages[0].caption, texts::PakArchive);
  EXPECT_EQ(listed.outstanding, 0u);
}

}  // namespace
