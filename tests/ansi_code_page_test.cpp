// Names in the ANSI code page the process runs with: Windows-1252 in the
// suites, and code page 932 in a run of its own under Wine (ja_JP). The
// expectations come from the system itself: replacement regardless of case
// must find what CompareStringA finds, and a name whose two-byte characters
// end in 0x5C ('\' as a single byte) must come back as the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"

namespace packing {
namespace {

// Set by the run under code page 932, so that a run that did not get the
// code page cannot pass unnoticed.
TEST(AnsiCodePage, IsTheOneTheRunAskedFor) {
  const char* expected = std::getenv("PAK_TEST_DOUBLE_BYTE");
  const bool doubleByte = expected != nullptr && std::string(expected) == "1";
  EXPECT_EQ(IsDBCSLeadByte(0x82) != FALSE, doubleByte) << "0x82 starts a two-byte character in 932 only";
}

std::string Lower(std::string name) {
  if (!name.empty()) CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

// The walk over the entries that replacement stands for: is `stored` the
// name that the added file `added` (lower-cased first) replaces?
bool WalkFindsIt(const std::string& stored, const std::string& added) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, stored.c_str(), -1,
                        Lower(added).c_str(), -1) == CSTR_EQUAL;
}

class AnsiCodePageTest : public PackTest {};

TEST_F(AnsiCodePageTest, ReplacementRegardlessOfCaseFindsWhatCompareStringFinds) {
  // Each name must be text in the code page that runs: a lone lead byte of
  // 932 is none, nor are the bytes 0x81 and 0x8D of 1252.
  enum { Both, Only1252, Only932 };
  const struct {
    const char* why;
    std::string stored;
    std::string added;
    int where;
  } cases[] = {
      {"ASCII letters", "readme.txt", "README.TXT", Both},
      {"different names", "abc", "abd", Both},
      {"full-width B and b in 932", "\x82\x61.txt", "\x82\x82.TXT", Both},
      {"full-width AB and Ab in 932", "\x82\x60\x82\x61", "\x82\x60\x82\x82", Both},
      {"katakana a and small a differ in 932", "\x83\x41", "\x83\x40", Both},
      {"two kanji, exactly", "\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B", Both},
      {"Windows-1252 accented letters", "\xC9t\xE9.txt", "\xE9T\xC9.TXT", Only1252},
      {"sharp s and ss", "ss", "\xDF", Only1252},
      {"ae ligature", "ae", "\xE6", Only1252},
      {"a soft hyphen weighs nothing", "a\xAD" "b", "AB", Only1252},
      {"full-width A and a", "\x82\x60", "\x82\x81", Only932},
      {"hiragana a and katakana a", "\x82\xA0", "\x83\x41", Only932},
      {"half-width and full-width katakana a", "\xB1", "\x83\x41", Only932},
  };
  const bool doubleByte = IsDBCSLeadByte(0x82) != FALSE;
  for (const auto& c : cases) {
    if (c.where == (doubleByte ? Only1252 : Only932)) continue;
    SCOPED_TRACE(c.why);
    WriteArchive(ArchiveBuilder().Add("other", "o").Add(c.stored, "old").Build());
    TestHost run;
    SourceSelection selection = Files({{c.added, "new"}});
    ASSERT_EQ(Plugin().PackToArchive(&run, archive.c_str(), "", 0, source.c_str(),
                                     &SourceSelection::Next, selection.Context()),
              TRUE);
    const Contents expected =
        WalkFindsIt(c.stored, c.added)
            ? Contents{{"other", "o"}, {Lower(c.added), "new"}}
            : Contents{{"other", "o"}, {c.stored, "old"}, {Lower(c.added), "new"}};
    EXPECT_EQ(EntriesOf(Now()), expected);
    EXPECT_TRUE(run.messages.empty());
    DeleteFileA((source + "\\" + c.added).c_str());
  }
}

// The name with '\' at character boundaries taken as '/', as stored.
std::string Stored(const std::string& hostName) {
  std::string name = hostName;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (IsDBCSLeadByte(static_cast<BYTE>(name[at])) && at + 1 < name.size()) {
      ++at;
    } else if (name[at] == '\\') {
      name[at] = '/';
    }
  }
  return name;
}

// The part behind the last '\' at a character boundary.
std::string FileName(const std::string& hostName) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < hostName.size(); ++at) {
    if (IsDBCSLeadByte(static_cast<BYTE>(hostName[at])) && at + 1 < hostName.size()) {
      ++at;
    } else if (hostName[at] == '\\') {
      start = at + 1;
    }
  }
  return hostName.substr(start);
}

std::string ReadAnsi(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[64];
  DWORD read = 0;
  ReadFile(h, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(h);
  return std::string(buffer, read);
}

// Kanji and katakana whose second byte is 0x5C: a file of that name, one
// component in 932, two in 1252. Added, found, extracted and deleted, it
// stays the file it was.
TEST_F(AnsiCodePageTest, NamesWithTheByte5CComeBackAsTheSameFile) {
  const std::vector<std::string> names = {"\x95\x5C.txt", "\x83\x5C\x83\x74\x83\x67"};
  for (const std::string& name : names) {
    SCOPED_TRACE(Stored(name));
    const std::string target = HostPath(dir.Path("out"));
    CreateDirectoryA(target.c_str(), nullptr);
    WriteArchive("");
    SourceSelection selection = Files({{name, "data"}});
    TestHost run;
    ASSERT_EQ(Plugin().PackToArchive(&run, archive.c_str(), "", 0, source.c_str(),
                                     &SourceSelection::Next, selection.Context()),
              TRUE);
    EXPECT_EQ(EntriesOf(Now()), (Contents{{Stored(name), "data"}}));

    // Listed at the place of the host's path: a 0x5C that ends a two-byte
    // character splits nothing.
    TestListing listing(run);
    ASSERT_EQ(Plugin().ListArchive(&run, archive.c_str(), &listing), TRUE);
    ASSERT_EQ(listing.records.size(), 1u);
    const ListedRecord& listed = listing.records[0];
    EXPECT_EQ(listed.directory.empty() ? listed.name : listed.directory + "\\" + listed.name, name);

    // One entry by its path: the file under its own name.
    EXPECT_EQ(Plugin().UnpackOneFile(&run, archive.c_str(), name.c_str(), target.c_str()), TRUE);
    EXPECT_EQ(ReadAnsi(target + "\\" + FileName(name)), "data");
    DeleteFileA((target + "\\" + FileName(name)).c_str());

    // The whole archive: the entry's full path. Where the name holds a
    // directory, the test host would make it by a name in UTF-8, which the
    // plug-in's ANSI path does not reach: 1252 keeps to one component here.
    if (Stored(name).find('/') == std::string::npos) {
      EXPECT_EQ(Plugin().UnpackWholeArchive(&run, archive.c_str(), "*", target.c_str()), TRUE);
      EXPECT_EQ(ReadAnsi(target + "\\" + name), "data");
    }

    // Deleted by the name as the host selects it.
    Selection doomed;
    doomed.items = {{name, false, 4}};
    EXPECT_EQ(Plugin().DeleteFromArchive(&run, archive.c_str(), "", &Selection::Next, doomed.Context()),
              TRUE);
    EXPECT_EQ(EntriesOf(Now()), Contents{});
    EXPECT_TRUE(run.messages.empty()) << run.messages[0].text;

    std::filesystem::remove_all(LocalPath(target));
    std::filesystem::remove_all(LocalPath(source));
    std::filesystem::create_directories(LocalPath(source));
  }
}

}  // namespace
}  // namespace packing
