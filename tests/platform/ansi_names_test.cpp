// Conformance tests of names in the ANSI code page (Windows-1252): the file functions
// take and hand out Windows-1252, and the file system holds the names in its own form,
// which std::filesystem reads here as UTF-8 on every system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "tests/platform/platform_test_support.h"
#include "tests/support/files.h"

#ifndef _WIN32
#include "platform/posix/ansi_names.h"
#endif

namespace platform_test {
namespace {

namespace fs = std::filesystem;

// The names in `directory` as the file system holds them, in UTF-8.
std::vector<std::string> Listing(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& item : fs::directory_iterator(directory, ec))
    names.push_back(item.path().filename().u8string());
  return names;
}

std::string ReadThrough(const std::string& path) {
  HANDLE file = Open(path, kRead, kShareNone, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open: error " + std::to_string(GetLastError()) + ">";
  char buffer[64];
  DWORD read = 0;
  ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

// The current directory from here to the end of the scope.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const fs::path& directory) : before_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~CurrentDirectoryScope() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(AnsiNames, FilesAndDirectoriesAreNamedInUtf8OnDisk) {
  const struct {
    const char* comment;
    const char* directory;  // Windows-1252, "" for none
    const char* file;
    const char* directoryOnDisk;  // UTF-8
    const char* fileOnDisk;
  } cases[] = {
      {"Latin-1 letters and a space", "", "Caf\xE9 \xC9t\xE9.wav", "",
       "Caf\xC3\xA9 \xC3\x89t\xC3\xA9.wav"},
      {"in an accented directory", "na\xEFve", "\xFC.txt", "na\xC3\xAFve", "\xC3\xBC.txt"},
      {"the euro sign, 0x80", "", "\x80.txt", "", "\xE2\x82\xAC.txt"},
      {"letters of 0x80-0x9F", "", "\x8A\x9F.txt", "", "\xC5\xA0\xC5\xB8.txt"},
      {"punctuation of 0x80-0x9F", "", "\x93q\x94\x85", "", "\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\xA6"},
      // Windows maps them to the control characters of the same number; no name fails.
      {"the five undefined bytes", "\x81\x8D", "\x8F\x90\x9D", "\xC2\x81\xC2\x8D",
       "\xC2\x8F\xC2\x90\xC2\x9D"},
  };
  for (const auto& c : cases) {
    TempDir root;
    std::string parent = root.Path();
    fs::path parentOnDisk = root.path();
    if (c.directory[0] != '\0') {
      parent += std::string("\\") + c.directory;
      parentOnDisk /= fs::u8path(c.directoryOnDisk);
      ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr)) << c.comment << ": " << GetLastError();
      EXPECT_EQ(Listing(root.path()), std::vector<std::string>{c.directoryOnDisk}) << c.comment;
      EXPECT_EQ(GetFileAttributesA(parent.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
          << c.comment;
    }
    const std::string path = parent + "\\" + c.file;
    HANDLE file = Open(path, kWrite, kShareNone, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.comment << ": " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "data", 4, &written, nullptr)) << c.comment;
    CloseHandle(file);

    EXPECT_EQ(Listing(parentOnDisk), std::vector<std::string>{c.fileOnDisk}) << c.comment;
    EXPECT_EQ(SizeOf(path), 4) << c.comment;
    EXPECT_EQ(ReadThrough(path), "data") << c.comment;
    EXPECT_TRUE(DeleteFileA(path.c_str())) << c.comment << ": " << GetLastError();
    EXPECT_EQ(Listing(parentOnDisk), std::vector<std::string>{}) << c.comment;
    if (c.directory[0] != '\0') {
      EXPECT_TRUE(RemoveDirectoryA(parent.c_str())) << c.comment << ": " << GetLastError();
      EXPECT_EQ(Listing(root.path()), std::vector<std::string>{}) << c.comment;
    }
  }
}

// What Windows gives for each byte of 0x80-0x9F, in UTF-8; from 0xA0 up a byte is the
// character of the same number.
const char* const kUtf8Of80To9F[32] = {
    "\xE2\x82\xAC", "\xC2\x81",     "\xE2\x80\x9A", "\xC6\x92",     "\xE2\x80\x9E", "\xE2\x80\xA6",
    "\xE2\x80\xA0", "\xE2\x80\xA1", "\xCB\x86",     "\xE2\x80\xB0", "\xC5\xA0",     "\xE2\x80\xB9",
    "\xC5\x92",     "\xC2\x8D",     "\xC5\xBD",     "\xC2\x8F",     "\xC2\x90",     "\xE2\x80\x98",
    "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xCB\x9C",     "\xE2\x84\xA2", "\xC5\xA1",     "\xE2\x80\xBA", "\xC5\x93",     "\xC2\x9D",
    "\xC5\xBE",     "\xC5\xB8",
};

TEST(AnsiNames, EveryByteIsTheCharacterThatWindows1252Gives) {
  TempDir dir;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string expected = "x";
    if (byte < 0xA0) {
      expected += kUtf8Of80To9F[byte - 0x80];
    } else {
      expected += static_cast<char>(0xC0 | (byte >> 6));
      expected += static_cast<char>(0x80 | (byte & 0x3F));
    }
    const std::string path = dir.Path() + "\\x" + static_cast<char>(byte);
    HANDLE file = Open(path, kWrite, kShareNone, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "byte 0x" << std::hex << byte << ": " << GetLastError();
    CloseHandle(file);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{expected}) << "byte 0x" << std::hex << byte;
    // One at a time: Windows would take 0xE9 and 0xC9 for one name.
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "byte 0x" << std::hex << byte;
  }
}

TEST(AnsiNames, TemporaryAndFullNamesAreHandedOutInWindows1252) {
  TempDir root;
  const std::string directory = root.Path() + "\\\xC9t\xE9";
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr)) << GetLastError();
  const fs::path directoryOnDisk = root.path() / fs::u8path("\xC3\x89t\xC3\xA9");

  char name[MAX_PATH];
  std::memset(name, 'x', sizeof name);
  ASSERT_NE(GetTempFileNameA(directory.c_str(), "Wox", 0, name), 0u) << GetLastError();
  EXPECT_EQ(Slashes(name).rfind(Slashes(directory) + "/Wox", 0), 0u) << name;
  const std::vector<std::string> made = Listing(directoryOnDisk);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Upper(made[0]), Upper(Slashes(name).substr(Slashes(directory).size() + 1)));
  EXPECT_TRUE(DeleteFileA(name)) << GetLastError();

  // A relative name is joined to the current directory, both in Windows-1252.
  const std::string rootFull = FullPath(root.Path());
  ASSERT_FALSE(rootFull.empty()) << GetLastError();
  CurrentDirectoryScope inside(directoryOnDisk);
  EXPECT_EQ(Slashes(FullPath("caf\xE9")), Slashes(rootFull) + "/\xC9t\xE9/caf\xE9");
}

TEST(AnsiNames, ACurrentDirectoryOutsideWindows1252IsNeverHandedOut) {
  TempDir root;
  const fs::path directory = root.path() / fs::u8path("p\xC4\x81");  // a macron
  fs::create_directory(directory);
  CurrentDirectoryScope inside(directory);
  // Relative names still work: the system resolves them.
  HANDLE file = Open("x", kWrite, kShareNone, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(file);

  char full[MAX_PATH] = "sentinel";
  SetLastError(kSentinelError);
  const DWORD length = GetFullPathNameA("x", MAX_PATH, full, nullptr);
#ifdef _WIN32
  // Win32 hands out a best fit ("pa") or '?', which names no file or another one.
  ASSERT_GT(length, 0u) << GetLastError();
  EXPECT_EQ(GetFileAttributesA(full), INVALID_FILE_ATTRIBUTES) << full;
#else
  // Our layer refuses with the code Win32 gives when such a name is used.
  EXPECT_EQ(length, 0u) << full;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_STREQ(full, "sentinel");
#endif
  EXPECT_EQ(Listing(directory), std::vector<std::string>{"x"});
}

#ifndef _WIN32
// The conversions of the POSIX layer itself.
using posix_layer::AnsiToUtf8;
using posix_layer::Utf8ToAnsi;

TEST(AnsiNames, EveryByteComesBackFromUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string back;
  ASSERT_TRUE(Utf8ToAnsi(AnsiToUtf8(all), &back));
  EXPECT_EQ(back, all);
}

TEST(AnsiNames, Utf8WithoutAnAnsiFormIsRefused) {
  const struct {
    const char* comment;
    const char* utf8;
  } cases[] = {
      {"a raw Latin-1 byte, not UTF-8", "caf\xE9"},
      {"a stray continuation byte", "\x80"},
      {"a cut two-byte sequence", "caf\xC3"},
      {"a cut three-byte sequence", "\xE2\x82"},
      {"an overlong '/'", "a\xC0\xAF" "b"},
      {"an overlong three-byte '/'", "a\xE0\x80\xAF" "b"},
      {"a surrogate", "\xED\xA0\x80"},
      {"a byte that UTF-8 never uses", "\xFF"},
      {"a macron: no best fit to 'a'", "\xC4\x81"},
      {"a C1 control that the code page gives no byte", "\xC2\x80"},
      {"a CJK character", "\xE4\xB8\xAD"},
      {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string ansi = "untouched";
    EXPECT_FALSE(Utf8ToAnsi(c.utf8, &ansi)) << c.comment;
    EXPECT_EQ(ansi, "untouched") << c.comment;
  }
}
#endif

}  // namespace
}  // namespace platform_test
