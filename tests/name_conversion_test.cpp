// Both directions of the entry name conversion, with every variant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/name_conversion.h"

namespace {

using namespace pak;

struct ArchiveToHostCase {
  const char* name;      // as stored in the archive
  const char* expected;  // host form
  int replacements;      // ".." components written as "__$UPDIR"
};

void CountReplacement(void* context) { ++*static_cast<int*>(context); }

std::string ToHost(const char* name, int* replacements,
                   ArchiveToHostTrack* track = nullptr, std::size_t skip = 0) {
  char out[260];
  std::memset(out, '#', sizeof out);
  ArchiveToHostTrack local;
  const bool fits = ArchiveToHostPath({name, name + skip, name + std::strlen(name)}, out, sizeof out,
                                      {CountReplacement, replacements}, track ? track : &local);
  EXPECT_TRUE(fits) << name;
  return out;
}

TEST(ArchiveToHostPath, ConvertsSeparatorsAndUpdirComponents) {
  const ArchiveToHostCase cases[] = {
      {"../x", "__$UPDIR\\x", 1},
      {"a/../../b", "a\\__$UPDIR\\__$UPDIR\\b", 2},
      {"a/..", "a\\..", 0},          // ".." at the end stays
      {"..", "..", 0},               // a name that is just ".."
      {"a../b", "a..\\b", 0},        // not a whole component
      {"a/.../b", "a\\...\\b", 0},   // three dots are a name
      {"../a/../b/../c", "__$UPDIR\\a\\__$UPDIR\\b\\__$UPDIR\\c", 3},
      {"..\\x", "__$UPDIR\\x", 1},    // a stored '\' separates like '/'
      {"a\\b/c", "a\\b\\c", 0},
      {"a/..\\..\\b", "a\\__$UPDIR\\__$UPDIR\\b", 2},
      {"a..b/c", "a..b\\c", 0},
      {"/a/b", "\\a\\b", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    int replacements = 0;
    EXPECT_EQ(ToHost(c.name, &replacements), c.expected) << c.name;
    EXPECT_EQ(replacements, c.replacements) << c.name;
  }
}

TEST(ArchiveToHostPath, ComponentTestLooksAtTheWholeNameNotTheStart) {
  // Extracting d/../x behind the current directory d/ starts at "../x": the
  // ".." follows a '/' of the whole name, so it is replaced.
  int replacements = 0;
  EXPECT_EQ(ToHost("d/../x", &replacements, nullptr, 2), "__$UPDIR\\x");
  EXPECT_EQ(replacements, 1);
  // Starting inside a component: "x../y" from its 'x' has no component start before "..".
  replacements = 0;
  EXPECT_EQ(ToHost("ax../y", &replacements, nullptr, 1), "x..\\y");
  EXPECT_EQ(replacements, 0);
}

TEST(ArchiveToHostPath, TracksSeparatorNameLengthAndDot) {
  struct Case {
    const char* name;
    int lastSeparator;  // offset of the last '\' written for a '/', -1 when none
    std::size_t nameLength;
    int dotEnd;         // offset just behind the last '.' of the last component, -1 when none
  } cases[] = {
      {"readme.txt", -1, 10, 7},
      {"a/b/c", 3, 1, -1},
      {"a/x.tar.gz", 1, 8, 8},
      {"../x", 8, 1, -1},   // "__$UPDIR" counts 8 but is followed by a separator
      {"a/..x", 1, 3, 4},   // a copied ".." counts 2 and sets the dot
      {"a/", 1, 0, -1},
      {"x.y/z", 3, 1, -1},  // a '/' resets the dot
      {"..", -1, 2, 2},
  };
  for (const auto& c : cases) {
    int replacements = 0;
    ArchiveToHostTrack track;
    char out[260];
    ASSERT_TRUE(ArchiveToHostPath({c.name, c.name, c.name + std::strlen(c.name)}, out, sizeof out,
                                  {CountReplacement, &replacements},
                                  &track));
    EXPECT_EQ(track.lastSeparator ? track.lastSeparator - out : -1, c.lastSeparator) << c.name;
    EXPECT_EQ(track.nameLength, c.nameLength) << c.name;
    EXPECT_EQ(track.dotEnd ? track.dotEnd - out : -1, c.dotEnd) << c.name;
  }
}

TEST(ArchiveToHostPath, StopsAtTheEndOfTheFieldAndAtTheBufferEnd) {
  const char field[4] = {'a', '/', 'b', 'c'};  // no terminator inside
  char out[16];
  ASSERT_TRUE(ArchiveToHostPath({field, field, field + 3}, out, sizeof out,
                                {}, nullptr));
  EXPECT_STREQ(out, "a\\b");

  // "../abc" becomes "__$UPDIR\abc", 12 characters: too long for 9 bytes.
  const char* name = "../abc";
  char small[9];
  std::memset(small, '#', sizeof small);
  EXPECT_FALSE(ArchiveToHostPath({name, name, name + 6}, small, sizeof small,
                                 {}, nullptr));
  EXPECT_NE(std::memchr(small, '\0', sizeof small), nullptr) << "the buffer stays terminated";
}

struct HostToArchiveCase {
  const char* input;
  HostPathVariant variant;
  const char* expected;
};

std::string ToArchive(const char* input, HostPathVariant variant, bool endIsListEnd = true,
                      int* lastSlash = nullptr) {
  char out[260];
  std::memset(out, '#', sizeof out);
  const ArchiveFormPath converted =
      HostToArchivePath(input, std::strlen(input), variant, out, sizeof out, endIsListEnd);
  EXPECT_TRUE(converted.fits) << input;
  EXPECT_EQ(converted.length, std::strlen(out)) << input;
  if (lastSlash) *lastSlash = converted.hasSlash ? static_cast<int>(converted.lastSlash) : -1;
  return out;
}

TEST(HostToArchivePath, FollowsTheRulesOfEachVariant) {
  using V = HostPathVariant;
  const HostToArchiveCase cases[] = {
      {"\\__$UPDIR\\a", V::EntryPath, "../a"},
      {"\\__$UPDIR\\a", V::CurrentPath, "../a/"},
      {"__$UPDIR", V::EntryPath, ".."},
      {"__$UPDIRx", V::EntryPath, "__$UPDIRx"},      // followed by another character
      {"__$UP\\a", V::EntryPath, "__$UP/a"},         // a broken match, then '\' still converts
      {"a__$UPDIR", V::EntryPath, "a.."},            // recognised inside a component
      {"___$UPDIR", V::EntryPath, "___$UPDIR"},      // no character is looked at twice
      {"\\\\a", V::EntryPath, "/a"},                 // only one leading '\' is dropped
      {"", V::CurrentPath, ""},                      // the top level: no '/' appended
      {"\\", V::CurrentPath, ""},
      {"\\docs", V::CurrentPath, "docs/"},
      {"docs\\sub", V::CurrentPath, "docs/sub/"},
      {"__$UPDIR\\x", V::CurrentPath, "../x/"},
      {"\\a", V::MaskItem, "/a"},                    // masks keep a leading '\'
      {"docs\\*.txt", V::MaskItem, "docs/*.txt"},
      {"__$UPDIR", V::SelectedName, ".."},
      {"__$UPDIR\\b", V::SelectedName, "..\\b"},     // '\' kept in selected names
      {"a\\b", V::SelectedName, "a\\b"},
      {"a__$UPDIR", V::SelectedName, "a__$UPDIR"},   // only at the start
      {"\\x", V::SelectedName, "\\x"},
      {"__$UPDIR\\x", V::PackedName, "../x"},
      {"sub\\B.TXT", V::PackedName, "sub/B.TXT"},
      {"\\a", V::PackedName, "/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToArchive(c.input, c.variant), c.expected) << c.input;
}

TEST(HostToArchivePath, MaskItemEndsInUpdirOnlyAtTheEndOfTheList) {
  // "__$UPDIR;*.txt": the first item ends at ';', so it stays as it is.
  EXPECT_EQ(ToArchive("__$UPDIR", HostPathVariant::MaskItem, false), "__$UPDIR");
  // "*.txt;__$UPDIR": the last item ends the list and becomes "..".
  EXPECT_EQ(ToArchive("__$UPDIR", HostPathVariant::MaskItem, true), "..");
  EXPECT_EQ(ToArchive("__$UPDIR\\a", HostPathVariant::MaskItem, false), "../a");
}

TEST(HostToArchivePath, ReportsTheLastSlash) {
  int lastSlash = 7;
  ToArchive("\\docs\\readme.txt", HostPathVariant::EntryPath, true, &lastSlash);
  EXPECT_EQ(lastSlash, 4);
  ToArchive("readme.txt", HostPathVariant::EntryPath, true, &lastSlash);
  EXPECT_EQ(lastSlash, -1);
  ToArchive("\\\\x", HostPathVariant::EntryPath, true, &lastSlash);
  EXPECT_EQ(lastSlash, 0);
  ToArchive("docs", HostPathVariant::CurrentPath, true, &lastSlash);
  EXPECT_EQ(lastSlash, -1) << "the appended '/' is not counted";
}

TEST(HostToArchivePath, RefusesWhatDoesNotFit) {
  const std::string longPath(300, 'a');
  char out[260];
  EXPECT_FALSE(HostToArchivePath(longPath.c_str(), longPath.size(), HostPathVariant::EntryPath, out,
                                 sizeof out)
                   .fits);
  EXPECT_EQ(std::string(out), std::string(259, 'a')) << "as much as fits, terminated";
  // 259 characters fit with the terminator; the current path's '/' makes 260, which does not.
  const std::string fits(259, 'b');
  const ArchiveFormPath entry =
      HostToArchivePath(fits.c_str(), fits.size(), HostPathVariant::EntryPath, out, sizeof out);
  EXPECT_TRUE(entry.fits);
  EXPECT_EQ(entry.length, 259u);
  EXPECT_FALSE(HostToArchivePath(fits.c_str(), fits.size(), HostPathVariant::CurrentPath, out,
                                 sizeof out)
                   .fits);
}

}  // namespace
