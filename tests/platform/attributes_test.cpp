// Conformance tests of GetFileAttributesExA and GetFileAttributesA.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

// Checks what the two attribute queries report for a file, a directory, names that do not resolve,
// a file held open without sharing and a read-only file. Each test builds its files in a TempDir
// of its own, makes the calls and compares the results with what it has just written. Ticks and
// NowInTicks put file times and the system clock on one 64-bit scale, so the time checks are
// integer comparisons. Before a call whose error code is checked, kSentinelError is set, so that a
// stale code cannot pass for a fresh one.
std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Now as a FILETIME: 100 ns ticks since 1601-01-01 UTC.
std::uint64_t NowInTicks() {
  // A microsecond is ten ticks, hence the factor 10 below. One second after the start of 1970 the
  // count is 1000000 and adds 10000000 ticks to the offset.
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return 116444736000000000ULL + static_cast<std::uint64_t>(since1970.count()) * 10;
}

TEST(GetFileAttributesExA, ReportsAttributesTimesAndSize) {
  TempDir dir;
  const std::string path = dir.Path("file.bin");
  const std::uint64_t before = NowInTicks();
  // 70000 does not fit in 16 bits: a size cut to them would read 4464.
  WriteFileBytes(path, std::string(70000, 'x'));
  const std::uint64_t after = NowInTicks();
  const std::uint64_t slack = 5 * 10000000ULL;  // 5 s of file system time granularity

  WIN32_FILE_ATTRIBUTE_DATA data;
  // A field the call leaves unset keeps the fill and fails its check; an unset nFileSizeHigh would
  // not read 0.
  std::memset(&data, 0xCC, sizeof data);
  SetLastError(kSentinelError);
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << GetLastError();
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 70000u);
  const std::uint64_t written = Ticks(data.ftLastWriteTime);
  // The slack is added to the smaller side in each comparison, never subtracted, so the unsigned
  // values cannot wrap below zero.
  EXPECT_GE(written + slack, before) << "last write " << written << ", now " << before;
  EXPECT_LE(written, after + slack) << "last write " << written << ", now " << after;
  EXPECT_LE(Ticks(data.ftCreationTime), after + slack);
  EXPECT_GE(Ticks(data.ftCreationTime) + slack, before);
  EXPECT_GE(Ticks(data.ftLastAccessTime) + slack, before);

  // Filled again so that results of the file query cannot pass for those of the directory.
  std::memset(&data, 0xCC, sizeof data);
  ASSERT_TRUE(GetFileAttributesExA(dir.Path().c_str(), GetFileExInfoStandard, &data))
      << GetLastError();
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(GetFileAttributesExA, MissingFileOrPath) {
  TempDir dir;
  WriteFileBytes(dir.Path("file"), "x");
  // The code depends on where the lookup stops: kFileNotFound if only the last component is
  // missing, kPathNotFound if something before it is missing or is a file.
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
    // Needed again because the call above left the very code that is expected next.
    SetLastError(kSentinelError);
    EXPECT_EQ(GetFileAttributesA(dir.Path(c.name).c_str()), INVALID_FILE_ATTRIBUTES) << c.comment;
    EXPECT_EQ(GetLastError(), c.error) << c.comment;
  }
}

TEST(GetFileAttributesExA, WorksOnAFileOpenedWithoutSharing) {
  TempDir dir;
  const std::string path = dir.Path("held.bin");
  WriteFileBytes(path, "12345");
  // The handle stays open during the query, which must succeed although the share mode grants
  // nothing to others.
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
  fs::permissions(LocalPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SetLastError(kSentinelError);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), kAccessDenied);
  // The deletion below now succeeds, so the refusal above came from the missing write permission.
  fs::permissions(LocalPath(path), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
}

}  // namespace
}  // namespace platform_test
