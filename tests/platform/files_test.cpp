// Conformance tests of CreateFileA, ReadFile, WriteFile, CloseHandle, SetFilePointer and
// SetEndOfFile: dispositions, sharing, transfers, the file pointer and the file's end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

// ---------------------------------------------------------------------------------------
// CreateFileA

TEST(CreateFileA, DispositionsCreateOpenAndReportAnExistingFile) {
  // Each row gives the starting state, the call and its outcome. A last error is expected even in
  // rows that open, because CREATE_ALWAYS and OPEN_ALWAYS tell an old file from a new one only
  // through it: the handle looks the same in both cases.
  const struct {
    const char* comment;
    DWORD disposition;
    DWORD access;
    bool exists;        // a file of 5 bytes is there before the call
    bool opens;
    DWORD error;        // the last error after the call
    long long sizeAfter;  // -1: no file
  } cases[] = {
      // CREATE_NEW makes a new empty file...
      {"create new, missing", CREATE_NEW, kReadWrite, false, true, kNoError, 0},
      // ...and never touches an existing one.
      {"create new, exists", CREATE_NEW, kReadWrite, true, false, kFileExists, 5},
      {"create always, missing", CREATE_ALWAYS, kReadWrite, false, true, kNoError, 0},
      // CREATE_ALWAYS empties an existing file and says that it existed.
      {"create always, exists", CREATE_ALWAYS, kReadWrite, true, true, kAlreadyExists, 0},
      // ...also through a handle that may only read.
      {"create always, exists, read only", CREATE_ALWAYS, kRead, true, true, kAlreadyExists, 0},
      // OPEN_EXISTING creates nothing.
      {"open existing, missing", OPEN_EXISTING, kReadWrite, false, false, kFileNotFound, -1},
      {"open existing, exists", OPEN_EXISTING, kReadWrite, true, true, kNoError, 5},
      // OPEN_ALWAYS creates an empty file when missing (OpenArchive relies on it)...
      {"open always, missing", OPEN_ALWAYS, kRead, false, true, kNoError, 0},
      // ...and keeps an existing one, saying that it existed.
      {"open always, exists", OPEN_ALWAYS, kReadWrite, true, true, kAlreadyExists, 5},
  };
  for (const auto& c : cases) {
    // A new directory for each row, so that a file made by one row cannot pass for the existing
    // file of the next.
    TempDir dir;
    const std::string path = dir.Path("file.bin");
    if (c.exists) WriteFileBytes(path, "12345");
    // With the sentinel in place, a row that expects kNoError proves that the successful open
    // wrote that value itself. An open that left the last error alone would fail the row.
    SetLastError(kSentinelError);
    HANDLE file = Open(path, c.access, kShareNone, c.disposition);
    // Taken at once, because CloseHandle or the building of a message could overwrite the last
    // error before it is compared.
    const DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.comment << ": last error " << error;
    EXPECT_EQ(error, c.error) << c.comment;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // The size shows what the call did to the contents: the refused CREATE_NEW leaves the 5 bytes,
    // CREATE_ALWAYS turns 5 into 0, and OPEN_ALWAYS keeps 5. The value -1 is expected only where
    // OPEN_EXISTING found nothing and must not have made a file.
    EXPECT_EQ(SizeOf(path), c.sizeAfter) << c.comment;
  }
}

// Which part of the path is missing decides the error. A missing last part gives kFileNotFound, as
// in the table above, while a missing parent gives kPathNotFound, even for dispositions that would
// otherwise create the file.
TEST(CreateFileA, MissingParentDirectoryIsPathNotFound) {
  TempDir dir;
  // A plain file, which the last row uses as if it were a directory.
  WriteFileBytes(dir.Path("file"), "x");
  const struct {
    const char* comment;
    const char* name;
    DWORD disposition;
  } cases[] = {
      {"open existing below a missing directory", "missing\\x", OPEN_EXISTING},
      {"open always below a missing directory", "missing\\x", OPEN_ALWAYS},
      {"create new below a missing directory", "missing\\x", CREATE_NEW},
      // A file where a directory should be is a missing path as well.
      {"open existing below a file", "file\\x", OPEN_EXISTING},
  };
  // The rows can share one directory because every call has to fail. A row that did create
  // something would change the starting state of the rows after it.
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    HANDLE file = Open(dir.Path(c.name), kReadWrite, kShareNone, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, kPathNotFound) << c.comment;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

// The name exists, so OPEN_ALWAYS and CREATE_ALWAYS treat it as an existing object and are denied.
// Only CREATE_NEW, which fails on the name alone, reports another error.
TEST(CreateFileA, DirectoryIsNotOpenedAsFile) {
  TempDir dir;
  const struct {
    const char* comment;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"read an existing directory", kRead, OPEN_EXISTING, kAccessDenied},
      {"write an existing directory", kWrite, OPEN_EXISTING, kAccessDenied},
      {"open always on a directory", kRead, OPEN_ALWAYS, kAccessDenied},
      {"create always on a directory", kWrite, CREATE_ALWAYS, kAccessDenied},
      // CREATE_NEW finds the name taken before anything else.
      {"create new on a directory", kWrite, CREATE_NEW, kFileExists},
  };
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    // Path() without a name stands for the directory itself.
    HANDLE file = Open(dir.Path(), c.access, kShareNone, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, c.error) << c.comment;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

// Two checks have to pass: the first handle's share mode must admit the second access, and the
// second share mode must admit the first access. After a kReadWrite handle that shares reading, a
// reader sharing only reading passes the first check but fails the second, since it does not admit
// the writing already granted. With kShareAll the same reader passes both.
TEST(CreateFileA, ShareModesDecideWhetherASecondOpenSucceeds) {
  const struct {
    const char* comment;
    // The first pair belongs to the handle held during the test, the second pair to the open that
    // is judged.
    DWORD firstAccess, firstShare;
    DWORD secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      // Share mode 0 keeps every other opener out: the archive is opened so.
      {"exclusive reader, then a sharing reader", kRead, kShareNone, kRead, kShareAll, false},
      {"exclusive writer, then a sharing reader", kReadWrite, kShareNone, kRead, kShareAll, false},
      // The second opener's share mode must admit the first one's access too.
      {"sharing reader, then an exclusive reader", kRead, kShareAll, kRead, kShareNone, false},
      {"two readers sharing reading", kRead, kShareRead, kRead, kShareRead, true},
      {"a writer sharing reading, then a reader sharing reading", kReadWrite, kShareRead, kRead,
       kShareRead, false},
      {"a writer sharing reading, then a reader sharing all", kReadWrite, kShareRead, kRead,
       kShareAll, true},
      {"a writer sharing reading, then a writer", kReadWrite, kShareRead, kWrite, kShareAll, false},
      {"two read-writers sharing all", kReadWrite, kShareAll, kReadWrite, kShareAll, true},
      // An open without read or write access takes no part in sharing.
      {"no access and no sharing, then a reader", 0, kShareNone, kRead, kShareAll, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("shared.bin");
    WriteFileBytes(path, "12345");
    HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
    // A failure here has to end the test: with no first handle there is nothing to share with, and
    // the second open would prove nothing.
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
    SetLastError(kSentinelError);
    // OPEN_EXISTING matters for the error check below. OPEN_ALWAYS would report kAlreadyExists on
    // success, where this table expects kNoError.
    HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
    const DWORD error = GetLastError();
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << c.comment << ": last error " << error;
    EXPECT_EQ(error, c.secondOpens ? kNoError : kSharingViolation) << c.comment;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    // The first handle has to stay open until the second open has been judged, because its access
    // and share mode end with it.
    CloseHandle(first);
  }
}

// The order of the checks inside the open is what counts here. Sharing is checked before
// CREATE_ALWAYS may empty the file, but CREATE_NEW looks at the name first and so reports
// kFileExists rather than a sharing violation.
TEST(CreateFileA, RefusedOpenOfAnExclusiveFileChangesNothing) {
  const struct {
    const char* comment;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"open existing", OPEN_EXISTING, kSharingViolation},
      {"open always", OPEN_ALWAYS, kSharingViolation},
      // The file is not emptied.
      {"create always", CREATE_ALWAYS, kSharingViolation},
      // The name is taken, whatever holds it.
      {"create new", CREATE_NEW, kFileExists},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Path("held.bin");
    WriteFileBytes(path, "12345");
    HANDLE holder = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    SetLastError(kSentinelError);
    // This opener shares everything, so a sharing violation can only come from the holder's share
    // mode of 0.
    HANDLE second = Open(path, kReadWrite, kShareAll, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(second, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, c.error) << c.comment;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    // Measured while the holder is still open. A CREATE_ALWAYS that emptied the file first and
    // checked sharing afterwards would show 0 here.
    EXPECT_EQ(SizeOf(path), 5) << c.comment;
    CloseHandle(holder);
    // Once the holder is gone, the same open succeeds.
    HANDLE later = Open(path, kReadWrite, kShareAll, OPEN_EXISTING);
    // The later open asks for the same access and share mode as the refused one, so the holder
    // alone explains the difference.
    EXPECT_NE(later, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
    if (later != INVALID_HANDLE_VALUE) CloseHandle(later);
  }
}

// ---------------------------------------------------------------------------------------
// ReadFile, WriteFile, CloseHandle

TEST(ReadFileWriteFile, CountTheBytesAndStopAtTheEndOfTheFile) {
  // One handle carries the whole test, and each step starts at the position where the step before
  // it stopped.
  TempDir dir;
  HANDLE file = Open(dir.Path("data.bin"), kReadWrite, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // The count starts with a sentinel, and is given it again before each later call that expects 0,
  // so that the expected number must have been written by the call.
  DWORD written = kSentinelCount;
  EXPECT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr)) << GetLastError();
  EXPECT_EQ(written, 11u);
  // The write left the pointer at 11. Without this move the next read would start at the end of
  // the file and count 0 bytes.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u) << GetLastError();

  // Larger than the 11 bytes in the file, so that a full-size read has to ask for more than there
  // is.
  char buffer[32];
  DWORD read = kSentinelCount;
  // A read beyond the end stops there and still succeeds...
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr)) << GetLastError();
  EXPECT_EQ(read, 11u);
  // The length is given because the read adds no terminating zero and the bytes behind the first
  // 11 were never set.
  EXPECT_EQ(std::string(buffer, 11), "hello world");
  // ...and at the end it reads nothing.
  read = kSentinelCount;
  // The pointer is now at 11. The end of the file is therefore no error: a caller that reads in a
  // loop has to stop on a count of 0, not on a FALSE result.
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr)) << GetLastError();
  EXPECT_EQ(read, 0u);
  // Writing nothing is a success.
  written = kSentinelCount;
  EXPECT_TRUE(WriteFile(file, "", 0, &written, nullptr)) << GetLastError();
  EXPECT_EQ(written, 0u);
  CloseHandle(file);
  // Read back after the handle is closed: the write of 0 bytes has neither cut nor lengthened the
  // file.
  EXPECT_EQ(ReadFileBytes(dir.Path("data.bin")), "hello world");
}

// Both handles are open on the same file at once. Each has to share everything, since the reader
// must admit the writer's access and the writer the reader's; otherwise the second open would be
// refused.
TEST(ReadFileWriteFile, FailWithoutTheRightAccessOrHandle) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "abc");
  HANDLE reader = Open(path, kRead, kShareAll, OPEN_EXISTING);
  HANDLE writer = Open(path, kWrite, kShareAll, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  char buffer[8];
  // Filled after the opens, because the rows hold the handles themselves and not a way to make
  // them.
  const struct {
    const char* comment;
    // Picks the function to call: WriteFile if true, ReadFile if false.
    bool write;
    HANDLE handle;
    DWORD error;
  } cases[] = {
      {"read through a write-only handle", false, writer, kAccessDenied},
      {"write through a read-only handle", true, reader, kAccessDenied},
      {"read through INVALID_HANDLE_VALUE", false, INVALID_HANDLE_VALUE, kInvalidHandle},
      {"write through a null handle", true, nullptr, kInvalidHandle},
  };
  for (const auto& c : cases) {
    // A value other than 0, so that the check of the count shows that the failing call cleared it.
    DWORD count = kSentinelCount;
    SetLastError(kSentinelError);
    BOOL ok = c.write ? WriteFile(c.handle, "xy", 2, &count, nullptr)
                      : ReadFile(c.handle, buffer, sizeof buffer, &count, nullptr);
    const DWORD error = GetLastError();
    EXPECT_FALSE(ok) << c.comment;
    EXPECT_EQ(error, c.error) << c.comment;
    // The count is set to 0 on failure.
    EXPECT_EQ(count, 0u) << c.comment;
  }
  CloseHandle(reader);
  CloseHandle(writer);
  // Both handles start at position 0, so a write of "xy" that got through would have left "xyc".
  EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST(CloseHandle, RefusesWhatIsNoOpenHandle) {
  TempDir dir;
  HANDLE file = Open(dir.Path("f"), kRead, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
  SetLastError(kSentinelError);
  // The variable still holds the old value. No call that makes a handle may come between the two
  // closes, because the system can give the same value out again, and the second close would then
  // succeed on somebody else's handle.
  EXPECT_FALSE(CloseHandle(file)) << "closed twice";
  EXPECT_EQ(GetLastError(), kInvalidHandle);
  SetLastError(kSentinelError);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), kInvalidHandle);
  // INVALID_HANDLE_VALUE is the process's own pseudo-handle: closing it does nothing.
  SetLastError(kSentinelError);
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
  // A successful close does not clear the last error, so the sentinel has to survive. This is
  // unlike a successful CreateFileA, which sets kNoError when it opens an existing file with
  // OPEN_EXISTING.
  EXPECT_EQ(GetLastError(), kSentinelError);
}

// ---------------------------------------------------------------------------------------
// SetFilePointer, SetEndOfFile

TEST(SetFilePointer, DistanceWithoutHighPartIsSigned32Bit) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  const struct {
    const char* comment;
    // LONG is a signed 32-bit type, so 0x80000000 arrives as -2147483648. Counted from FILE_BEGIN,
    // that lies before the start of the file.
    LONG distance;
    DWORD method;
    DWORD result;  // INVALID_SET_FILE_POINTER for a failure
    DWORD error;   // for a failure
  } cases[] = {
      // Every row starts at position 4 of the 10-byte file.
      {"to the start", 0, FILE_BEGIN, 0, 0},
      {"to 7 from the start", 7, FILE_BEGIN, 7, 0},
      {"2 forward", 2, FILE_CURRENT, 6, 0},
      {"4 back, to the start", -4, FILE_CURRENT, 0, 0},
      {"2 before the end", -2, FILE_END, 8, 0},
      {"beyond the end", 5, FILE_END, 15, 0},
      {"the largest positive distance", 0x7FFFFFFF, FILE_BEGIN, 0x7FFFFFFFu, 0},
      {"before the start", -1, FILE_BEGIN, INVALID_SET_FILE_POINTER, kNegativeSeek},
      {"5 back from 4", -5, FILE_CURRENT, INVALID_SET_FILE_POINTER, kNegativeSeek},
      {"11 before the end", -11, FILE_END, INVALID_SET_FILE_POINTER, kNegativeSeek},
      // 2 GiB is negative without a high part: a resize to 2 GiB or more fails.
      {"2 GiB without a high part", static_cast<LONG>(0x80000000u), FILE_BEGIN,
       INVALID_SET_FILE_POINTER, kNegativeSeek},
      {"an unknown method", 1, 7, INVALID_SET_FILE_POINTER, kInvalidParameter},
  };
  for (const auto& c : cases) {
    // The rows share the handle, and each successful one leaves the pointer elsewhere. The rows
    // with FILE_CURRENT count from 4, so the test stops if the pointer cannot be put there.
    ASSERT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u) << GetLastError();
    SetLastError(kSentinelError);
    // The result is the base plus the distance: 4 + 2 = 6 from the pointer, 10 - 2 = 8 from the
    // end, 10 + 5 = 15 beyond it. Moving beyond the end does not lengthen the file, so FILE_END
    // still means 10 in the later rows, and 10 - 11 = -1 is refused.
    const DWORD result = SetFilePointer(file, c.distance, nullptr, c.method);
    const DWORD error = GetLastError();
    EXPECT_EQ(result, c.result) << c.comment << ": last error " << error;
    // The expected error counts only for a failure; the 0 in the other rows is a filler and is not
    // compared.
    if (c.result == INVALID_SET_FILE_POINTER) {
      EXPECT_EQ(error, c.error) << c.comment;
      EXPECT_EQ(Position(file), 4u) << c.comment << ": a failed move moves nothing";
    }
  }
  CloseHandle(file);
}

// The two halves form one distance: high times 4 GiB plus low taken as unsigned. Low -1 with high
// 0 is thus 4 GiB - 1, not -1. Low 0 with high 1 is 4 GiB, which comes back as a result of 0 and a
// high part of 1.
TEST(SetFilePointer, HighPartMakesA64BitDistance) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  const struct {
    const char* comment;
    LONG low, high;
    DWORD result;
    LONG highAfter;
    DWORD error;  // kSentinelError: the last error is not looked at
  } cases[] = {
      {"2 GiB with a high part of 0", static_cast<LONG>(0x80000000u), 0, 0x80000000u, 0,
       kSentinelError},
      {"4 GiB", 0, 1, 0, 1, kSentinelError},
      // A position whose low part is 0xFFFFFFFF clears the last error, to tell it from a failure.
      {"4 GiB - 1", -1, 0, 0xFFFFFFFFu, 0, kNoError},
      // -1 as 64 bits: a failure that leaves the high part alone.
      {"-1", -1, -1, INVALID_SET_FILE_POINTER, -1, kNegativeSeek},
  };
  for (const auto& c : cases) {
    // The high part is both input and output, so the call gets a copy: the table is const, and
    // highAfter is compared with what the call left there.
    LONG high = c.high;
    SetLastError(kSentinelError);
    // Every distance counts from the start, so no row depends on where the one before left the
    // pointer.
    const DWORD result = SetFilePointer(file, c.low, &high, FILE_BEGIN);
    const DWORD error = GetLastError();
    // The last two rows both return 0xFFFFFFFF, one as a position and one as a failure. A caller
    // who passes a high part can tell them apart only by the last error: kNoError for the first,
    // kNegativeSeek for the second.
    EXPECT_EQ(result, c.result) << c.comment << ": last error " << error;
    EXPECT_EQ(high, c.highAfter) << c.comment;
    if (c.error != kSentinelError) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
  }
  CloseHandle(file);
}

TEST(SetEndOfFile, CutsOrGrowsTheFileAtThePointer) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // SetEndOfFile takes no size: the file ends wherever the pointer stands, so the pointer has to
  // be moved before each call.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 4);
  // Growing from 4 to 100 runs over the places where "456789" stood. The final comparison
  // therefore also shows that the bytes cut off do not come back.
  SetFilePointer(file, 100, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 100);
  CloseHandle(file);
  // The grown part reads as zeros.
  EXPECT_EQ(ReadFileBytes(path), std::string("0123") + std::string(96, '\0'));
}

TEST(SetEndOfFile, NeedsWriteAccess) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // Moving the pointer needs no write access, so this works on the reader as well. At 4 instead of
  // 10, a cut that got through would show in the final size.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file));
  const DWORD error = GetLastError();
  // Windows says ERROR_ACCESS_DENIED; Wine 8 says ERROR_INVALID_PARAMETER.
  EXPECT_TRUE(error == kAccessDenied || error == kInvalidParameter) << "last error " << error;
  CloseHandle(file);
  EXPECT_EQ(SizeOf(path), 10);
}

// A view and a mapping handle each hold the size of the file. The test gives them up one at a
// time, and a cut succeeds only when both are gone.
TEST(SetEndOfFile, ShrinkingIsRefusedWhileAMappingOfTheFileExists) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // A maximum size of 0 takes the file's current size, so the mapping covers 10 bytes.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();

  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file)) << "with a view";
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  // Unmapping the view is not enough: the mapping handle still holds the size.
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  SetLastError(kSentinelError);
  // A failed SetEndOfFile leaves the pointer at 4, so the second attempt asks for the same cut
  // without another move.
  EXPECT_FALSE(SetEndOfFile(file)) << "with the mapping handle open";
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  EXPECT_EQ(SizeOf(path), 10);
  // Growing is allowed.
  SetFilePointer(file, 20, nullptr, FILE_BEGIN);
  // From 10 to 20 bytes: the mapped 10 bytes stay in the file, so the mapping does not stand in
  // the way.
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 20);
  // After the mapping is closed the file may be cut (CloseArchive resizes in this order).
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  // The pointer is still at 20 from the growing; without this move the call would set the size the
  // file already has.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 4);
  CloseHandle(file);
}

// The reverse order of the test above: the handle goes first and the view stays. The view keeps
// the mapping object alive by itself, so closing the handle does not release the file's size.
TEST(SetEndOfFile, AViewKeepsItsMappingAliveAfterTheHandleIsClosed) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // A read-only mapping is enough to block the cut; the hold on the size does not depend on being
  // able to write.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file));
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  // The view was the last hold on the mapping. The pointer is still at 4, so the cut refused a
  // moment ago now goes through.
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  CloseHandle(file);
  EXPECT_EQ(SizeOf(path), 4);
}

}  // namespace
}  // namespace platform_test
