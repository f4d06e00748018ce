// Conformance tests of GetTempFileNameA.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

// Checks GetTempFileNameA in its two modes: with the number 0 it picks a number and creates the
// file, with a given number it only forms the name. The tests work in a temporary directory and
// set a sentinel last error before the call. Expected names are built from the returned number
// through Hex, which gives capital digits without leading zeros, and both sides pass through
// Slashes and Upper, so that separators and letter case do not decide.
std::string Hex(UINT number) {
  char digits[16];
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
    const UINT number = GetTempFileNameA(c.path.c_str(), c.prefix, 0, name);
    const DWORD error = GetLastError();
    ASSERT_NE(number, 0u) << c.comment << ": last error " << error;
    EXPECT_EQ(error, kNoError) << c.comment;
    ASSERT_LT(std::strlen(name), sizeof name) << c.comment;
    // Win32 writes <path>\<prefix><number in hex>.TMP; the case of the hex digits and of
    // the extension differs between Windows and Wine.
    const std::string expected = Slashes(dir.Path()) + "/" + c.expectedPrefix + Hex(number) + ".TMP";
    EXPECT_EQ(Upper(Slashes(name)), Upper(expected)) << c.comment;
    EXPECT_EQ(SizeOf(name), 0) << c.comment << ": the file is made, empty";
    // The files of earlier rows still exist here, so the rows that ask for "Wox" in the same
    // directory must get different numbers. This is why the deletions wait until after the loop.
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
  EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "Wox", 0x1A2B, name), 0x1A2Bu) << GetLastError();
  EXPECT_EQ(Upper(Slashes(name)), Upper(Slashes(dir.Path()) + "/Wox1A2B.TMP"));
  // SizeOf gives -1 when the attributes cannot be read, here because no file of that name exists.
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
    // Both rows expect ERROR_DIRECTORY, not the ERROR_PATH_NOT_FOUND that opening a file below
    // such a path gives.
    EXPECT_EQ(GetLastError(), kDirectory) << c.comment;
  }
}

}  // namespace
}  // namespace platform_test
