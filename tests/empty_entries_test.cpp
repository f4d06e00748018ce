// An entry of size 0 reads nothing, wherever its offset points: every
// extraction writes it as an empty file, and deleting or replacing another
// entry keeps it, at an offset inside the changed file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/archive_invariants.h"

namespace {

using packing::PackTest;
using Tree = std::vector<std::pair<std::string, std::string>>;

// e (size 0) first in directory order, so that every later entry of a
// selection is written after it; a at 12 (4 bytes), b at 16 (4), c at 20
// (2), and the directory of four records at 22, to 278.
constexpr std::uint32_t DirectoryStart = 22;
constexpr std::uint32_t FileSize = DirectoryStart + 4 * 64;

std::string WithEmptyAt(std::uint32_t offset) {
  std::string bytes = ArchiveBuilder().Add("e", "").Add("a", "AAAA").Add("b", "BBBB").Add("c", "CC").Build();
  PatchRecord(bytes, 0, RecordField::Offset, offset);
  return bytes;
}

const struct {
  const char* what;
  std::uint32_t offset;
} EmptyOffsets[] = {
    {"at offset 0, in the header", 0},
    {"at offset 11, in the header", 11},
    {"inside a's data", 14},
    {"inside the directory", DirectoryStart + 30},
    {"at the end of the file", FileSize},
    {"one byte past the end of the file", FileSize + 1},
    {"far past the end of the file", 0x7FFFFFF0u},
    {"at 0xFFFFFFFF", 0xFFFFFFFFu},
};

const Tree Everything = {{"a", "AAAA"}, {"b", "BBBB"}, {"c", "CC"}, {"e", ""}};

class EmptyEntries : public PackTest {
 protected:
  // A fresh, empty target directory.
  std::string Target() {
    const std::string target = dir.Path("out" + std::to_string(++targets_));
    std::filesystem::create_directory(LocalPath(target));
    return target;
  }
  void ExpectTidy(BOOL result) {
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(JoinViolations(CheckHostAfterCall(host, result, false)), "");
    EXPECT_EQ(JoinViolations(CheckReleased(archive)), "");
  }
  // The record of e after a change: listed, of size 0, inside the file.
  void ExpectEmptyInside(const std::string& bytes) {
    const ParsedArchive parsed = ParseArchive(bytes);
    bool found = false;
    for (const ParsedEntry& entry : parsed.entries) {
      if (entry.name != "e") continue;
      found = true;
      EXPECT_EQ(entry.size, 0u);
      EXPECT_LE(entry.offset, parsed.fileSize) << packing::Shape(bytes);
    }
    EXPECT_TRUE(found) << packing::Shape(bytes);
  }

 private:
  int targets_ = 0;
};

TEST_F(EmptyEntries, AreExtractedAsEmptyFilesWhateverTheirOffset) {
  for (const auto& row : EmptyOffsets) {
    SCOPED_TRACE(row.what);
    WriteArchive(WithEmptyAt(row.offset));

    std::string target = Target();
    Selection selection{{"e"}, {"a"}, {"b"}, {"c"}};
    ExpectTidy(Plugin().UnpackArchive(&host, archive.c_str(), target.c_str(), "", &Selection::Next,
                                      selection.Context()));
    EXPECT_EQ(TreeContents(target), Everything) << "a selection";

    target = Target();
    ExpectTidy(Plugin().UnpackOneFile(&host, archive.c_str(), "e", target.c_str()));
    EXPECT_EQ(TreeContents(target), (Tree{{"e", ""}})) << "one entry";

    target = Target();
    ExpectTidy(Plugin().UnpackWholeArchive(&host, archive.c_str(), "*", target.c_str()));
    EXPECT_EQ(TreeContents(target), Everything) << "by masks";
  }
}

TEST_F(EmptyEntries, StayWhenAnotherEntryIsDeletedOrReplaced) {
  for (const auto& row : EmptyOffsets) {
    SCOPED_TRACE(row.what);
    const std::string before = WithEmptyAt(row.offset);

    // Deleting a moves everything behind it.
    WriteArchive(before);
    Selection selection{{"a"}};
    ExpectTidy(Plugin().DeleteFromArchive(&host, archive.c_str(), "", &Selection::Next,
                                          selection.Context()));
    AllowedChange deleted;
    deleted.mayRemove = [](const ParsedEntry& entry) { return entry.name == "a"; };
    EXPECT_EQ(JoinViolations(CheckArchiveChange(before, Now(), deleted)), "");
    EXPECT_EQ(packing::EntriesOf(Now()), (packing::Contents{{"e", ""}, {"b", "BBBB"}, {"c", "CC"}}));
    ExpectEmptyInside(Now());

    // Adding b again removes the old b and writes the new one.
    WriteArchive(before);
    SourceSelection files = Files({{"b", "new b"}});
    ExpectTidy(Pack(files));
    AllowedChange replaced;
    replaced.mayReplace = [](const ParsedEntry& entry) { return entry.name == "b"; };
    replaced.added = {{"b", "new b"}};
    EXPECT_EQ(JoinViolations(CheckArchiveChange(before, Now(), replaced)), "");
    EXPECT_EQ(packing::EntriesOf(Now()),
              (packing::Contents{{"e", ""}, {"a", "AAAA"}, {"c", "CC"}, {"b", "new b"}}));
    ExpectEmptyInside(Now());
  }
}

}  // namespace
