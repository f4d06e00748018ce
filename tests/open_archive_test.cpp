// Opening archives: validation, new archives, every failure message, and
// that every handle is released.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/fault.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"

namespace {

// Lists `archive` through the entry point; returns its result.
BOOL List(TestHost& host, TestListing& listing, const std::string& archive) {
  // The listing is passed as an opaque pointer and filled during the call, so the caller inspects
  // it after the return.
  return Plugin().ListArchive(&host, archive.c_str(), &listing);
}

// An empty selection, for the read-write open of the deletion entry point.
BOOL DeleteNothing(TestHost& host, const std::string& archive) {
  // The selection has to outlive the call, because the entry point draws its items through Next
  // with this object's context. With nothing selected, any change to the file comes from the open
  // itself.
  Selection nothing;
  return Plugin().DeleteFromArchive(&host, archive.c_str(), "", &Selection::Next,
                                    nothing.Context());
}

TEST(OpenArchive, RefusesBadFilesWithOneMessage) {
  const std::string valid = ArchiveBuilder().Add("a", "1234").Build();
  std::string notPack = valid;
  // Only the first byte of the magic differs; header and directory are otherwise those of the
  // valid archive.
  notPack[0] = 'X';
  std::string dirPastEnd = valid;
  // The directory of the valid archive ends exactly at the end of the file, so adding 1 to its
  // length is the smallest overrun.
  PatchHeader(dirPastEnd, HeaderField::DirLength, HeaderValue(valid, HeaderField::DirLength) + 1);  // one byte more than the file
  // The true sum is 0x100000010, of which 32 bits keep only 0x10.
  std::string wraps = HeaderBytes(0xFFFFFFF0u, 0x20);  // offset + length wraps in 32 bits
  // The 11-byte case gives its length explicitly, since a plain literal would end at the first
  // zero byte, after 5. It is one byte short of a header. In the last case the directory covers
  // the header itself: 0 + 12 ends at the file's end, so it opens.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;  // null: opens
  } cases[] = {
      {"valid archive", valid, nullptr},
      {"11 bytes", std::string("PACK\x0c\0\0\0\0\0\0", 11), texts::IsntPakFile},
      {"1 byte", "P", texts::IsntPakFile},
      {"header only", HeaderBytes(12, 0), nullptr},
      {"12 bytes without the magic", HeaderBytes(12, 0, "KCAP"), texts::IsntPakFile},
      {"magic wrong", notPack, texts::IsntPakFile},
      {"directory ends at the end of the file", valid, nullptr},
      {"directory one byte past the end", dirPastEnd, texts::CorruptedData},
      {"offset plus length wraps around", wraps, texts::CorruptedData},
      {"directory before the minimum offset", HeaderBytes(0, 12), nullptr},
  };
  // Each case gets a fresh directory, host and listing, so the message and clear counts start at
  // zero.
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("a.pak");
    WriteFileBytes(path, c.bytes);
    TestHost host;
    TestListing listing(host);
    const BOOL result = List(host, listing, path);
    EXPECT_EQ(result, c.message ? FALSE : TRUE) << c.what;
    if (c.message) {
      ASSERT_EQ(host.messages.size(), 1u) << c.what;
      EXPECT_EQ(host.messages[0].text, c.message) << c.what;
      EXPECT_EQ(host.messages[0].caption, texts::PakArchive) << c.what;
      EXPECT_EQ(host.messages[0].style, 1) << c.what;
      // Validation comes before the clear, so after a failed open the host keeps showing what it
      // had.
      EXPECT_EQ(listing.clearCount, 0u) << c.what << ": the listing is not touched";
    } else {
      EXPECT_TRUE(host.messages.empty()) << c.what;
    }
    // An exclusive open fails while another handle to the file exists, which makes a leak visible
    // after failures as well as successes.
    EXPECT_TRUE(OpenableExclusively(path)) << c.what << ": a handle was left open";
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.what << ": the file changed";
  }
}

// The steps build on each other: the first listing creates the file, and the later calls open it
// while it is still empty.
TEST(OpenArchive, ReadOnlyOpenOfAMissingOrEmptyFileIsAnEmptyArchive) {
  TempDir dir;
  const std::string missing = dir.Path("missing.pak");
  TestHost host;
  TestListing listing(host);
  EXPECT_EQ(List(host, listing, missing), TRUE);
  EXPECT_TRUE(host.messages.empty());
  // Checked before the second listing, which uses the same listing object.
  EXPECT_EQ(listing.clearCount, 1u);
  EXPECT_TRUE(listing.records.empty());
  ASSERT_TRUE(FileExists(missing)) << "the open creates the file";
  EXPECT_EQ(ReadFileBytes(missing), "") << "a read-only open writes nothing";
  EXPECT_EQ(List(host, listing, missing), TRUE) << "the empty file lists as an empty archive";

  for (const auto extract : {0, 1}) {
    // Asking for "x", which an empty archive cannot contain, still succeeds, just as unpacking
    // everything does.
    const BOOL r = extract ? Plugin().UnpackOneFile(&host, missing.c_str(), "x", dir.Path().c_str())
                           : Plugin().UnpackWholeArchive(&host, missing.c_str(), "*",
                                                         dir.Path().c_str());
    EXPECT_EQ(r, TRUE);
  }
  // The host is shared by all four calls, so this covers the second listing and both extractions.
  EXPECT_TRUE(host.messages.empty());
}

TEST(OpenArchive, ReadWriteOpenOfAMissingOrEmptyFileMakesANewArchive) {
  for (const bool exists : {false, true}) {
    TempDir dir;
    const std::string path = dir.Path("new.pak");
    if (exists) WriteFileBytes(path, "");
    TestHost host;
    EXPECT_EQ(DeleteNothing(host, path), TRUE);
    EXPECT_TRUE(host.messages.empty());
    // The new archive is a bare 12-byte header whose directory starts at 12 with length 0. A
    // read-only open would have left the file at zero bytes.
    EXPECT_EQ(ReadFileBytes(path), HeaderBytes(12, 0)) << (exists ? "empty file" : "missing file");
  }
}

TEST(OpenArchive, ExclusiveOpenKeepsOtherOpenersOut) {
  TempDir dir;
  const std::string path = dir.Path("held.pak");
  WriteFileBytes(path, HeaderBytes(12, 0));
  // Share mode 0 refuses every further open while this handle lives, so the plug-in's own open
  // must fail. CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
  TestHost host;
  TestListing listing(host);
  EXPECT_EQ(List(host, listing, path), FALSE);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, texts::CannotOpenPak);
  EXPECT_EQ(host.messages[0].caption, texts::PakArchive);
  // Held until here so that the listing above meets the lock.
  CloseHandle(held);
}

TEST(OpenArchive, EveryPlatformFailureHasItsMessage) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const std::string valid = ArchiveBuilder().Add("a", "1234").Build();
  // A new header is written only when an empty file is opened read-write, so the last two cases
  // need that route to reach their function. Both failures give the same message.
  const struct {
    FaultFunction function;
    bool emptyReadWrite;  // open an empty file read-write, so the new header is written
    const char* message;
  } cases[] = {
      {FaultFunction::CreateFileA, false, texts::CannotOpenPak},
      {FaultFunction::GetFileAttributesExA, false, texts::CannotReadAttributes},
      {FaultFunction::CreateFileMappingA, false, texts::CannotCreateMapping},
      {FaultFunction::MapViewOfFile, false, texts::CannotMapView},
      {FaultFunction::WriteFile, true, texts::CannotWriteHeader},
      {FaultFunction::SetEndOfFile, true, texts::CannotWriteHeader},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("a.pak");
    // The file is prepared before the fault is armed, so the failing WriteFile is the plug-in's
    // and not this one.
    WriteFileBytes(path, c.emptyReadWrite ? "" : valid);
    TestHost host;
    TestListing listing(host);
    FaultReset();
    FaultArm(c.function, 1, ERROR_ACCESS_DENIED);
    const BOOL result = c.emptyReadWrite ? DeleteNothing(host, path) : List(host, listing, path);
    // Disarmed before the checks, which open the file again themselves.
    FaultReset();
    EXPECT_EQ(result, FALSE) << c.function;
    ASSERT_EQ(host.messages.size(), 1u) << c.function;
    EXPECT_EQ(host.messages[0].text, c.message) << c.function;
    EXPECT_EQ(host.messages[0].caption, texts::PakArchive) << c.function;
    EXPECT_EQ(host.messages[0].style, 1) << c.function;
    // The later the failing step, the more there is to release: when MapViewOfFile fails, the file
    // and its mapping are already open.
    EXPECT_TRUE(OpenableExclusively(path)) << c.function << ": a handle was left open";
  }
}

}  // namespace
