// Conformance tests of GetFullPathNameA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

namespace platform_test {
namespace {

TEST(GetFullPathNameA, ResolvesLexicallyAsWin32Does) {
  TempDir dir;
  const std::string base = FullPath(dir.Path());
  ASSERT_FALSE(base.empty()) << GetLastError();
  EXPECT_EQ(Slashes(base), Slashes(dir.Path()));
  static const char kBaseName[] = "<the directory's name>";
  const std::string baseName = dir.path().filename().string();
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
    LPSTR filePart = buffer + 1;  // sentinel
    SetLastError(kSentinelError);
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, &filePart);
    const DWORD error = GetLastError();
    ASSERT_GT(length, 0u) << c.comment << ": last error " << error;
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH)) << c.comment;
    EXPECT_EQ(std::strlen(buffer), length) << c.comment;
    EXPECT_EQ(Slashes(buffer), Slashes(base) + c.expected) << c.comment;
    if (c.filePart == nullptr) {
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
  if (current.back() != '/') current += '/';
  EXPECT_EQ(Slashes(FullPath("x\\y")), current + "x/y");
  EXPECT_EQ(Slashes(FullPath("x\\..\\y")), current + "y");
}

TEST(GetFullPathNameA, NeverClimbsAboveTheRoot) {
  TempDir dir;
  std::string name = dir.Path();
  for (int i = 0; i < 30; ++i) name += "\\..";
  name += "\\b";
  const std::string root = Slashes(dir.path().root_path().string());
  EXPECT_EQ(Slashes(FullPath(name)), root + "b");
}

TEST(GetFullPathNameA, ShortBufferGetsTheSizeNeeded) {
  TempDir dir;
  const std::string full = FullPath(dir.Path("abc"));
  ASSERT_FALSE(full.empty()) << GetLastError();
  const DWORD length = static_cast<DWORD>(full.size());
  std::vector<char> buffer(full.size() + 8, 'x');
  // Room for the terminator: the length without it.
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), length + 1, buffer.data(), nullptr), length);
  // One byte short: the size needed with the terminator, and the buffer is untouched.
  std::fill(buffer.begin(), buffer.end(), 'x');
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), length, buffer.data(), nullptr), length + 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetFullPathNameA(dir.Path("abc").c_str(), 0, nullptr, nullptr), length + 1);
}

}  // namespace
}  // namespace platform_test
