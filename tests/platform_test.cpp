// Conformance tests of the Win32 subset the plug-in calls: run natively against our POSIX
// layer and under Wine against the real Win32, so that a difference shows as a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/fault.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

namespace {

namespace fs = std::filesystem;

// Exercises the file, mapping, heap, text and string table functions that the plug-in calls. The
// usual test walks a table of rows: it prepares files in a temporary directory, puts a sentinel
// into the last error, makes the call, saves the last error and then checks result, error and
// effect on the disk. Small helpers bring paths, sizes and times of both platforms into one form.
// The tests at the end arm the fault switch, which makes a chosen call fail once, and check that
// the failure carries the armed error and changes nothing.
const DWORD kSentinelError = 0xDEADBEEF;
// Put into byte counts before a call, so that a count of 0 afterwards must have been written by
// the call. Its four bytes are all 0xCC, so it also equals a DWORD field of a structure that
// memset filled with 0xCC.
const DWORD kSentinelCount = 0xCCCCCCCC;

// A row that expects this value demands that the call cleared the last error. One that expects
// kSentinelError demands that the call left it alone.
const DWORD kNoError = ERROR_SUCCESS;
const DWORD kFileNotFound = ERROR_FILE_NOT_FOUND;
const DWORD kPathNotFound = ERROR_PATH_NOT_FOUND;
const DWORD kAccessDenied = ERROR_ACCESS_DENIED;
const DWORD kInvalidHandle = ERROR_INVALID_HANDLE;
const DWORD kInvalidParameter = ERROR_INVALID_PARAMETER;
const DWORD kSharingViolation = ERROR_SHARING_VIOLATION;
const DWORD kFileExists = ERROR_FILE_EXISTS;
const DWORD kNegativeSeek = ERROR_NEGATIVE_SEEK;
const DWORD kDirNotEmpty = ERROR_DIR_NOT_EMPTY;
const DWORD kAlreadyExists = ERROR_ALREADY_EXISTS;
const DWORD kDirectory = ERROR_DIRECTORY;
const DWORD kInvalidAddress = ERROR_INVALID_ADDRESS;
const DWORD kFileInvalid = ERROR_FILE_INVALID;
const DWORD kUserMappedFile = ERROR_USER_MAPPED_FILE;
const DWORD kNameNotFound = ERROR_RESOURCE_NAME_NOT_FOUND;

const DWORD kRead = GENERIC_READ;
const DWORD kWrite = GENERIC_WRITE;
const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
const DWORD kShareNone = 0;
const DWORD kShareRead = FILE_SHARE_READ;
// FILE_SHARE_DELETE is not included, so a file held with this mode still cannot be deleted, as the
// DeleteFileA test expects.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens with no security attributes, flags or template, so a test varies only the four arguments
// shown. A failure gives INVALID_HANDLE_VALUE and not null, and the caller has to close the
// handle.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, 0, nullptr);
}

// Paths compared with '/' separators: Win32 gives '\', our layer '/'.
std::string Slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Changes only the ASCII letters, whatever the locale is. It serves to compare temporary file
// names, whose letter case differs between the platforms.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The size of a file by path, or -1 when it cannot be read (missing).
long long SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Asks by path and opens no handle of its own, so it also works while a test holds the file
  // without sharing.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // A high half of 1 and a low half of 5 give 4294967301.
  return static_cast<long long>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

// A move by 0 from the current place returns the position and leaves it as it was. Being a
// SetFilePointer call itself, it also counts as one for the fault switch.
DWORD Position(HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

std::string FullPath(const std::string& name) {
  char buffer[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
  // On success the call returns the length without the terminator, and for a short buffer the size
  // it needs, which is then above MAX_PATH. A length below MAX_PATH therefore means that the whole
  // text is there. A failure and a path that is too long both give an empty string.
  return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// ---------------------------------------------------------------------------------------
// CreateFileA

TEST(CreateFileA, DispositionsCreateOpenAndReportAnExistingFile) {
  // The size tells the outcomes apart: 5 means that the old contents were kept, 0 a new or emptied
  // file, and -1 that there is none.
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
    // Each row gets its own directory, since a file left by one disposition would change what the
    // next one meets.
    TempDir dir;
    const std::string path = dir.Path("file.bin");
    if (c.exists) WriteFileBytes(path, "12345");
    SetLastError(kSentinelError);
    HANDLE file = Open(path, c.access, kShareNone, c.disposition);
    // Saved at once, because the checks, CloseHandle and SizeOf below may change the last error.
    const DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.comment << ": last error " << error;
    // Checked for successes as well: no row expects the sentinel, so each disposition has to set
    // the last error, to 0 or to ERROR_ALREADY_EXISTS when it succeeds.
    EXPECT_EQ(error, c.error) << c.comment;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(SizeOf(path), c.sizeAfter) << c.comment;
  }
}

// A missing parent must be told from a missing file: "missing\x" gives ERROR_PATH_NOT_FOUND,
// whereas a missing name in an existing directory gives ERROR_FILE_NOT_FOUND. The two dispositions
// that may create a file do not create its directory.
TEST(CreateFileA, MissingParentDirectoryIsPathNotFound) {
  TempDir dir;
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
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    HANDLE file = Open(dir.Path(c.name), kReadWrite, kShareNone, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, kPathNotFound) << c.comment;
    // Reached with a handle only when the row has failed its check. Closing it keeps it from
    // standing in the way of the rows that follow.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

// Win32 opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, and Open passes no flags, so each
// row must be refused. POSIX can open a directory for reading, so the layer has to look at the
// kind of file.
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
    HANDLE file = Open(dir.Path(), c.access, kShareNone, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, c.error) << c.comment;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

// Sharing is judged in both directions: the first handle's share mode must admit the new access,
// and the new share mode must admit the access already held. With a read-writer that shares
// reading, a reader that shares only reading fails on the second rule, since it does not admit the
// writing. A reader that shares all passes both.
TEST(CreateFileA, ShareModesDecideWhetherASecondOpenSucceeds) {
  const struct {
    const char* comment;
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
    // Stops the test, because without the first handle the second open would say nothing about
    // sharing.
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
    SetLastError(kSentinelError);
    HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
    const DWORD error = GetLastError();
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << c.comment << ": last error " << error;
    // OPEN_EXISTING clears the last error when it succeeds, so the rows that open expect 0 and not
    // the sentinel.
    EXPECT_EQ(error, c.secondOpens ? kNoError : kSharingViolation) << c.comment;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    CloseHandle(first);
  }
}

// The order of checks inside the call matters here: sharing has to be refused before CREATE_ALWAYS
// cuts the file, or its 5 bytes would be lost although the open fails.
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
    // The second open shares everything and so admits the holder's access. The refusal can only
    // come from the holder's share mode of 0 or, for CREATE_NEW, from the name.
    HANDLE second = Open(path, kReadWrite, kShareAll, c.disposition);
    const DWORD error = GetLastError();
    EXPECT_EQ(second, INVALID_HANDLE_VALUE) << c.comment;
    EXPECT_EQ(error, c.error) << c.comment;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    // Measured while the holder is still open, which works because attributes are read without
    // taking part in sharing.
    EXPECT_EQ(SizeOf(path), 5) << c.comment;
    CloseHandle(holder);
    // Once the holder is gone, the same open succeeds.
    HANDLE later = Open(path, kReadWrite, kShareAll, OPEN_EXISTING);
    EXPECT_NE(later, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
    if (later != INVALID_HANDLE_VALUE) CloseHandle(later);
  }
}

// ---------------------------------------------------------------------------------------
// ReadFile, WriteFile, CloseHandle

TEST(ReadFileWriteFile, CountTheBytesAndStopAtTheEndOfTheFile) {
  // One file goes through writing, reading to the end, reading at the end and writing nothing. The
  // steps build on each other, since each starts where the pointer was left.
  TempDir dir;
  HANDLE file = Open(dir.Path("data.bin"), kReadWrite, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = kSentinelCount;
  EXPECT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr)) << GetLastError();
  EXPECT_EQ(written, 11u);
  // Reading and writing use the same pointer, which stands at 11 after the write. Without this
  // move the read below would find the end of the file at once.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u) << GetLastError();

  char buffer[32];
  DWORD read = kSentinelCount;
  // A read beyond the end stops there and still succeeds...
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr)) << GetLastError();
  // 32 bytes were asked for and 11 were there, so the count and not the size of the request tells
  // how much of the buffer is valid.
  EXPECT_EQ(read, 11u);
  EXPECT_EQ(std::string(buffer, 11), "hello world");
  // ...and at the end it reads nothing.
  read = kSentinelCount;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr)) << GetLastError();
  // The end of the file shows as a success with a count of 0 and not as an error, so a loop that
  // reads a file has to test the count.
  EXPECT_EQ(read, 0u);
  // Writing nothing is a success.
  written = kSentinelCount;
  EXPECT_TRUE(WriteFile(file, "", 0, &written, nullptr)) << GetLastError();
  EXPECT_EQ(written, 0u);
  CloseHandle(file);
  // The handle shares nothing, so the contents are read back only after it is closed.
  EXPECT_EQ(ReadFileBytes(dir.Path("data.bin")), "hello world");
}

TEST(ReadFileWriteFile, FailWithoutTheRightAccessOrHandle) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "abc");
  // Both handles share reading and writing, so they can be open together, and each lacks exactly
  // one kind of access.
  HANDLE reader = Open(path, kRead, kShareAll, OPEN_EXISTING);
  HANDLE writer = Open(path, kWrite, kShareAll, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  char buffer[8];
  const struct {
    const char* comment;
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
    DWORD count = kSentinelCount;
    SetLastError(kSentinelError);
    // Handles that are no open file at all give ERROR_INVALID_HANDLE, while a real handle opened
    // for the other direction gives ERROR_ACCESS_DENIED.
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
  // The refused write left the three bytes as they were.
  EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST(CloseHandle, RefusesWhatIsNoOpenHandle) {
  TempDir dir;
  HANDLE file = Open(dir.Path("f"), kRead, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
  SetLastError(kSentinelError);
  // Nothing is opened between the two calls, because a new handle might get the same value and
  // would then be closed in place of the old one.
  EXPECT_FALSE(CloseHandle(file)) << "closed twice";
  EXPECT_EQ(GetLastError(), kInvalidHandle);
  SetLastError(kSentinelError);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), kInvalidHandle);
  // INVALID_HANDLE_VALUE is the process's own pseudo-handle: closing it does nothing.
  SetLastError(kSentinelError);
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
  // A success that does nothing must also leave the last error alone, so the sentinel is still
  // there.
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
  // A move past the end is legal and does not change the file: 5 beyond the end of 10 bytes gives
  // 15. Only a target below 0 is refused, so -2 from the end gives 8 while -11 would give -1 and
  // fails.
  const struct {
    const char* comment;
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
    // Repeated for each row, because the row before may have moved the pointer, in one case as far
    // as 0x7FFFFFFF.
    ASSERT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u) << GetLastError();
    SetLastError(kSentinelError);
    const DWORD result = SetFilePointer(file, c.distance, nullptr, c.method);
    const DWORD error = GetLastError();
    EXPECT_EQ(result, c.result) << c.comment << ": last error " << error;
    // For rows that succeed the 0 in the error column only fills the place, and the last error is
    // not compared.
    if (c.result == INVALID_SET_FILE_POINTER) {
      EXPECT_EQ(error, c.error) << c.comment;
      // Position uses SetFilePointer itself and may change the last error, so it comes after the
      // saved error.
      EXPECT_EQ(Position(file), 4u) << c.comment << ": a failed move moves nothing";
    }
  }
  CloseHandle(file);
}

// The two LONGs form one signed 64-bit distance, with the low half taken as unsigned: low
// 0x80000000 and high 0 make 2 GiB, low 0 and high 1 make 4 GiB. The same low half without a high
// part is negative, as the test above shows. The upper half of the new position comes back through
// the same variable.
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
    // A copy, because the call writes the new high half through the pointer and the table is
    // const.
    LONG high = c.high;
    SetLastError(kSentinelError);
    // Measured from the start, so a row does not depend on where the one before it left the
    // pointer.
    const DWORD result = SetFilePointer(file, c.low, &high, FILE_BEGIN);
    const DWORD error = GetLastError();
    EXPECT_EQ(result, c.result) << c.comment << ": last error " << error;
    EXPECT_EQ(high, c.highAfter) << c.comment;
    // For 4 GiB - 1 the result 0xFFFFFFFF equals INVALID_SET_FILE_POINTER, so only the last error
    // tells the two apart. It must have changed from the sentinel to 0, and a caller has to look
    // at it before taking that value for a failure.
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
  // SetEndOfFile takes the new size from the pointer and not from an argument, so each change of
  // size is a move followed by the call: here from 10 to 4 bytes, then to 100.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  // Asked by path while the handle is still open, so the new size has to be visible to others at
  // once and not only after closing.
  EXPECT_EQ(SizeOf(path), 4);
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
  // Moving the pointer needs no write access. With the pointer at 4, a cut that got through would
  // show as a size of 4 below.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file));
  const DWORD error = GetLastError();
  // Windows says ERROR_ACCESS_DENIED; Wine 8 says ERROR_INVALID_PARAMETER.
  EXPECT_TRUE(error == kAccessDenied || error == kInvalidParameter) << "last error " << error;
  CloseHandle(file);
  EXPECT_EQ(SizeOf(path), 10);
}

TEST(SetEndOfFile, ShrinkingIsRefusedWhileAMappingOfTheFileExists) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // A maximum size of 0 and 0 takes the file's current size, here 10 bytes.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  // Offset 0 and length 0 map the whole file from its start.
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();

  // Position 4 lies below the mapped 10 bytes, which makes the next call a cut and not a growth.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file)) << "with a view";
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  // Unmapping the view is not enough: the mapping handle still holds the size.
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  SetLastError(kSentinelError);
  // The refused call has not moved the pointer, so this is the same cut to 4 bytes again, now with
  // the view gone and only the handle left.
  EXPECT_FALSE(SetEndOfFile(file)) << "with the mapping handle open";
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  EXPECT_EQ(SizeOf(path), 10);
  // Growing is allowed.
  SetFilePointer(file, 20, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 20);
  // After the mapping is closed the file may be cut (CloseArchive resizes in this order).
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  // The pointer is at 20 after the growth, so it has to be set back before the cut.
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  EXPECT_EQ(SizeOf(path), 4);
  CloseHandle(file);
}

TEST(SetEndOfFile, AViewKeepsItsMappingAliveAfterTheHandleIsClosed) {
  TempDir dir;
  const std::string path = dir.Path("ten.bin");
  WriteFileBytes(path, "0123456789");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();
  // With the handle closed, the view is the only thing that keeps the mapping. It is a read-only
  // one, and it has to block the cut all the same.
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  SetLastError(kSentinelError);
  EXPECT_FALSE(SetEndOfFile(file));
  EXPECT_EQ(GetLastError(), kUserMappedFile);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  // The pointer is still at 4 from before the refusal, so unmapping the view is the only
  // difference between the two calls.
  EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
  CloseHandle(file);
  EXPECT_EQ(SizeOf(path), 4);
}

// ---------------------------------------------------------------------------------------
// GetFileAttributesExA, GetFileAttributesA

std::uint64_t Ticks(const FILETIME& time) {
  // Joins the two 32-bit halves into one number, so that times can be compared and a slack added.
  // With dwHighDateTime 1 and dwLowDateTime 0 the result is 4294967296 ticks.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Now as a FILETIME: 100 ns ticks since 1601-01-01 UTC.
std::uint64_t NowInTicks() {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // The constant is the distance from 1601 to 1970 in ticks, 11644473600 seconds of 10000000 ticks
  // each. A microsecond has 10 ticks, so one second after the start of 1970 gives
  // 116444736010000000.
  return 116444736000000000ULL + static_cast<std::uint64_t>(since1970.count()) * 10;
}

TEST(GetFileAttributesExA, ReportsAttributesTimesAndSize) {
  TempDir dir;
  const std::string path = dir.Path("file.bin");
  // The file is written between two readings of the clock, so its times must lie between them,
  // give or take the slack.
  const std::uint64_t before = NowInTicks();
  // 70000 is more than 16 bits can hold, so a size cut to 16 bits would be noticed.
  WriteFileBytes(path, std::string(70000, 'x'));
  const std::uint64_t after = NowInTicks();
  const std::uint64_t slack = 5 * 10000000ULL;  // 5 s of file system time granularity

  WIN32_FILE_ATTRIBUTE_DATA data;
  // Filled with a pattern, so that a field the call does not write cannot pass for the expected
  // value, above all the high half of the size, which must be 0.
  std::memset(&data, 0xCC, sizeof data);
  SetLastError(kSentinelError);
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << GetLastError();
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 70000u);
  const std::uint64_t written = Ticks(data.ftLastWriteTime);
  // The slack is added to the side that must be the larger one. Subtracting it from the other
  // would mix in the danger of an unsigned value wrapping below 0.
  EXPECT_GE(written + slack, before) << "last write " << written << ", now " << before;
  EXPECT_LE(written, after + slack) << "last write " << written << ", now " << after;
  EXPECT_LE(Ticks(data.ftCreationTime), after + slack);
  EXPECT_GE(Ticks(data.ftCreationTime) + slack, before);
  EXPECT_GE(Ticks(data.ftLastAccessTime) + slack, before);

  std::memset(&data, 0xCC, sizeof data);
  ASSERT_TRUE(GetFileAttributesExA(dir.Path().c_str(), GetFileExInfoStandard, &data))
      << GetLastError();
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // Win32 gives a directory the size 0, while POSIX stat may report a size of its own for it, so
  // the layer must not simply pass that on.
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// Both attribute functions are asked about each name and must agree on the error. Only the way
// they report the failure differs: FALSE for one, INVALID_FILE_ATTRIBUTES for the other.
TEST(GetFileAttributesExA, MissingFileOrPath) {
  TempDir dir;
  WriteFileBytes(dir.Path("file"), "x");
  const struct {
    const char* comment;
    const char* name;
    DWORD error;
  } cases[] = {
      {"missing file", "missing", kFileNotFound},
      {"below a missing directory", "missing\\x", kPathNotFound},
      {"below a file", "file\\x", kPathNotFound},
  };
  for (const auto& c : cases) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    SetLastError(kSentinelError);
    EXPECT_FALSE(GetFileAttributesExA(dir.Path(c.name).c_str(), GetFileExInfoStandard, &data))
        << c.comment;
    EXPECT_EQ(GetLastError(), c.error) << c.comment;
    // Set again, because the first call has just stored the expected error and the second check
    // would pass even if this function set nothing.
    SetLastError(kSentinelError);
    EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()), INVALID_FILE_ATTRIBUTES) << c.comment;
    EXPECT_EQ(GetLastError(), c.error) << c.comment;
  }
}

// Reading attributes takes no part in sharing, so an exclusive holder does not stop it. SizeOf
// depends on this wherever a test measures a file that it still holds open.
TEST(GetFileAttributesExA, WorksOnAFileOpenedWithoutSharing) {
  TempDir dir;
  const std::string path = dir.Path("held.bin");
  WriteFileBytes(path, "12345");
  HANDLE file = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  WIN32_FILE_ATTRIBUTE_DATA data;
  EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << GetLastError();
  EXPECT_EQ(data.nFileSizeLow, 5u);
  CloseHandle(file);
}

TEST(GetFileAttributesA, ReadOnlyFileIsReportedAndNotDeleted) {
  TempDir dir;
  const std::string path = dir.Path("locked.txt");
  WriteFileBytes(path, "x");
  // All three write bits are cleared, so the file counts as read-only whichever class the process
  // falls into.
  fs::permissions(LocalPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SetLastError(kSentinelError);
  // Win32 protects a read-only file itself from deletion. POSIX unlink asks only for the rights on
  // the directory and would remove it, so the layer has to look at the file first.
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), kAccessDenied);
  // The owner's write bit alone must be enough to lift the read-only state and let the same
  // deletion succeed.
  fs::permissions(LocalPath(path), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
}

// ---------------------------------------------------------------------------------------
// DeleteFileA, CreateDirectoryA, RemoveDirectoryA

TEST(DeleteFileA, RemovesFilesOnlyAndNotWhileOpen) {
  const struct {
    const char* comment;
    const char* name;
    DWORD holderShare;  // 0xFFFFFFFF: no handle is held on file.bin
    bool deleted;
    DWORD error;
  } cases[] = {
      {"a closed file", "file.bin", 0xFFFFFFFFu, true, 0},
      {"a missing file", "missing", 0xFFFFFFFFu, false, kFileNotFound},
      {"below a missing directory", "missing\\x", 0xFFFFFFFFu, false, kPathNotFound},
      {"a directory", "sub", 0xFFFFFFFFu, false, kAccessDenied},
      // Nobody is granted FILE_SHARE_DELETE: an open file stays.
      {"a file open without sharing", "file.bin", kShareNone, false, kSharingViolation},
      {"a file open with sharing", "file.bin", kShareAll, false, kSharingViolation},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Each row starts with file.bin and the directory sub in place, so that the effect on file.bin
    // can be checked whichever name the row deletes.
    WriteFileBytes(dir.Path("file.bin"), "x");
    ASSERT_TRUE(CreateDirectoryA(dir.Path("sub").c_str(), nullptr)) << GetLastError();
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holderShare != 0xFFFFFFFFu) {
      // Opened for reading only. Even a handle that cannot write, and that shares all that
      // kShareAll offers, has to keep the file from being deleted.
      holder = Open(dir.Path("file.bin"), kRead, c.holderShare, OPEN_EXISTING);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    }
    SetLastError(kSentinelError);
    const BOOL ok = DeleteFileA(dir.Path(c.name).c_str());
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.deleted) << c.comment << ": last error " << error;
    if (!c.deleted) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    // The holder must outlive the deletion attempt but is closed before the size is checked, so a
    // deletion merely put off until closing would show as a missing file.
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    // file.bin may be missing only in the row that names it and expects the deletion. In the other
    // rows its single byte is still there, also when another name was asked for.
    EXPECT_EQ(SizeOf(dir.Path("file.bin")), std::strcmp(c.name, "file.bin") == 0 && c.deleted ? -1 : 1)
        << c.comment;
  }
}

TEST(CreateDirectoryA, MakesOneDirectoryAndReportsWhyNot) {
  const struct {
    const char* comment;
    const char* name;
    bool made;
    DWORD error;
  } cases[] = {
      {"a new directory", "new", true, 0},
      {"an existing directory", "sub", false, kAlreadyExists},
      {"where a file is", "file", false, kAlreadyExists},
      // Only the last component is made.
      {"below a missing directory", "missing\\new", false, kPathNotFound},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    ASSERT_TRUE(CreateDirectoryA(dir.Path("sub").c_str(), nullptr)) << GetLastError();
    // Set after the preparation, since the CreateDirectoryA call above may have changed the last
    // error.
    SetLastError(kSentinelError);
    const BOOL ok = CreateDirectoryA(dir.Path(c.name).c_str(), nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.made) << c.comment << ": last error " << error;
    if (!c.made) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    if (c.made) {
      // Success has to mean that a directory is there, not merely that the call returned TRUE.
      EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()),
                static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
          << c.comment;
    }
  }
}

TEST(RemoveDirectoryA, RemovesOnlyEmptyDirectories) {
  const struct {
    const char* comment;
    const char* name;
    bool removed;
    DWORD error;
  } cases[] = {
      {"an empty directory", "empty", true, 0},
      {"a directory with a file", "full", false, kDirNotEmpty},
      {"a missing directory", "missing", false, kFileNotFound},
      {"below a missing directory", "missing\\x", false, kPathNotFound},
      {"a file", "file", false, kDirectory},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryA(dir.Path("empty").c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryA(dir.Path("full").c_str(), nullptr)) << GetLastError();
    // This single file is what makes the directory "full". It can be written only after the
    // directory has been made above.
    WriteFileBytes(dir.Path("full\\inside"), "x");
    WriteFileBytes(dir.Path("file"), "x");
    SetLastError(kSentinelError);
    const BOOL ok = RemoveDirectoryA(dir.Path(c.name).c_str());
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.removed) << c.comment << ": last error " << error;
    if (!c.removed) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    // Checked by attributes and not with SizeOf, as what is asked is whether anything of that name
    // is left, a directory included.
    if (c.removed) {
      EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

// ---------------------------------------------------------------------------------------
// GetTempFileNameA

std::string Hex(UINT number) {
  char digits[16];
  // Gives capital digits without leading zeros, 0x1A2B as "1A2B". A 32-bit number has at most 8
  // hex digits, so 16 bytes also hold the terminator.
  std::snprintf(digits, sizeof digits, "%X", number);
  return digits;
}

TEST(GetTempFileNameA, CreatesAnEmptyFileNamedWithPrefixAndNumber) {
  TempDir dir;
  const struct {
    const char* comment;
    std::string path;
    const char* prefix;
    const char* expectedPrefix;
  } cases[] = {
      // Extraction asks for "Wox" names in the target directory.
      {"prefix Wox", dir.Path(), "Wox", "Wox"},
      {"only 3 characters of the prefix", dir.Path(), "abcdef", "abc"},
      {"no prefix", dir.Path(), "", ""},
      // No second separator when the path ends in one.
      {"path ending in a separator", dir.Path() + "\\", "Wox", "Wox"},
  };
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const auto& c : cases) {
    char name[MAX_PATH];
    std::memset(name, 'x', sizeof name);
    SetLastError(kSentinelError);
    // The number 0 asks the function to choose a number itself and to create the file. The chosen
    // number is returned and is needed below to build the expected name.
    const UINT number = GetTempFileNameA(c.path.c_str(), c.prefix, 0, name);
    const DWORD error = GetLastError();
    ASSERT_NE(number, 0u) << c.comment << ": last error " << error;
    // Unlike LoadStringA, this function clears the last error on success, so 0 and not the
    // sentinel is expected.
    EXPECT_EQ(error, kNoError) << c.comment;
    ASSERT_LT(std::strlen(name), sizeof name) << c.comment;
    // Win32 writes <path>\<prefix><number in hex>.TMP; the case of the hex digits and of
    // the extension differs between Windows and Wine.
    const std::string expected = Slashes(dir.Path()) + "/" + c.expectedPrefix + Hex(number) + ".TMP";
    EXPECT_EQ(Upper(Slashes(name)), Upper(expected)) << c.comment;
    EXPECT_EQ(SizeOf(name), 0) << c.comment << ": the file is made, empty";
    // insert reports false for a name that is already in the set. The earlier files have not been
    // deleted yet, so the three rows with the same directory and "Wox" or no prefix cannot reuse a
    // file, and the capitals make names equal that differ only in case.
    EXPECT_TRUE(seen.insert(Upper(Slashes(name))).second) << c.comment << ": a name came twice";
    names.push_back(name);
  }
  // The names work with the other functions.
  for (const std::string& name : names) EXPECT_TRUE(DeleteFileA(name.c_str())) << name;
}

TEST(GetTempFileNameA, AGivenNumberOnlyFormsTheName) {
  TempDir dir;
  char name[MAX_PATH];
  SetLastError(kSentinelError);
  // A number other than 0 is used as given and returned unchanged. The function then does not look
  // whether the name is free, which leaves creating the file to the caller.
  EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "Wox", 0x1A2B, name), 0x1A2Bu) << GetLastError();
  EXPECT_EQ(Upper(Slashes(name)), Upper(Slashes(dir.Path()) + "/Wox1A2B.TMP"));
  EXPECT_EQ(SizeOf(name), -1) << "nothing is created";
}

TEST(GetTempFileNameA, FailsWithoutTheDirectory) {
  TempDir dir;
  WriteFileBytes(dir.Path("file"), "x");
  const struct {
    const char* comment;
    std::string path;
  } cases[] = {
      {"a missing directory", dir.Path("missing")},
      {"a file for a directory", dir.Path("file")},
  };
  for (const auto& c : cases) {
    char name[MAX_PATH];
    SetLastError(kSentinelError);
    EXPECT_EQ(GetTempFileNameA(c.path.c_str(), "Wox", 0, name), 0u) << c.comment;
    // A missing directory and a plain file in its place give the same error, ERROR_DIRECTORY, and
    // not ERROR_PATH_NOT_FOUND as CreateFileA would.
    EXPECT_EQ(GetLastError(), kDirectory) << c.comment;
  }
}

// ---------------------------------------------------------------------------------------
// GetFullPathNameA

TEST(GetFullPathNameA, ResolvesLexicallyAsWin32Does) {
  TempDir dir;
  // The rows are compared with this resolved form of the directory, so they hold wherever the
  // temporary directory lies.
  const std::string base = FullPath(dir.Path());
  ASSERT_FALSE(base.empty()) << GetLastError();
  EXPECT_EQ(Slashes(base), Slashes(dir.Path()));
  // Serves as a marker by its address and not by its text, since the real name is known only at
  // run time. The check below compares pointers, and being one static array it has one address,
  // which an equal literal need not share.
  static const char kBaseName[] = "<the directory's name>";
  const std::string baseName = dir.path().filename().string();
  // The names are worked out as text alone: neither a nor b exists in the directory. For "a\..\b"
  // the step up removes "a" again and "/b" remains.
  const struct {
    const char* comment;
    const char* below;     // appended to the temporary directory after a '\'
    const char* expected;  // below the directory, '/' separated
    const char* filePart;  // null: none; kBaseName: the directory's own name
  } cases[] = {
      {"plain", "a\\b", "/a/b", "b"},
      {"'/' separators", "a/b/c", "/a/b/c", "c"},
      {"'.' components", "a\\.\\b\\.", "/a/b", "b"},
      {"'..' steps up lexically", "a\\..\\b", "/b", "b"},
      {"repeated separators", "a\\\\/\\b", "/a/b", "b"},
      {"a trailing separator stays", "a\\b\\", "/a/b/", nullptr},
      {"'..' at the end", "a\\..", "", kBaseName},
      {"'.' before a trailing separator", "a\\.\\", "/a/", nullptr},
      // The last component loses its trailing dots and spaces...
      {"trailing dot at the end", "a\\b.", "/a/b", "b"},
      {"trailing dot and space at the end", "a\\b. ", "/a/b", "b"},
      {"only dots at the end", "a\\...", "/a/", nullptr},
      {"two dots and a space at the end", "a\\.. ", "/a/", nullptr},
      // ...an inner component only one trailing dot, and no spaces.
      {"inner trailing dot", "a.\\b", "/a/b", "b"},
      {"inner two trailing dots", "a..\\b", "/a./b", "b"},
      {"inner trailing space", "a \\b", "/a /b", "b"},
      {"inner dots and a space", "a.. \\b", "/a.. /b", "b"},
      // Two dots and a space is a name, not a step up.
      {"inner '.. '", ".. \\b", "/.. /b", "b"},
      {"inner '. '", ". \\b", "/. /b", "b"},
      // Three dots lose one and stay as a literal '..' component, not resolved.
      {"inner '...'", "...\\b", "/../b", "b"},
      {"leading spaces stay", " a\\b", "/ a/b", "b"},
      {"dots inside a name stay", "a\\..x\\b", "/a/..x/b", "b"},
  };
  for (const auto& c : cases) {
    const std::string name = dir.Path() + "\\" + c.below;
    char buffer[MAX_PATH];
    std::memset(buffer, 'x', sizeof buffer);
    // Points into the buffer at a place that is not the start of the last component, so neither a
    // null nor the right pointer can be there unless the call stored it.
    LPSTR filePart = buffer + 1;  // sentinel
    SetLastError(kSentinelError);
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, &filePart);
    const DWORD error = GetLastError();
    ASSERT_GT(length, 0u) << c.comment << ": last error " << error;
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH)) << c.comment;
    EXPECT_EQ(std::strlen(buffer), length) << c.comment;
    EXPECT_EQ(Slashes(buffer), Slashes(base) + c.expected) << c.comment;
    if (c.filePart == nullptr) {
      // A path that ends in a separator has no last component, so the pointer must be set to null
      // and not to the empty text at the end.
      EXPECT_EQ(filePart, nullptr) << c.comment;
    } else {
      ASSERT_NE(filePart, nullptr) << c.comment;
      EXPECT_STREQ(filePart, c.filePart == kBaseName ? baseName.c_str() : c.filePart) << c.comment;
    }
  }
}

TEST(GetFullPathNameA, RelativeNamesStartAtTheCurrentDirectory) {
  std::string current = Slashes(FullPath("."));
  ASSERT_FALSE(current.empty()) << GetLastError();
  // When the current directory is the root, its path ends in '/' already, and a second one would
  // make the expected "x/y" wrong.
  if (current.back() != '/') current += '/';
  EXPECT_EQ(Slashes(FullPath("x\\y")), current + "x/y");
  EXPECT_EQ(Slashes(FullPath("x\\..\\y")), current + "y");
}

TEST(GetFullPathNameA, NeverClimbsAboveTheRoot) {
  TempDir dir;
  std::string name = dir.Path();
  // More steps up than a temporary directory has levels. Those left over at the root must have no
  // effect and must not cause a failure.
  for (int i = 0; i < 30; ++i) name += "\\..";
  name += "\\b";
  // The root path ends in its separator, "/" on POSIX or a drive with a separator on Windows, so
  // "b" follows directly.
  const std::string root = Slashes(dir.path().root_path().string());
  EXPECT_EQ(Slashes(FullPath(name)), root + "b");
}

TEST(GetFullPathNameA, ShortBufferGetsTheSizeNeeded) {
  TempDir dir;
  const std::string full = FullPath(dir.Path("abc"));
  ASSERT_FALSE(full.empty()) << GetLastError();
  // The length does not count the terminator. For a path of 20 characters a buffer of 21 bytes
  // suffices and the call returns 20, while a buffer of 20 is one short and the call returns 21.
  const DWORD length = static_cast<DWORD>(full.size());
  std::vector<char> buffer(full.size() + 8, 'x');
  // Room for the terminator: the length without it.
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), length + 1, buffer.data(), nullptr), length);
  // One byte short: the size needed with the terminator, and the buffer is untouched.
  std::fill(buffer.begin(), buffer.end(), 'x');
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), length, buffer.data(), nullptr), length + 1);
  EXPECT_EQ(buffer[0], 'x');
  // Size 0 with a null buffer is the usual way to ask for the size before allocating, so the
  // answer must include the terminator as well.
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), 0, nullptr, nullptr), length + 1);
}

// ---------------------------------------------------------------------------------------
// CreateFileMappingA, MapViewOfFile, UnmapViewOfFile

TEST(FileMapping, AnEmptyFileCannotBeMapped) {
  TempDir dir;
  HANDLE file = Open(dir.Path("empty"), kReadWrite, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  for (DWORD protection : {static_cast<DWORD>(PAGE_READONLY), static_cast<DWORD>(PAGE_READWRITE)}) {
    SetLastError(kSentinelError);
    // The size arguments of 0 mean the size of the file, which is 0 here, so there is nothing to
    // map. Code that maps an archive must therefore treat an empty file separately.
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
  std::string contents(200000, '\0');
  // i * 7 alone repeats every 256 bytes, so pages would look alike. i / 251 shifts the pattern
  // along the file: byte 0 is 0, while byte 256 is 1792 + 1, of which the low byte 1 is kept. A
  // page mapped at the wrong place is noticed.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + i / 251);
  WriteFileBytes(path, contents);
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  SetLastError(kSentinelError);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  // A new mapping clears the last error. For named mappings Win32 uses ERROR_ALREADY_EXISTS here
  // to say that an existing one was returned.
  EXPECT_EQ(GetLastError(), kNoError);
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr) << GetLastError();
  // Compares by the length of the written contents, as the view itself does not tell its size.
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
  // Overwrites the 8 dots behind "PACK" and stays within the 12 mapped bytes. A view cannot make
  // the file longer.
  std::memcpy(view + 4, "12345678", 8);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  EXPECT_TRUE(CloseHandle(mapping)) << GetLastError();
  EXPECT_TRUE(CloseHandle(file)) << GetLastError();
  // Read only after view, mapping and file handle are released, since the handle lets nobody else
  // open the file. No explicit flush is needed for the bytes to arrive.
  EXPECT_EQ(ReadFileBytes(path), "PACK12345678");
}

TEST(FileMapping, AccessOfHandleMappingAndViewMustAgree) {
  TempDir dir;
  const std::string path = dir.Path("data.bin");
  WriteFileBytes(path, "0123456789");
  // Two steps can refuse: CreateFileMappingA compares the protection with the access of the file
  // handle, and MapViewOfFile compares the view with the protection. Both protections need read
  // access, so a handle that may only write is refused even for PAGE_READWRITE.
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
      // Set again, so that the error saved below belongs to the view. The successful mapping call
      // before it has changed the last error.
      SetLastError(kSentinelError);
      view = MapViewOfFile(mapping, c.viewAccess, 0, 0, 0);
    }
    const DWORD error = GetLastError();
    // Where no view is asked for, the mapping alone decides. Otherwise both have to be there.
    const bool made = mapping != nullptr && (c.viewAccess == 0 || view != nullptr);
    EXPECT_EQ(made, c.maps) << c.comment << ": last error " << error;
    if (!c.maps) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    // The next row opens the same file without sharing, so view, mapping and file handle must all
    // be gone by then, or its open would be refused.
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(file);
  }
}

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
  // By now both handles are closed and the view alone keeps the data reachable. The length is
  // given because the mapped text has no terminator.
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
    // Opened without sharing, so as long as this handle lives no other open can succeed. What the
    // rows find out is how much of that remains after it is closed.
    HANDLE file = Open(path, c.fileAccess, kShareNone, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.comment << ": " << GetLastError();
    HANDLE mapping = CreateFileMappingA(file, nullptr, c.protection, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr) << c.comment << ": " << GetLastError();
    EXPECT_TRUE(CloseHandle(file)) << c.comment << ": " << GetLastError();
    SetLastError(kSentinelError);
    // Asks for reading and writing in each row. Only the share mode varies, and with it whether a
    // reader and writer left behind by the mapping is admitted.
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
    // Brings both kinds of rows to the same state: either the handle from above is kept with its
    // pointer at 4, or a new one is opened now and moved to 4. The cut below then succeeds in each
    // row, because the mapping is closed.
    if (again == INVALID_HANDLE_VALUE) {
      // With the mapping gone, so is its part in sharing.
      again = Open(path, kReadWrite, kShareNone, OPEN_EXISTING);
      ASSERT_NE(again, INVALID_HANDLE_VALUE) << c.comment << ": last error " << GetLastError();
      SetFilePointer(again, 4, nullptr, FILE_BEGIN);
    }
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
  // A null file handle counts as a wrong argument here, while a null mapping handle below gives
  // ERROR_INVALID_HANDLE. The two functions do not share one error for null.
  EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidParameter) << "a null file handle";
  SetLastError(kSentinelError);
  EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidHandle) << "a null mapping handle";
  SetLastError(kSentinelError);
  // The handle is open and valid but of the wrong kind, so it is not enough to find that a handle
  // exists. Its type has to be checked too.
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), kInvalidHandle) << "a file handle for a mapping";

  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr) << GetLastError();
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr) << GetLastError();
  // Gives an address that is certainly in use but was not returned by MapViewOfFile, so the
  // function must know its views and not unmap whatever it is given.
  int local = 0;
  SetLastError(kSentinelError);
  EXPECT_FALSE(UnmapViewOfFile(&local)) << "an address that is no view";
  EXPECT_EQ(GetLastError(), kInvalidAddress);
  EXPECT_TRUE(UnmapViewOfFile(view)) << GetLastError();
  SetLastError(kSentinelError);
  // No other view is mapped in between, as it might be placed at the same address and make the
  // second call succeed.
  EXPECT_FALSE(UnmapViewOfFile(view)) << "a view unmapped before";
  EXPECT_EQ(GetLastError(), kInvalidAddress);
  CloseHandle(mapping);
  CloseHandle(file);
}

// ---------------------------------------------------------------------------------------
// GetProcessHeap, HeapAlloc, HeapFree

TEST(Heap, AllocatesEvenZeroBytesAndZeroesOnRequest) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  // A request for 0 bytes must still give a block that can be freed, because callers take null for
  // a lack of memory. C's malloc may return null for 0, so the layer cannot rely on it here.
  void* empty = HeapAlloc(heap, 0, 0);
  EXPECT_NE(empty, nullptr) << GetLastError();
  EXPECT_TRUE(HeapFree(heap, 0, empty)) << GetLastError();
  unsigned char* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
  ASSERT_NE(zeroed, nullptr) << GetLastError();
  // ASSERT and not EXPECT, so that a block that was not cleared gives one message and not up to
  // 4096.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeroed[i], 0) << "byte " << i;
  EXPECT_TRUE(HeapFree(heap, 0, zeroed)) << GetLastError();
  EXPECT_TRUE(HeapFree(heap, 0, nullptr)) << "freeing null";
}

// ---------------------------------------------------------------------------------------
// CharLowerBuffA, CompareStringA

// The lower case of every Windows-1252 byte, as Windows maps it.
unsigned char ExpectedLower(unsigned char c) {
  // The 26 ASCII capitals lie 0x20 below their small letters, 'Z' 0x5A below 'z' 0x7A.
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  // The same distance holds for the Latin-1 capitals, as 0xDE gives 0xFE. Without the exception
  // the multiplication sign 0xD7 would turn into the division sign 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  // These three letters stand in the part of Windows-1252 that Latin-1 leaves to control codes,
  // and there the distance is 0x10: 0x8E gives 0x9E.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  // The small y with diaeresis belongs to the Latin-1 part at 0xFF, far from its capital, so it
  // needs a line of its own.
  if (c == 0x9F) return 0xFF;
  return c;
}

TEST(CharLowerBuffA, LowersByTheWindows1252Table) {
  for (int c = 1; c < 256; ++c) {
    // Holds one byte and no terminator, so the call has to go by the length of 1. The cast may
    // give a negative char from 0x80 on, which is why the result is read back as unsigned char.
    char text[1] = {static_cast<char>(c)};
    EXPECT_EQ(CharLowerBuffA(text, 1), 1u) << "byte " << c;
    EXPECT_EQ(static_cast<unsigned char>(text[0]), ExpectedLower(static_cast<unsigned char>(c)))
        << "byte 0x" << std::hex << c;
  }
  const struct {
    const char* comment;
    const char* text;
    DWORD length;
    const char* expected;
  } cases[] = {
      {"ASCII", "ABC xyz", 7, "abc xyz"},
      {"Latin-1 capitals, the multiplication sign stays", "\xC0\xD7\xDE", 3, "\xE0\xD7\xFE"},
      {"S, OE, Z with caron and Y diaeresis", "\x8A\x8C\x8E\x9F", 4, "\x9A\x9C\x9E\xFF"},
      // Exactly `length` bytes, past a zero too.
      {"only the first bytes", "ABCD", 2, "abCD"},
      {"past a zero", "A\0B", 3, "a\0b"},
  };
  for (const auto& c : cases) {
    char text[16] = {};
    // memcpy takes the bytes of the row with the inner zero completely, where a string copy would
    // stop after the "A".
    std::memcpy(text, c.text, c.length);
    EXPECT_EQ(CharLowerBuffA(text, c.length), c.length) << c.comment;
    EXPECT_EQ(std::string(text, c.length), std::string(c.expected, c.length)) << c.comment;
  }
}

TEST(CompareStringA, IgnoringCaseEveryUpperAndLowerPairIsEqual) {
  for (int c = 1; c < 256; ++c) {
    const unsigned char lower = ExpectedLower(static_cast<unsigned char>(c));
    // Only real pairs are of interest. A byte equal to its own lower case would fail the check
    // with case, which demands inequality.
    if (lower == c) continue;
    const char upperText[2] = {static_cast<char>(c), 0};
    const char lowerText[2] = {static_cast<char>(lower), 0};
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, upperText, -1, lowerText, -1),
              CSTR_EQUAL)
        << "0x" << std::hex << c << " and 0x" << static_cast<int>(lower);
    // The same two texts without NORM_IGNORECASE must differ, which shows that the equality above
    // comes from the flag and not from a comparison that takes too much as equal.
    EXPECT_NE(CompareStringA(LOCALE_USER_DEFAULT, 0, upperText, -1, lowerText, -1), CSTR_EQUAL)
        << "0x" << std::hex << c << " and 0x" << static_cast<int>(lower) << " with case";
  }
}

TEST(CompareStringA, RatesWindows1252TextAsWindowsDoes) {
  const DWORD ignoreCase = NORM_IGNORECASE;
  // Our layer orders different letters by byte value, not linguistically: rows whose order
  // would differ only ask for inequality.
  const int kNotEqual = -1;
  const struct {
    const char* comment;
    DWORD flags;
    const char* a;
    int countA;
    const char* b;
    int countB;
    int expected;
  } cases[] = {
      {"same text", ignoreCase, "readme.txt", -1, "readme.txt", -1, CSTR_EQUAL},
      {"ASCII case", ignoreCase, "ReadMe.TXT", -1, "readme.txt", -1, CSTR_EQUAL},
      {"Latin-1 case", ignoreCase, "\xC0\xC9\xDE", -1, "\xE0\xE9\xFE", -1, CSTR_EQUAL},
      {"the multiplication and division signs are no pair", ignoreCase, "\xD7", -1, "\xF7", -1,
       CSTR_LESS_THAN},
      {"accents are not ignored", ignoreCase, "\xE9", -1, "e", -1, CSTR_GREATER_THAN},
      // The soft hyphen weighs nothing, with and without NORM_IGNORECASE.
      {"soft hyphen inside", ignoreCase, "ab", -1, "a\xAD" "b", -1, CSTR_EQUAL},
      {"soft hyphen inside, with case", 0, "ab", -1, "a\xAD" "b", -1, CSTR_EQUAL},
      {"only soft hyphens", ignoreCase, "\xAD\xAD", -1, "", -1, CSTR_EQUAL},
      {"a real hyphen counts", ignoreCase, "a-b", -1, "ab", -1, kNotEqual},
      // Ligatures, thorn and sharp s weigh as the two letters they stand for.
      {"ae ligature", ignoreCase, "\xE6", -1, "AE", -1, CSTR_EQUAL},
      {"AE ligature", 0, "\xC6", -1, "AE", -1, CSTR_EQUAL},
      {"oe ligature", ignoreCase, "\x8C", -1, "oe", -1, CSTR_EQUAL},
      {"sharp s", ignoreCase, "Stra\xDF" "e", -1, "STRASSE", -1, CSTR_EQUAL},
      {"sharp s, with case", 0, "\xDF", -1, "ss", -1, CSTR_EQUAL},
      {"thorn", ignoreCase, "\xDE", -1, "th", -1, CSTR_EQUAL},
      {"modifier circumflex", 0, "a\x88", -1, "a^", -1, CSTR_EQUAL},
      // Counts: -1 means up to the zero; a count stops earlier.
      {"a count shorter than the text", ignoreCase, "abc", 2, "AB", -1, CSTR_EQUAL},
      {"both empty", ignoreCase, "a", 0, "b", 0, CSTR_EQUAL},
      {"any negative count", ignoreCase, "a", -2, "A", -1, CSTR_EQUAL},
      // Order (equality is what the plug-in uses; these rows agree with Windows).
      {"a before b", ignoreCase, "a", -1, "b", -1, CSTR_LESS_THAN},
      {"b after a", ignoreCase, "b", -1, "a", -1, CSTR_GREATER_THAN},
      {"a prefix first", ignoreCase, "a", -1, "ab", -1, CSTR_LESS_THAN},
      {"B after a, ignoring case", ignoreCase, "B", -1, "a", -1, CSTR_GREATER_THAN},
      {"B after a, with case", 0, "B", -1, "a", -1, CSTR_GREATER_THAN},
      {"lower case first", 0, "a", -1, "A", -1, CSTR_LESS_THAN},
      {"letters before case", 0, "ab", -1, "Aa", -1, CSTR_GREATER_THAN},
  };
  for (const auto& c : cases) {
    SetLastError(kSentinelError);
    const int result = CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.a, c.countA, c.b, c.countB);
    // kNotEqual marks rows whose direction is left open. Both unequal results pass, but neither
    // CSTR_EQUAL nor 0 for a failure does.
    if (c.expected == kNotEqual) {
      EXPECT_TRUE(result == CSTR_LESS_THAN || result == CSTR_GREATER_THAN)
          << c.comment << ": " << result << ", last error " << GetLastError();
    } else {
      EXPECT_EQ(result, c.expected) << c.comment << ": last error " << GetLastError();
    }
  }
}

TEST(CompareStringA, NullStringIsAnInvalidParameter) {
  SetLastError(kSentinelError);
  // The null text is an error and is not treated as an empty one, which would order before "a".
  // The return value 0 lies outside the three comparison results.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, nullptr, -1, "a", -1), 0);
  EXPECT_EQ(GetLastError(), kInvalidParameter);
}

// ---------------------------------------------------------------------------------------
// LoadStringA

struct Message {
  UINT id;
  const char* text;
};

// The included list consists of PAK_MESSAGE entries, and this definition turns each into a pair of
// ID and text and drops the name. An entry added to the list is thus tested without a change here.
const Message kMessages[] = {
#define PAK_MESSAGE(id, name, text) {id, text},
#include "plugin/host/messages.h"
#undef PAK_MESSAGE
};

TEST(LoadStringA, LoadsEveryMessageOfTheTable) {
  const HINSTANCE module = PluginModule();  // loading the module may set the last error
  for (const Message& message : kMessages) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    const int length = LoadStringA(module, message.id, buffer, sizeof buffer);
    const DWORD error = GetLastError();
    // The returned length leaves out the terminator, as strlen does. A text of 512 characters or
    // more would not fit the buffer and would fail here.
    EXPECT_EQ(length, static_cast<int>(std::strlen(message.text))) << "ID " << message.id
                                                                    << ": last error " << error;
    EXPECT_STREQ(buffer, message.text) << "ID " << message.id;
    EXPECT_EQ(error, kSentinelError) << "ID " << message.id << ": a success leaves the last error";
  }
}

TEST(LoadStringA, CutsTheTextToTheBuffer) {
  const HINSTANCE module = PluginModule();
  const Message& first = kMessages[0];
  const int length = static_cast<int>(std::strlen(first.text));
  // Keeps the table below valid: the row of five bytes expects 4 characters, which a shorter text
  // could not supply.
  ASSERT_GE(length, 4);
  const struct {
    const char* comment;
    int bufferMax;
    int expected;  // characters copied before the terminator
  } cases[] = {
      {"room for everything", length + 1, length},
      {"one short", length, length - 1},
      {"five bytes", 5, 4},
      {"only the terminator", 1, 0},
  };
  for (const auto& c : cases) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringA(module, first.id, buffer, c.bufferMax), c.expected) << c.comment;
    // The left string runs to the first zero, so it matches only if the terminator follows
    // directly on the copied characters. For a bufferMax of 1 both sides are empty.
    EXPECT_EQ(std::string(buffer), std::string(first.text, c.expected)) << c.comment;
    EXPECT_EQ(GetLastError(), kSentinelError) << c.comment;
  }
}

// Searches the whole list, as nothing here relies on the IDs being in order.
bool InTable(UINT id) {
  for (const Message& message : kMessages) {
    if (message.id == id) return true;
  }
  return false;
}

// Win32 stores string resources in blocks of 16, and ID / 16 tells the block: 47 lies in block 2
// and 48 in block 3. A missing ID in a block that exists is a different case from a missing block.
bool BlockInTable(UINT id) {
  for (const Message& message : kMessages) {
    if (message.id / 16 == id / 16) return true;
  }
  return false;
}

TEST(LoadStringA, MissingStringLeavesTheLastErrorButAMissingBlockSetsIt) {
  const HINSTANCE module = PluginModule();
  UINT highest = 0;
  for (const Message& message : kMessages) highest = message.id > highest ? message.id : highest;
  int missingInBlock = 0;
  // Goes one full block past the one with the highest ID, so that at least one missing block is
  // met. For 100 the bound is (6 + 2) * 16 = 128, and the IDs 112 to 127 belong to no message.
  for (UINT id = 0; id < (highest / 16 + 2) * 16; ++id) {
    if (InTable(id)) continue;
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringA(module, id, buffer, sizeof buffer), 0) << "ID " << id;
    const DWORD error = GetLastError();
    // A block of 16 IDs that holds other strings: the last error stays as it was
    // (LoadMessage clears it first). No block at all: ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(error, BlockInTable(id) ? kSentinelError : kNameNotFound) << "ID " << id;
    // Even when nothing is found, the buffer is terminated, so a caller that ignores the result
    // sees an empty text and not what was there before.
    EXPECT_EQ(buffer[0], '\0') << "ID " << id << ": an empty string";
    if (BlockInTable(id)) ++missingInBlock;
  }
  // Without a gap inside a used block, half of the expectation above would never be tried, and the
  // test would pass without having checked it.
  EXPECT_GT(missingInBlock, 0) << "ID 0 at least lies in the first block";
}

// ---------------------------------------------------------------------------------------
// The fault switch of the POSIX layer

const char* const kSubset[] = {
    "CreateFileA",      "ReadFile",          "WriteFile",        "SetFilePointer",
    "SetEndOfFile",     "CloseHandle",       "GetFileAttributesExA", "GetFileAttributesA",
    "DeleteFileA",      "CreateDirectoryA",  "RemoveDirectoryA", "GetTempFileNameA",
    "GetFullPathNameA", "CreateFileMappingA", "MapViewOfFile",   "UnmapViewOfFile",
    "HeapAlloc",        "HeapFree",          "CharLowerBuffA",   "CompareStringA",
    "LoadStringA",
};

TEST(FaultSwitch, KnowsEveryFunctionOfTheSubset) {
  SKIP_WITHOUT_FAULT_SWITCH();
  std::set<std::string> listed;
  // The list of names ends in a null pointer, which is the only sign of its length.
  for (const char* const* name = FaultFunctions(); *name != nullptr; ++name) {
    // Checked while inserting, because the set comparison below cannot see a name that occurs
    // twice.
    EXPECT_TRUE(listed.insert(*name).second) << *name << " is listed twice";
  }
  // Sets are compared, so the order does not matter, but a name missing on either side fails. A
  // function added to the switch needs an entry in kSubset and, for the last test, a case in
  // FaultCases.
  EXPECT_EQ(listed, std::set<std::string>(std::begin(kSubset), std::end(kSubset)));
}

TEST(FaultSwitch, TheNthCallFailsOnceWithTheArmedError) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  // Clears the counts of earlier calls, so that the numbers below start from here.
  FaultReset();
  // The arguments are the function, which of its calls is to fail, and the last error for that
  // failure.
  FaultArm("GetFileAttributesA", 3, 4321);
  // The values in braces are evaluated from left to right, so the array index tells the order of
  // the calls and results[2] is the third one.
  const DWORD results[] = {GetFileAttributesA(path.c_str()), GetFileAttributesA(path.c_str()),
                           GetFileAttributesA(path.c_str()), GetFileAttributesA(path.c_str())};
  EXPECT_EQ(results[0], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(results[1], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(results[2], INVALID_FILE_ATTRIBUTES) << "the third call";
  EXPECT_EQ(results[3], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << "one failure per arming";
  // The failed call is counted like the others, which makes four.
  EXPECT_EQ(FaultCalls("GetFileAttributesA"), 4u);
  EXPECT_EQ(FaultCalls("GetFileAttributesExA"), 0u) << "each function counts its own calls";
  FaultReset();
  EXPECT_EQ(FaultCalls("GetFileAttributesA"), 0u);
}

TEST(FaultSwitch, ArmingAgainReplacesAndResetDisarms) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  const std::string path = dir.Path();
  FaultReset();
  FaultArm("GetFileAttributesA", 1, 4321);
  // Were the first arming still in force, the first call below would fail with 4321. Instead it
  // succeeds and the second one fails with 1234.
  FaultArm("GetFileAttributesA", 2, 1234);
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  SetLastError(kSentinelError);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), 1234u);
  // Armed for the very next call, so the success after the reset can only mean that the reset
  // removed it.
  FaultArm("GetFileAttributesA", 1, 4321);
  FaultReset();
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "disarmed by the reset";
  // The switch keeps its state across tests, so it is left with nothing armed and no calls
  // counted.
  FaultReset();
}

// One row per function: its failure is the one a real failure gives, and it has no effect.
struct FaultCase {
  const char* function;
  // Prepares, arms the fault on the next call of `function`, calls it, and checks.
  std::function<void(const TempDir&)> run;
};

// An arbitrary value, different from the sentinels and from 0, so a last error equal to it has to
// come from the switch.
const DWORD kArmedError = 4321;

// Makes the next call of the function fail. The reset comes first, so calls made during
// preparation do not count and 1 really means the next one. It also removes a fault armed for
// another function.
void Arm(const char* function) {
  FaultReset();
  FaultArm(function, 1, kArmedError);
}

// Each case prepares its files and handles before arming, since the preparation may call the
// function under test. As the fault is spent by one call, the checks afterwards can use the whole
// subset again, even the same function.
std::vector<FaultCase> FaultCases() {
  return {
      {"CreateFileA",
       [](const TempDir& dir) {
         Arm("CreateFileA");
         // OPEN_ALWAYS would create the missing file if the call got as far as the file system, so
         // the check of the size below shows that the fault comes before any effect.
         EXPECT_EQ(Open(dir.Path("new"), kReadWrite, kShareNone, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(SizeOf(dir.Path("new")), -1) << "nothing is created";
       }},
      {"ReadFile",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         char buffer[8];
         DWORD read = kSentinelCount;
         Arm("ReadFile");
         EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(read, 0u);
         // The same call again, now without a fault. All 3 bytes arrive, so the failed read has
         // not moved the pointer.
         EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
         EXPECT_EQ(read, 3u) << "nothing was consumed";
         CloseHandle(file);
       }},
      {"WriteFile",
       [](const TempDir& dir) {
         HANDLE file = Open(dir.Path("f"), kWrite, kShareNone, CREATE_NEW);
         DWORD written = kSentinelCount;
         Arm("WriteFile");
         EXPECT_FALSE(WriteFile(file, "abc", 3, &written, nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(written, 0u);
         CloseHandle(file);
         // The file exists since CREATE_NEW, so "nothing written" shows as a size of 0 and not as
         // -1.
         EXPECT_EQ(SizeOf(dir.Path("f")), 0) << "nothing is written";
       }},
      {"SetFilePointer",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         Arm("SetFilePointer");
         EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
         EXPECT_EQ(GetLastError(), kArmedError);
         // Position calls SetFilePointer too and works because the fault has been used up by the
         // call above.
         EXPECT_EQ(Position(file), 0u) << "the pointer stays";
         CloseHandle(file);
       }},
      {"SetEndOfFile",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, OPEN_EXISTING);
         // Done before arming. With the pointer at 1, a cut that took place in spite of the
         // failure would leave 1 byte and not 3.
         SetFilePointer(file, 1, nullptr, FILE_BEGIN);
         Arm("SetEndOfFile");
         EXPECT_FALSE(SetEndOfFile(file));
         EXPECT_EQ(GetLastError(), kArmedError);
         CloseHandle(file);
         EXPECT_EQ(SizeOf(dir.Path("f")), 3) << "the size stays";
       }},
      {"CloseHandle",
       [](const TempDir& dir) {
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, CREATE_NEW);
         Arm("CloseHandle");
         EXPECT_FALSE(CloseHandle(file));
         EXPECT_EQ(GetLastError(), kArmedError);
         DWORD written = 0;
         // Writing through the handle is the proof that it is still valid after the failed close.
         // It has to be closed again, which the caller of a failed CloseHandle must also keep in
         // mind.
         EXPECT_TRUE(WriteFile(file, "x", 1, &written, nullptr)) << "the handle stays open";
         EXPECT_TRUE(CloseHandle(file));
       }},
      {"GetFileAttributesExA",
       [](const TempDir& dir) {
         WIN32_FILE_ATTRIBUTE_DATA data;
         std::memset(&data, 0xCC, sizeof data);
         Arm("GetFileAttributesExA");
         EXPECT_FALSE(GetFileAttributesExA(dir.Path().c_str(), GetFileExInfoStandard, &data));
         EXPECT_EQ(GetLastError(), kArmedError);
         // The structure was filled with 0xCC, so an untouched DWORD field reads 0xCCCCCCCC, the
         // value of kSentinelCount.
         EXPECT_EQ(data.dwFileAttributes, kSentinelCount) << "nothing is filled in";
       }},
      {"GetFileAttributesA",
       [](const TempDir& dir) {
         Arm("GetFileAttributesA");
         EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), INVALID_FILE_ATTRIBUTES);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {"DeleteFileA",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         Arm("DeleteFileA");
         EXPECT_FALSE(DeleteFileA(dir.Path("f").c_str()));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(SizeOf(dir.Path("f")), 3) << "the file stays";
       }},
      {"CreateDirectoryA",
       [](const TempDir& dir) {
         Arm("CreateDirectoryA");
         EXPECT_FALSE(CreateDirectoryA(dir.Path("d").c_str(), nullptr));
         EXPECT_EQ(GetLastError(), kArmedError);
         // Asks for the attributes because they show whether anything at all was made under that
         // name.
         EXPECT_EQ(GetFileAttributesA(dir.Path("d").c_str()), INVALID_FILE_ATTRIBUTES);
       }},
      {"RemoveDirectoryA",
       [](const TempDir& dir) {
         // A failed ASSERT returns from the lambda only, which is allowed as it returns nothing.
         // The loop that runs the cases goes on with the next one.
         ASSERT_TRUE(CreateDirectoryA(dir.Path("d").c_str(), nullptr));
         Arm("RemoveDirectoryA");
         EXPECT_FALSE(RemoveDirectoryA(dir.Path("d").c_str()));
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_EQ(GetFileAttributesA(dir.Path("d").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
       }},
      {"GetTempFileNameA",
       [](const TempDir& dir) {
         char name[MAX_PATH] = "untouched";
         Arm("GetTempFileNameA");
         EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "Wox", 0, name), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(name, "untouched");
         // The number 0 asks for a file to be created, so an empty directory shows that the call
         // failed before creating one. This needs a directory that no other case has used.
         EXPECT_TRUE(fs::is_empty(dir.path())) << "no file is made";
       }},
      {"GetFullPathNameA",
       [](const TempDir& dir) {
         char buffer[MAX_PATH] = "untouched";
         Arm("GetFullPathNameA");
         EXPECT_EQ(GetFullPathNameA(dir.Path().c_str(), MAX_PATH, buffer, nullptr), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         // The buffer keeps its text, unlike LoadStringA for a missing ID, which writes an empty
         // string.
         EXPECT_STREQ(buffer, "untouched");
       }},
      {"CreateFileMappingA",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kReadWrite, kShareNone, OPEN_EXISTING);
         Arm("CreateFileMappingA");
         EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
         // Uses the size as a probe: if a mapping had been made in spite of the failure, cutting
         // the file from 3 bytes to 1 would be refused with ERROR_USER_MAPPED_FILE.
         SetFilePointer(file, 1, nullptr, FILE_BEGIN);
         EXPECT_TRUE(SetEndOfFile(file)) << "no mapping holds the size";
         CloseHandle(file);
       }},
      {"MapViewOfFile",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
         Arm("MapViewOfFile");
         EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
         // The mapping handle is still good after the failed view and has to be closed by its
         // owner as usual.
         EXPECT_TRUE(CloseHandle(mapping));
         EXPECT_TRUE(CloseHandle(file));
       }},
      {"UnmapViewOfFile",
       [](const TempDir& dir) {
         WriteFileBytes(dir.Path("f"), "abc");
         HANDLE file = Open(dir.Path("f"), kRead, kShareNone, OPEN_EXISTING);
         HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
         const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
         Arm("UnmapViewOfFile");
         EXPECT_FALSE(UnmapViewOfFile(view));
         EXPECT_EQ(GetLastError(), kArmedError);
         // Reading through the pointer shows that the memory is still mapped. The caller keeps the
         // view and must unmap it once more.
         EXPECT_EQ(std::string(view, 3), "abc") << "the view stays";
         EXPECT_TRUE(UnmapViewOfFile(view));
         CloseHandle(mapping);
         CloseHandle(file);
       }},
      {"HeapAlloc",
       [](const TempDir&) {
         Arm("HeapAlloc");
         EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 16), nullptr);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {"HeapFree",
       [](const TempDir&) {
         char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 16));
         Arm("HeapFree");
         EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, block));
         EXPECT_EQ(GetLastError(), kArmedError);
         // The failed call has not released the block, so writing to it is allowed and a second
         // HeapFree is due.
         block[0] = 'x';  // still ours
         EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
       }},
      {"CharLowerBuffA",
       [](const TempDir&) {
         char text[] = "ABC";
         Arm("CharLowerBuffA");
         // The function returns the number of bytes handled, so 0 for a length of 3 is the
         // failure, and the text keeps its capitals.
         EXPECT_EQ(CharLowerBuffA(text, 3), 0u);
         EXPECT_EQ(GetLastError(), kArmedError);
         EXPECT_STREQ(text, "ABC");
       }},
      {"CompareStringA",
       [](const TempDir&) {
         Arm("CompareStringA");
         // Ignoring case, "a" and "A" would be equal and give CSTR_EQUAL, so 0 cannot be an
         // ordinary result here.
         EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "a", -1, "A", -1), 0);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
      {"LoadStringA",
       [](const TempDir&) {
         char buffer[64];
         Arm("LoadStringA");
         // The ID is taken from the table and therefore exists. A length of 0 could otherwise also
         // mean a missing string, and the armed error below settles which it is.
         EXPECT_EQ(LoadStringA(PluginModule(), kMessages[0].id, buffer, sizeof buffer), 0);
         EXPECT_EQ(GetLastError(), kArmedError);
       }},
  };
}

TEST(FaultSwitch, EveryFunctionFailsAsForRealAndWithoutEffect) {
  SKIP_WITHOUT_FAULT_SWITCH();
  std::set<std::string> covered;
  for (const FaultCase& c : FaultCases()) {
    // Adds the function's name to each failure reported inside the lambda, whose checks carry no
    // name of their own.
    SCOPED_TRACE(c.function);
    covered.insert(c.function);
    // A new directory for each case, because several use the name "f" and some of them create it
    // with CREATE_NEW, which fails if it is there already.
    TempDir dir;
    c.run(dir);
    // Arm has reset the counts, so this covers the calls from the arming on, the failed one among
    // them. A count of 0 would mean that the function does not report to the switch.
    EXPECT_GE(FaultCalls(c.function), 1u) << "the calls are counted";
    // Done before the temporary directory goes out of scope, so nothing armed is left when it is
    // cleaned up or when the next case prepares its files.
    FaultReset();
  }
  // Makes the cases complete: a function in kSubset without a case of its own fails here, and so
  // does a case for a function that is not listed.
  EXPECT_EQ(covered, std::set<std::string>(std::begin(kSubset), std::end(kSubset)));
}

}  // namespace
