// Conformance tests of CreateFileMappingA, MapViewOfFile and UnmapViewOfFile, and of
// MoveMemory inside a view.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

// A maximum size of 0 means the size of the file, which is 0 here and leaves nothing to map. A
// caller has to treat an empty file separately or give it a size first.
TEST(FileMapping, AnEmptyFileCannotBeMapped) {
  TempDir dir;
  HANDLE file = Open(dir.Path("empty"), kReadWrite, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // The casts give both list elements the same type, without which the loop could not deduce the
  // list's type.
  for (DWORD protection : {static_cast<DWORD>(PAGE_READONLY), static_cast<DWORD>(PAGE_READWRITE)}) {
    SetLastError(kSentinelError);
    HANDLE mapping = CreateFileMappingA(file, nullptr, protection, 0, 0, nullptr);
    EXPECT_EQ(mapping, nullptr) << "protection " << protection;
    EXPECT_EQ(GetLastError(), kFileInvalid) << "protection " << protection;
    if (mapping != nullptr) CloseHandle(mapping);
  }
  CloseHandle(file);
}

TEST(FileMapping, AViewShowsTheWholeFile) {
  TempDir dir;
  const std::string path = dir.Path("pattern.bin");
  // 200000 bytes fill many pages and end inside one, so the comparison also covers a partly used
  // last page.
  std::string contents(200000, '\0');
  // The term i * 7 alone repeats every 256 bytes and would make all pages alike. Adding i / 251
  // shifts the pattern: byte 0 is 0, but byte 4096 is 16, so a page shown in the wrong place is
  // noticed.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + i / 251);
  WriteFileBytes(path, contents);
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  SetLastError(kSentinelError);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  // Making a new mapping clears the last error; it does not merely leave it as it was.
  EXPECT_EQ(GetLastError(), kNoError);
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr) << GetLastError();
  EXPECT_EQ(std::memcmp(view, contents.data(), contents.size()), 0);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
}

TEST(FileMapping, WritesThroughAReadWriteViewReachTheFile) {
  TempDir dir;
  const std::string path = dir.Path("archive.pak");
  WriteFileBytes(path, "PACK........");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr) << GetLastError();
  // Overwrites the 8 dots at offsets 4 to 11; "PACK" in front of them has to survive.
  std::memcpy(view + 4, "12345678", 8);
  // No flush is called. Unmapping and closing are enough for a later read of the file to see the
  // new bytes.
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
  EXPECT_EQ(ReadFileBytes(path), "PACK12345678");
}

TEST(FileMapping, MoveMemoryInsideAReadWriteViewMovesOverlappingBytesBothWays) {
  // Longer than 128 MiB, so that a move in pieces takes several; both ends
  // of each move lie inside pages, a shift of more than a page apart.
  const std::size_t size = (129u << 20) + 12345;
  // In the first row the source starts at 4110 and ends 5 bytes before the end of the file; in the
  // second the target starts at 4104 and ends 3 bytes before it. The shift of 4097 is far smaller
  // than the length, so source and target overlap: the first move has to copy from the front and
  // the second from the back, or it would overwrite bytes not yet copied.
  const struct {
    const char* comment;
    std::size_t to, from, length;
  } cases[] = {
      {"toward the start, as compaction moves", 13, 13 + 4097, size - 13 - 4097 - 5},
      {"toward the end", 7 + 4097, 7, size - 7 - 4097 - 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("data.bin");
    // Every 8 bytes their own index: a piece moved to the wrong place shows.
    std::string expected(size, '\0');
    // The size is 8 times a whole number plus 1, so the last byte gets no index and stays 0.
    for (std::uint64_t i = 0; i < size / 8; ++i) std::memcpy(&expected[i * 8], &i, 8);
    WriteFileBytes(path, expected);
    // The file already holds the unmoved bytes. Only now does expected become the wanted result,
    // with memmove as the model for the move in the view.
    std::memmove(&expected[c.to], &expected[c.from], c.length);
    HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.comment << ": " << GetLastError();
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr) << c.comment << ": " << GetLastError();
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr) << c.comment << ": " << GetLastError();
    MoveMemory(view + c.to, view + c.from, c.length);
    // Compares the whole view, so that bytes changed in front of or behind the target are found
    // too.
    EXPECT_EQ(std::memcmp(view, expected.data(), size), 0) << c.comment;
    EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
    EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
    EXPECT_TRUE(CloseHandle(file)) << GetLastError();
    // EXPECT_TRUE instead of EXPECT_EQ, which would print both strings of about 129 MiB on a
    // failure.
    EXPECT_TRUE(ReadFileBytes(path) == expected) << c.comment << ": the file differs";
  }
}

// Each step is limited by the one before: the handle's access limits the mapping's protection, and
// the protection limits the view. Every mapping needs read access to the file, which is why a
// write-only handle fails even with PAGE_READWRITE.
TEST(FileMapping, AccessOfHandleMappingAndViewMustAgree) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "0123456789");
  const struct {
    const char* comment;
    DWORD fileAccess;
    DWORD protection;
    DWORD viewAccess;  // 0: no view is asked for
    bool maps;         // the mapping (and the view, if asked for) is made
    DWORD error;
  } cases[] = {
      {"read-only mapping of a reader", kRead, PAGE_READONLY, FILE_MAP_READ, true, 0},
      {"read-write mapping of a read-writer", kReadWrite, PAGE_READWRITE, FILE_MAP_WRITE, true, 0},
      {"read view of a read-write mapping", kReadWrite, PAGE_READWRITE, FILE_MAP_READ, true, 0},
      {"read-write mapping of a reader", kRead, PAGE_READWRITE, 0, false, kAccessDenied},
      {"read-only mapping of a writer", kWrite, PAGE_READONLY, 0, false, kAccessDenied},
      {"read-write mapping of a writer", kWrite, PAGE_READWRITE, 0, false, kAccessDenied},
      {"write view of a read-only mapping", kReadWrite, PAGE_READONLY, FILE_MAP_WRITE, false,
       kAccessDenied},
  };
  for (const auto& c : cases) {
    HANDLE file = Open(path, c.fileAccess, kShareNone, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.comment << ": " << GetLastError();
    SetLastError(kSentinelError);
    HANDLE mapping = CreateFileMappingA(file, nullptr, c.protection, 0, 0, nullptr);
    void* view = nullptr;
    if (mapping != nullptr && c.viewAccess != 0) {
      // A successful CreateFileMappingA has replaced the sentinel, so it is set again; the error
      // read below then belongs to the last call made.
      SetLastError(kSentinelError);
      view = MapViewOfFile(mapping, c.viewAccess, 0, 0, 0);
    }
    const DWORD error = GetLastError();
    const bool made = mapping != nullptr && (c.viewAccess == 0 || view != nullptr);
    EXPECT_EQ(made, c.maps) << c.comment << ": last error " << error;
    if (!c.maps) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    // The next row opens the same path, so neither this exclusive handle nor a read-write mapping
    // may be left over.
    CloseHandle(file);
  }
}

// Each handle is closed as soon as the next object exists: the file before the view is made, the
// mapping before the view is read.
TEST(FileMapping, AViewOutlivesTheFileAndMappingHandles) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  // Closing the file first does not break the mapping.
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr) << GetLastError();
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  EXPECT_EQ(std::string(view, 10), "0123456789");
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
}

TEST(FileMapping, AfterTheFileHandleIsClosedOnlyAReadWriteMappingTakesPartInSharing) {
  const struct {
    const char* comment;
    DWORD fileAccess;
    DWORD protection;
    DWORD secondShare;
    bool secondOpens;
  } cases[] = {
      // The handle's own sharing ends with it...
      {"read-only mapping, then an exclusive open", kRead, PAGE_READONLY, kShareNone, true},
      // ...but a read-write mapping goes on as a reader and writer that shares everything.
      {"read-write mapping, then an exclusive open", kReadWrite, PAGE_READWRITE, kShareNone, false},
      {"read-write mapping, then a sharing open", kReadWrite, PAGE_READWRITE, kShareAll, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("data.bin");
    WriteFileBytes(path, "0123456789");
    HANDLE file = Open(path, c.fileAccess, kShareNone, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.comment << ": " << GetLastError();
    // The mapping is made while the exclusive handle is open. Closing that handle next leaves the
    // mapping as the only thing that can still refuse an open.
    HANDLE mapping = CreateFileMappingA(file, nullptr, c.protection, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr) << c.comment << ": " << GetLastError();
    EXPECT_TRUE(CloseHandle(file)) << c.comment << ": " << GetLastError();
    SetLastError(kSentinelError);
    HANDLE again = Open(path, kReadWrite, c.secondShare, OPEN_EXISTING);
    const DWORD error = GetLastError();
    EXPECT_EQ(again != INVALID_HANDLE_VALUE, c.secondOpens) << c.comment << ": last error " << error;
    if (!c.secondOpens) {
      EXPECT_EQ(error, kSharingViolation) << c.comment;
    }
    if (again != INVALID_HANDLE_VALUE) {
      // The mapping still holds the file's size, whichever handle tries to cut it.
      SetFilePointer(again, 4, nullptr, FILE_BEGIN);
      SetLastError(kSentinelError);
      EXPECT_FALSE(SetEndOfFile(again)) << c.comment;
      EXPECT_EQ(GetLastError(), kUserMappedFile) << c.comment;
    }
    EXPECT_TRUE(CloseHandle(mapping)) << c.comment << ": " << GetLastError();
    // Both ways lead to an open handle with its pointer at 4. An open that succeeded was moved
    // there above; a refused one is repeated here, now even without sharing.
    if (again == INVALID_HANDLE_VALUE) {
      // With the mapping gone, so is its part in sharing.
      again = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
      ASSERT_NE(again, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
      SetFilePointer(again, 4, nullptr, FILE_BEGIN);
    }
    // The same cut failed while the mapping was open. Its handle was the last hold on the size, as
    // no view was made.
    EXPECT_TRUE(SetEndOfFile(again)) << c.comment << ": " << GetLastError();
    CloseHandle(again);
    EXPECT_EQ(SizeOf(path), 4) << c.comment;
  }
}

TEST(FileMapping, BadHandlesAndAddressesAreRefused) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();

  SetLastError(kSentinelError);
  EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidParameter) << "a null file handle";
  // The two functions report a null handle differently: kInvalidParameter from CreateFileMappingA,
  // kInvalidHandle from MapViewOfFile.
  SetLastError(kSentinelError);
  EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidHandle) << "a null mapping handle";
  SetLastError(kSentinelError);
  // This handle is open and valid, but of the wrong kind, and gets the same error as a null one.
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidHandle) << "a file handle for a mapping";

  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();
  // Its address is valid memory of this process, so the refusal below can only mean that no view
  // lies there.
  int local = 0;
  SetLastError(kSentinelError);
  EXPECT_FALSE(UnmapViewOfFile(&local)) << "an address that is no view";
  EXPECT_EQ(GetLastError(), kInvalidAddress);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  SetLastError(kSentinelError);
  // No view may be mapped between the two calls, since it could be placed at the same address and
  // the second call would unmap it.
  EXPECT_FALSE(UnmapViewOfFile(view)) << "a view unmapped before";
  EXPECT_EQ(GetLastError(), kInvalidAddress);
  CloseHandle(mapping);
  CloseHandle(file);
}

}  // namespace
}  // namespace platform_test
