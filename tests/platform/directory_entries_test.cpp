// Conformance tests of DeleteFileA, CreateDirectoryA and RemoveDirectoryA.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

// Runs file deletion, directory creation and directory removal through one table of cases each. A
// row names a target inside a TempDir, whether the call should succeed and the last error if it
// should not. Every row gets a fresh directory with the same entries, so a row that deletes or
// creates something cannot affect the next. Beyond the return value the tests look at the effect:
// file.bin is measured after every deletion row, and a directory made or removed is queried by its
// attributes.
TEST(DeleteFileA, RemovesFilesOnlyAndNotWhileOpen) {
  const struct {
    const char* comment;
    const char* name;
    // kShareNone cannot stand for "no handle", since one row opens the file with it.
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
    WriteFileBytes(dir.Path("file.bin"), "x");
    ASSERT_TRUE(CreateDirectoryA(dir.Path("sub").c_str(), nullptr)) << GetLastError();
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holderShare != 0xFFFFFFFFu) {
      // Opened before the deletion and closed only after it, so that the two really overlap.
      holder = Open(dir.Path("file.bin"), kRead, c.holderShare, OPEN_EXISTING);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    }
    SetLastError(kSentinelError);
    const BOOL ok = DeleteFileA(dir.Path(c.name).c_str());
    // Read at once, because the checks and the CloseHandle below could change the last error.
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.deleted) << c.comment << ": last error " << error;
    // The 0 in the error column of a successful row is only a filler and is not compared.
    if (!c.deleted) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    // The file holds one byte, so 1 means untouched and -1 means gone. Only the row "a closed
    // file" expects -1; for "sub" or "missing" the name differs, and file.bin must still be there.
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
    // This directory is also the target of the row "an existing directory", so it must be made
    // before the call under test.
    ASSERT_TRUE(CreateDirectoryA(dir.Path("sub").c_str(), nullptr)) << GetLastError();
    SetLastError(kSentinelError);
    const BOOL ok = CreateDirectoryA(dir.Path(c.name).c_str(), nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.made) << c.comment << ": last error " << error;
    if (!c.made) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    if (c.made) {
      // Equality, not a bit test: the new directory must carry no other attribute.
      EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()),
                static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
          << c.comment;
    }
  }
}

TEST(RemoveDirectoryA, RemovesOnlyEmptyDirectories) {
  // A missing last component gives kFileNotFound, a missing parent kPathNotFound, and a file in
  // the place of the directory kDirectory.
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
    // Comes after the creation of "full", which has to exist first, and makes that directory
    // non-empty.
    WriteFileBytes(dir.Path("full\\inside"), "x");
    WriteFileBytes(dir.Path("file"), "x");
    SetLastError(kSentinelError);
    const BOOL ok = RemoveDirectoryA(dir.Path(c.name).c_str());
    const DWORD error = GetLastError();
    EXPECT_EQ(ok != FALSE, c.removed) << c.comment << ": last error " << error;
    if (!c.removed) {
      EXPECT_EQ(error, c.error) << c.comment;
    }
    if (c.removed) {
      // The name must be gone, not just the return value TRUE.
      EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

}  // namespace
}  // namespace platform_test
