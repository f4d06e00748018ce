// Deleting a selection through the entry point: the order of events, what a
// selection takes, the file after a completed and an interrupted deletion,
// refused layouts and failed allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/fault.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"
#include "tests/support/sample_archives.h"

namespace {

// One archive file in a fresh directory, deleted from through the entry point.
class DeleteTest : public testing::Test {
 protected:
  void Write(const std::string& bytes) {
    original = bytes;
    WriteFileBytes(path, bytes);
  }
  // The selection is taken by value, so a call can be given a braced list and the list lives until
  // DeleteFromArchive returns; the entry point walks it through Selection::Next and its context.
  // TRUE is also the answer for a deletion the user interrupted.
  BOOL Delete(Selection selection, const char* currentPath = "") {
    return Plugin().DeleteFromArchive(&host, path.c_str(), currentPath, &Selection::Next,
                                      selection.Context());
  }
  std::string Now() const { return ReadFileBytes(path); }
  // Host-form paths as the listing shows them, in directory order.
  std::vector<std::string> Listed() const {
    // A host of its own, so that listing the archive adds no calls to `host`, whose record the
    // tests compare.
    TestHost listHost;
    TestListing listing(listHost);
    EXPECT_EQ(Plugin().ListArchive(&listHost, path.c_str(), &listing), TRUE);
    return listing.Paths();
  }

  // One selection per case over an archive of `names` (each holding "<name>"):
  // afterwards exactly the `removed` names are gone, the others keep their data.
  struct SelectionCase {
    const char* what;
    const char* currentPath;
    std::vector<SelectedItem> selection;
    // Stored names with '/', while the selection and currentPath are in host form with '\'.
    std::set<std::string> removed;
  };
  void ExpectSelectionsRemove(const std::vector<std::string>& names,
                              const std::vector<SelectionCase>& cases);

  // Has to stand in front of path, whose initialiser uses it: members are built in the order they
  // are declared and destroyed in the reverse one.
  TempDir dir;
  std::string path = dir.Path("d.pak");
  std::string original;
  TestHost host;
};

// The entries of `bytes` as name -> data, for comparisons that ignore offsets.
std::vector<std::pair<std::string, std::string>> Contents(const ParsedArchive& archive) {
  // A list and not a map: the directory order counts, and two entries of one name stay two.
  std::vector<std::pair<std::string, std::string>> out;
  for (const ParsedEntry& e : archive.entries) out.emplace_back(e.name, e.data);
  return out;
}

void DeleteTest::ExpectSelectionsRemove(const std::vector<std::string>& names,
                                        const std::vector<SelectionCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveBuilder builder;
    // Each entry's data repeat its name, "<ab>" for ab, so data moved to the wrong entry show up
    // as a mismatch.
    for (const std::string& n : names) builder.Add(n, "<" + n + ">");
    Write(builder.Build());
    Selection selection;
    selection.items = c.selection;
    // A failed ASSERT leaves only this helper, with the remaining cases unrun; the calling test
    // goes on behind it.
    ASSERT_EQ(Delete(selection, c.currentPath), TRUE);
    const ParsedArchive after = ParseArchive(Now());
    ASSERT_TRUE(after.valid);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const std::string& n : names)
      if (!c.removed.count(n)) expected.emplace_back(n, "<" + n + ">");
    EXPECT_EQ(Contents(after), expected);
  }
}

std::string HostForm(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

TEST_F(DeleteTest, ReportsEachRemovedEntryRelativeToTheCurrentDirectory) {
  // Selected below are docs/a.txt with 5 bytes and docs/sub/c with 3, which makes the total of 8.
  // Although sub is named first, a.txt is reported first: removal follows the order of the data.
  Write(ArchiveBuilder()
            .Add("docs/a.txt", "12345")
            .Add("docs/b.txt", "xy")
            .Add("docs/sub/c", "zzz")
            .Add("top", "t")
            .Build());
  ASSERT_EQ(Delete({{"sub", true, 3.0}, {"a.txt", false, 5.0}}, "\\docs"), TRUE);
  // The names are shown without docs/, relative to the current path, and keep the '/' of the
  // stored form.
  const std::vector<HostCall> expected = {
      {"BeginProgress", {texts::DeletingCaption}},
      {"SetProgressText", {"creating file list ..."}},
      {"SetProgressTotal", {"8"}},
      {"SetProgressText", {"deleting: a.txt"}},
      {"StepProgress", {"5"}},
      {"SetProgressText", {"deleting: sub/c"}},
      {"StepProgress", {"3"}},
      {"EndProgress", {}},
  };
  ASSERT_EQ(host.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.calls[i].slot, expected[i].slot) << "call " << i;
    EXPECT_EQ(host.calls[i].args, expected[i].args) << "call " << i << " " << expected[i].slot;
  }
  EXPECT_EQ(Listed(), (std::vector<std::string>{"docs\\b.txt", "top"}));
  EXPECT_TRUE(OpenableExclusively(path));
}

// The file after a completed deletion: header, kept data moved down in their
// order, the directory behind it, and nothing after it.
TEST_F(DeleteTest, CompletedDeletionLeavesTheDirectoryBehindTheCompactedData) {
  // The two entries of TwoEntries have 100 bytes each: a at 12, b at 112, the directory of 2 * 64
  // bytes at 212, the end at 340. Without b the directory goes to 112; without a, b moves to 12
  // and the directory again goes to 112.
  const struct {
    const char* what;
    std::string archive;
    std::vector<SelectedItem> selection;
    std::uint32_t dirOffset;
    std::vector<std::pair<std::string, std::uint32_t>> kept;  // name, new offset
  } cases[] = {
      {"b: nothing moves", TwoEntries(), {{"b"}}, 112, {{"a", 12}}},
      {"a: b moves to 12", TwoEntries(), {{"a"}}, 112, {{"b", 12}}},
      {"both", TwoEntries(), {{"a"}, {"b"}}, 12, {}},
      {"nothing selected: directory written again at its place", TwoEntries(), {}, 212,
       {{"a", 12}, {"b", 112}}},
      {"no name matches, bytes behind the directory dropped",
       ArchiveBuilder().Add("a", RepeatedBytes(100, 'a')).Add("b", RepeatedBytes(100, 'b')).Trailing(30).Build(),
       {{"c"}}, 212, {{"a", 12}, {"b", 112}}},
      {"directory first, nothing selected: the data moves down over it",
       ArchiveBuilder().DirectoryFirst().Add("a", RepeatedBytes(100, 'a')).Add("b", RepeatedBytes(100, 'b')).Build(),
       {}, 212, {{"a", 12}, {"b", 112}}},
      {"directory first, a removed",
       ArchiveBuilder().DirectoryFirst().Add("a", RepeatedBytes(100, 'a')).Add("b", RepeatedBytes(100, 'b')).Build(),
       {{"a"}}, 112, {{"b", 12}}},
      {"a gap between a and b keeps its size in front of b",
       ArchiveBuilder().Add("a", RepeatedBytes(100, 'a')).Gap(9).Add("b", RepeatedBytes(100, 'b')).Build(), {{"a"}},
       121, {{"b", 21}}},
      {"a gap in front of a removed record stays",
       ArchiveBuilder().Add("a", RepeatedBytes(10, 'a')).Gap(5).Add("b", RepeatedBytes(20, 'b')).Add("c", "cc").Build(),
       {{"b"}}, 29, {{"a", 12}, {"c", 27}}},
      {"kept records keep their directory order",
       ArchiveBuilder().Add("z", "zz").Add("m", "m").Add("a", "aaa").Build(), {{"m"}}, 17,
       {{"z", 12}, {"a", 14}}},
  };
  // In the row with 9 free bytes, a, the gap and b start at 12, 112 and 121. Taking out a moves
  // what is behind it down by 100, so b lands at 21 and the directory at 121. The space of an old
  // directory in front of the data is not kept like a gap: with the directory at 12, a moves from
  // 140 to 12.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    Write(c.archive);
    Selection selection;
    selection.items = c.selection;
    ASSERT_EQ(Delete(selection), TRUE);
    const std::string bytes = Now();
    const ParsedArchive after = ParseArchive(bytes);
    ASSERT_TRUE(after.valid);
    EXPECT_EQ(after.dirOffset, c.dirOffset);
    EXPECT_EQ(after.dirLength, 64 * c.kept.size());
    EXPECT_EQ(after.fileSize, after.dirOffset + after.dirLength) << "the file ends with the directory";
    const ParsedArchive before = ParseArchive(c.archive);
    ASSERT_EQ(after.entries.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(after.entries[i].name, c.kept[i].first);
      EXPECT_EQ(after.entries[i].offset, c.kept[i].second) << c.kept[i].first;
      for (const ParsedEntry& e : before.entries) {
        if (e.name == c.kept[i].first) {
          EXPECT_EQ(after.entries[i].data, e.data) << e.name;
        }
      }
    }
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST_F(DeleteTest, GapBehindARemovedRecordEndsUpInFrontOfTheNextRun) {
  // a is at 12, b at 16, the gap at 22 and c at 25. Only the 6 bytes of b go, so the gap moves to
  // 16 and c to 19.
  Write(ArchiveBuilder().Add("a", "aaaa").Add("b", "bbbbbb").Gap(3).Add("c", "cc").Build());
  ASSERT_EQ(Delete({{"b"}}), TRUE);
  const std::string bytes = Now();
  const ParsedArchive after = ParseArchive(bytes);
  ASSERT_EQ(after.entries.size(), 2u);
  EXPECT_EQ(after.entries[1].offset, 12u + 4 + 3) << "3 free bytes stay in front of c";
  EXPECT_EQ(after.entries[1].data, "cc");
}

TEST_F(DeleteTest, SelectionTakesFilesByExactNameAndDirectoriesWithEverythingBelow) {
  // The names are near misses of one another: readme.txt and Readme.txt, docs as an entry beside
  // entries below docs/, docsx as a longer folder, a as a prefix of ab. a\b is stored with a real
  // backslash, and there is no a/b.
  const std::vector<std::string> names = {
      "readme.txt", "Readme.txt", "docs/a.txt", "docs/sub/b.txt", "docsx/a", "docs",
      "ab",         "ac",         "a",          "../x/f",         "../x/..", "a\\b"};
  // The directory flag decides between the two meanings of docs: with it the entries below docs/
  // go and the entry docs stays, without it the reverse. A selection that matches nothing still
  // has to return TRUE and leave each entry in place.
  ExpectSelectionsRemove(names, {
      {"a file at the top level, with case", "", {{"Readme.txt"}}, {"Readme.txt"}},
      {"a directory takes everything below it, at any depth, not docsx", "", {{"docs", true}},
       {"docs/a.txt", "docs/sub/b.txt"}},
      {"an entry named like the directory is a separate file", "", {{"docs", false}}, {"docs"}},
      {"the pattern ab matches neither ac nor a", "", {{"ab"}}, {"ab"}},
      {"a prefix of a name is no match", "", {{"read"}}, {}},
      {"a file in a subdirectory", "\\docs", {{"a.txt"}}, {"docs/a.txt"}},
      {"a current path without a leading backslash", "docs", {{"sub", true}}, {"docs/sub/b.txt"}},
      {"two levels down", "\\docs\\sub", {{"b.txt"}}, {"docs/sub/b.txt"}},
      {"a single backslash is the top level", "\\", {{"a"}}, {"a"}},
      {"__$UPDIR in the current path becomes ..", "\\__$UPDIR\\x", {{"f"}}, {"../x/f"}},
      {"a selected __$UPDIR becomes ..", "\\__$UPDIR\\x", {{"__$UPDIR"}}, {"../x/.."}},
      {"a backslash inside a selected name is kept", "", {{"a\\b"}}, {"a\\b"}},
      {"a file selection does not take a directory's entries", "", {{"docsx"}}, {}},
      {"several items", "", {{"a"}, {"docsx", true}, {"ac"}}, {"a", "docsx/a", "ac"}},
      {"the same entry twice is removed once", "", {{"a"}, {"a"}}, {"a"}},
  });
}

// A host that passes a selection gathered from several directories in one
// call names entries more than one component below the current path: each
// '\' of a selected name stands for a '/' of the stored name.
TEST_F(DeleteTest, NestedNamesSelectFilesAndDirectoriesBelowTheCurrentPath) {
  const std::vector<std::string> names = {"d001/f100.bin", "d001/f101.bin", "d001/sub/x",
                                          "d002/f200.bin", "d002/sub/y",    "d002/sub/z",
                                          "top.bin"};
  // d002\sub without the flag asks for an entry stored as d002/sub. There is none, only entries
  // below it, so nothing is removed.
  ExpectSelectionsRemove(names, {
      {"a file one folder down", "", {{"d001\\f100.bin"}}, {"d001/f100.bin"}},
      {"files of two folders in one call", "", {{"d001\\f101.bin"}, {"d002\\f200.bin"}},
       {"d001/f101.bin", "d002/f200.bin"}},
      {"a folder two levels down, with the directory flag", "", {{"d002\\sub", true}},
       {"d002/sub/y", "d002/sub/z"}},
      {"files and folders mixed with a top-level name", "",
       {{"top.bin"}, {"d001\\sub", true}, {"d002\\sub\\y"}},
       {"top.bin", "d001/sub/x", "d002/sub/y"}},
      {"nested below a current path", "\\d002", {{"sub\\z"}, {"f200.bin"}},
       {"d002/sub/z", "d002/f200.bin"}},
      {"a nested folder name is no file", "", {{"d002\\sub"}}, {}},
  });
}

// Two entries of one name are one name to the host: a delete of it removes
// both, and the name is no longer listed.
TEST_F(DeleteTest, TwoEntriesOfOneNameAreBothRemoved) {
  // The second record of the directory holds the lower offset.
  std::string bytes = ArchiveBuilder().Add("same", "first").Add("same", "other").Add("k", "kk").Build();
  // The builder puts the two 5-byte entries at 12 and 17, and the patches swap these offsets. As
  // both have the same size the layout stays valid, with record 0 now holding "other" and record 1
  // "first".
  PatchRecord(bytes, 1, RecordField::Offset, 12);
  PatchRecord(bytes, 0, RecordField::Offset, 17);
  Write(bytes);
  ASSERT_EQ(Delete({{"same"}}), TRUE);
  const ParsedArchive after = ParseArchive(Now());
  EXPECT_EQ(Contents(after), (std::vector<std::pair<std::string, std::string>>{{"k", "kk"}}));
  EXPECT_EQ(host.progressTexts,
            (std::vector<std::string>{"creating file list ...", "deleting: same", "deleting: same"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DeleteTest, EntriesSharingAnOffsetAreEachRemovedByIdentity) {
  // Two empty entries at one offset, and an entry of data starting there too.
  Write(ArchiveBuilder().Add("e1", "").Add("e2", "").Add("d", "data").Add("k", "kk").Build());
  // e1, e2 and d all start at 12, so the offset cannot tell them apart; a removal keyed on it
  // could hit the wrong entry or only one of the three.
  ASSERT_EQ(Delete({{"e1"}, {"e2"}, {"d"}}), TRUE);
  const ParsedArchive after = ParseArchive(Now());
  ASSERT_EQ(Contents(after), (std::vector<std::pair<std::string, std::string>>{{"k", "kk"}}));
  EXPECT_EQ(after.entries[0].offset, 12u);
  EXPECT_EQ(host.progressTexts,
            (std::vector<std::string>{"creating file list ...", "deleting: e1", "deleting: e2",
                                      "deleting: d"}));
}

TEST_F(DeleteTest, EmptyEntryStoredBehindDataThatStartsAtItsOffsetKeepsTheData) {
  // Another writer put the empty entry after the one whose data start at the
  // same place; removing the data must not move the empty entry over a's data.
  std::string bytes = ArchiveBuilder().Add("a", "AAAA").Add("x", "XXXX").Add("e", "").Add("k", "K").Build();
  // As built, e lies at 20 like k. At 16 it shares its offset with x but comes later in the
  // directory, so going by directory order would meet the data of x first and the empty entry only
  // after them.
  PatchRecord(bytes, 2, RecordField::Offset, 16);  // e starts where x does
  Write(bytes);
  ASSERT_EQ(Delete({{"x"}}), TRUE);
  const ParsedArchive after = ParseArchive(Now());
  ASSERT_TRUE(after.valid);
  ASSERT_EQ(Contents(after),
            (std::vector<std::pair<std::string, std::string>>{{"a", "AAAA"}, {"e", ""}, {"k", "K"}}));
}

TEST_F(DeleteTest, EntryWithAnEmptyNameIsKeptUnlessSelected) {
  const std::string bytes = ArchiveBuilder().Add("a", "aa").Add("", "unnamed").Add("b", "b").Build();
  const struct {
    const char* what;
    std::vector<SelectedItem> selection;
    std::vector<std::pair<std::string, std::string>> kept;
  } cases[] = {
      {"another entry removed", {{"a"}}, {{"", "unnamed"}, {"b", "b"}}},
      {"interrupted after another entry", {{"a"}, {"b"}}, {{"", "unnamed"}, {"b", "b"}}},
      {"selected by its empty name", {{""}}, {{"a", "aa"}, {"b", "b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(bytes);
    TestHost h;
    // Only the row with two items is stopped, after its first step: a is gone and b, though
    // selected, stays. 0 asks for no stop.
    h.stopAtStep = c.selection.size() == 2 ? 1 : 0;
    Selection selection;
    selection.items = c.selection;
    ASSERT_EQ(Plugin().DeleteFromArchive(&h, path.c_str(), "", &Selection::Next, selection.Context()),
              TRUE);
    EXPECT_EQ(Contents(ParseArchive(Now())), c.kept);
  }
}

TEST_F(DeleteTest, EmptyFileBecomesAnEmptyArchive) {
  Write("");
  // There is no header to read, and no entry a; the call still succeeds and writes the 12 bytes of
  // a header whose empty directory begins right behind it.
  ASSERT_EQ(Delete({{"a"}}), TRUE);
  EXPECT_EQ(Now(), HeaderBytes(12, 0));
}

TEST_F(DeleteTest, PartialDirectoryRecordIsReclaimedWithTheOldDirectory) {
  std::string bytes = ArchiveBuilder().Add("a", "aaa").Add("b", "bb").Build();
  bytes += "0123456789";
  // The directory runs from 17 to 145, and the length of 138 takes in the ten bytes behind it: two
  // records and a rest of 10.
  PatchHeader(bytes, HeaderField::DirLength, 2 * 64 + 10);
  // With a removed the file comes to 12 + 2 + 64 = 78 bytes, with nothing selected to 17 + 128 =
  // 145. The rest of 10 goes in both, so even an empty selection rewrites the directory.
  for (const std::vector<SelectedItem>& selection :
       {std::vector<SelectedItem>{{"a"}}, std::vector<SelectedItem>{}}) {
    Write(bytes);
    Selection s;
    s.items = selection;
    ASSERT_EQ(Delete(s), TRUE);
    const ParsedArchive after = ParseArchive(Now());
    ASSERT_TRUE(after.valid);
    EXPECT_EQ(after.dirLength % 64, 0u);
    EXPECT_EQ(after.fileSize, after.dirOffset + after.dirLength);
    EXPECT_EQ(after.entries.back().name, "b");
    EXPECT_EQ(after.entries.back().data, "bb");
    EXPECT_EQ(after.entries.size(), selection.empty() ? 2u : 1u);
  }
}

// Archives whose records overlap would be damaged by the moves: refused before
// anything is shown or changed. Each row patches one field of a valid archive.
TEST_F(DeleteTest, OverlappingLayoutsAreRefusedUnchanged) {
  // a at 12 (4 bytes), b at 16 (4 bytes), directory of two records at 20.
  const std::string valid = ArchiveBuilder().Add("a", "AAAA").Add("b", "BBBB").Build();
  // Offsets of b below 16 run into a (12 to 16), a size above 4 runs past 20 into the directory,
  // and at 30 b is inside it. The file ends at 20 + 128 = 148, which 16 + 200 exceeds.
  const std::uint32_t a = 0, b = 1;
  const struct {
    const char* what;
    std::uint32_t record;
    RecordField field;
    std::uint32_t value;
  } cases[] = {
      {"b shares a's bytes", b, RecordField::Offset, 14},
      {"b covers the same bytes as a", b, RecordField::Offset, 12},
      {"b's data run past the end of the file", b, RecordField::Size, 200},
      {"b starts past the end of the file", b, RecordField::Offset, 0x7FFFFFF0},
      {"a starts in the header", a, RecordField::Offset, 8},
      {"b runs into the directory", b, RecordField::Size, 5},
      {"b lies inside the directory area", b, RecordField::Offset, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    host.messages.clear();
    std::string bytes = valid;
    PatchRecord(bytes, c.record, c.field, c.value);
    Write(bytes);
    // Only a is selected, also in the rows where the bad record is b: the whole layout is checked,
    // not just the selected entries.
    EXPECT_EQ(Delete({{"a"}}), FALSE);
    EXPECT_EQ(Now(), bytes) << "left exactly as it was";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, texts::CorruptedData);
    EXPECT_EQ(host.messages[0].caption, texts::DeletingCaption);
    // Style 1 goes with the failures in these tests, 2 with the question whether to stop and 0
    // with the notice of a user break.
    EXPECT_EQ(host.messages[0].style, 1);
    EXPECT_EQ(host.CallNames(), std::vector<std::string>{"ShowMessage"}) << "no progress display";
    EXPECT_TRUE(OpenableExclusively(path));
  }
  // An empty directory inside the header: the new directory would go there.
  {
    host.calls.clear();
    host.messages.clear();
    // The directory offset of 4 is inside the 12-byte header, and the four bytes behind the header
    // have to survive the refusal as well.
    const std::string bytes = HeaderBytes(4, 0) + "rest";
    Write(bytes);
    EXPECT_EQ(Delete({{"a"}}), FALSE);
    EXPECT_EQ(Now(), bytes);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, texts::CorruptedData);
  }
  // The control: the unpatched archive, and empty records in the header, at
  // the end or inside a's data: they hold no bytes to move.
  std::string empties = ArchiveBuilder().Add("a", "AAAA").Add("z0", "").Add("b", "BBBB").Add("z1", "").Build();
  // z0 goes to 0, inside the header, and z1 is at 20, where the directory starts. Both would be
  // refused if they had a byte of data.
  PatchRecord(empties, 1, RecordField::Offset, 0);
  std::string emptyInside = valid;
  PatchRecord(emptyInside, b, RecordField::Size, 0);
  PatchRecord(emptyInside, b, RecordField::Offset, 13);
  for (const std::string& bytes : {valid, empties, emptyInside}) {
    host.messages.clear();
    Write(bytes);
    EXPECT_EQ(Delete({{"a"}}), TRUE);
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST_F(DeleteTest, FailedAllocationEndsWithNoMemoryBeforeAnythingChanges) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const std::string bytes = TwoEntries();
  // Count the allocations of one deletion, then fail each in turn.
  Write(bytes);
  FaultReset();
  ASSERT_EQ(Delete({{"a"}}), TRUE);
  const unsigned allocations = FaultCalls(FaultFunction::HeapAlloc);
  ASSERT_GE(allocations, 4u) << "working copy, data order, removal queue, name index";
  // The fault numbers count from 1. The last one matters most: if that allocation came after the
  // first write, the file would differ from `bytes` when it fails.
  for (unsigned nth = 1; nth <= allocations; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    host.calls.clear();
    host.messages.clear();
    Write(bytes);
    FaultReset();
    FaultArm(FaultFunction::HeapAlloc, nth, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Delete({{"a"}}), FALSE);
    FaultReset();
    EXPECT_EQ(Now(), bytes);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, texts::NoMemoryForIndexes);
    EXPECT_EQ(host.messages[0].caption, texts::DeletingCaption);
    EXPECT_EQ(host.messages[0].style, 1);
    EXPECT_EQ(host.CallNames(), std::vector<std::string>{"ShowMessage"});
    EXPECT_TRUE(OpenableExclusively(path));
  }
}

// The directory is written before the file is cut: a cut that cannot be made
// leaves a valid archive of the old size, never one cut at another place.
TEST_F(DeleteTest, FailedCutKeepsTheFileSizeWithTheNewDirectory) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const struct {
    FaultFunction function;
    DWORD error;
  } cases[] = {
      {FaultFunction::SetFilePointer, ERROR_NEGATIVE_SEEK},  // what a size from 2 GiB up gives
      {FaultFunction::SetEndOfFile, ERROR_DISK_FULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Write(TwoEntries());
    FaultReset();
    FaultArm(c.function, 1, c.error);
    // Still TRUE: the archive is already complete when the cut fails, and only its spare bytes are
    // left over.
    EXPECT_EQ(Delete({{"a"}}), TRUE);
    FaultReset();
    const ParsedArchive after = ParseArchive(Now());
    ASSERT_TRUE(after.valid);
    // b moves to 12 and the directory goes to 112, ending at 176. The cut would be made there;
    // without it the file stays at 340, with old bytes behind the directory that no record refers
    // to.
    EXPECT_EQ(after.fileSize, 340u);
    EXPECT_EQ(after.dirOffset, 112u);
    EXPECT_EQ(Contents(after),
              (std::vector<std::pair<std::string, std::string>>{{"b", RepeatedBytes(100, 'b')}}));
    EXPECT_TRUE(OpenableExclusively(path));
  }
}

TEST_F(DeleteTest, InterruptionBeforeTheOldDirectoryWritesItBackInPlace) {
  // a is at 12, b at 112, c at 212 and the directory of three records at 214. The stop comes after
  // a, with c still to be removed behind b.
  Write(ArchiveBuilder().Add("a", RepeatedBytes(100, 'a')).Add("b", RepeatedBytes(100, 'b')).Add("c", "cc").Build());
  host.stopAtStep = 1;
  ASSERT_EQ(Delete({{"a", false, 100}, {"c", false, 2}}), TRUE);
  // The progress display ends between the question and the notice of the break, so the notice does
  // not come while it is still up.
  const std::vector<HostCall> tail = {
      {"SetProgressText", {"deleting: a"}},
      {"StepProgress", {"100"}},
      {"ShowMessage", {texts::InterruptQuestion, texts::ConfirmActionCaption, "2"}},
      {"EndProgress", {}},
      {"ShowMessage", {texts::UserBreak, texts::DeletingCaption, "0"}},
  };
  // Fewer calls than this would make the index below wrap around, as sizes are unsigned.
  ASSERT_GE(host.calls.size(), tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const HostCall& call = host.calls[host.calls.size() - tail.size() + i];
    EXPECT_EQ(call.slot, tail[i].slot);
    EXPECT_EQ(call.args, tail[i].args);
  }
  const std::string bytes = Now();
  EXPECT_EQ(bytes.size(), original.size()) << "the file keeps its size";
  const ParsedArchive after = ParseArchive(bytes);
  // A directory of 128 bytes put at 112, right behind the moved b, would reach 240 and run over c,
  // which is still at 212. The old place has room for the two remaining records, and the file
  // stays its size.
  EXPECT_EQ(after.dirOffset, 214u) << "the old directory offset";
  EXPECT_EQ(after.dirLength, 128u);
  EXPECT_EQ(Contents(after), (std::vector<std::pair<std::string, std::string>>{
                                 {"b", RepeatedBytes(100, 'b')}, {"c", "cc"}}))
      << "c was not reached";
  EXPECT_EQ(after.entries[0].offset, 12u) << "b was moved already";
  EXPECT_TRUE(OpenableExclusively(path));
}

TEST_F(DeleteTest, InterruptionAfterTheOldDirectoryWritesItAtTheCompactedEnd) {
  // Directory of two records at 12, a at 140, b at 240; 340 bytes.
  Write(ArchiveBuilder().DirectoryFirst().Add("a", RepeatedBytes(100, 'a')).Add("b", RepeatedBytes(100, 'b')).Build());
  // The old directory lies in front of both entries, so it has been passed when the stop comes and
  // its space is free to use.
  host.stopAtStep = 1;
  ASSERT_EQ(Delete({{"a"}, {"b"}}), TRUE);
  const ParsedArchive after = ParseArchive(Now());
  EXPECT_EQ(after.fileSize, 340u);
  // No data are kept in front of a, so the compacted end is 12. The one record ends at 76, far
  // before b at 240, which therefore need not move.
  EXPECT_EQ(after.dirOffset, 12u);
  EXPECT_EQ(after.dirLength, 64u);
  ASSERT_EQ(after.entries.size(), 1u);
  EXPECT_EQ(after.entries[0].offset, 240u) << "nothing has moved";
  EXPECT_EQ(after.entries[0].data, RepeatedBytes(100, 'b'));
}

TEST_F(DeleteTest, StopRequestsThatAreNotConfirmedOrComeLastDoNotInterrupt) {
  const struct {
    const char* what;
    bool directoryFirst;
    // The steps at which the host asks to stop; answers are its replies to the questions in turn,
    // and questions is how many have to be shown.
    std::set<unsigned> stops;
    std::vector<int> answers;
    unsigned questions;
  } cases[] = {
      {"answered no, twice", false, {1, 2}, {AnswerNo, AnswerNo}, 2},
      {"any answer but yes goes on", false, {1}, {0}, 1},
      {"the last selected entry is still followed by the old directory", false, {2}, {AnswerNo}, 1},
      {"the last removal of all: no question", true, {2}, {}, 0},
  };
  // With the directory behind the data, step 2 still has the old directory ahead of it, so the
  // question is asked. With the directory first, no removal and no old directory is left, and the
  // stop request passes without a question.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveBuilder builder;
    if (c.directoryFirst) builder.DirectoryFirst();
    Write(builder.Add("a", "aa").Add("b", "bbb").Add("k", "k").Build());
    TestHost h;
    h.stopAtSteps = c.stops;
    h.answers.assign(c.answers.begin(), c.answers.end());
    Selection selection{{"a"}, {"b"}};
    ASSERT_EQ(Plugin().DeleteFromArchive(&h, path.c_str(), "", &Selection::Next, selection.Context()),
              TRUE);
    EXPECT_EQ(h.messages.size(), c.questions);
    for (const ShownMessage& m : h.messages) EXPECT_EQ(m.style, 2);
    const ParsedArchive after = ParseArchive(Now());
    EXPECT_EQ(Contents(after), (std::vector<std::pair<std::string, std::string>>{{"k", "k"}}));
    EXPECT_EQ(after.fileSize, after.dirOffset + 64) << "completed: the file is cut";
  }
}

// Stops the removal at every step in turn and checks the archive after each:
// it opens, lists every entry not removed, and their bytes are intact.
TEST_F(DeleteTest, InterruptionAtEveryStepLeavesAConsistentArchive) {
  // Kept entries stand between removed ones, two of the removed ones are empty, and gaps of 3
  // bytes go in front of keep1 and keep2. With the directory behind the data, docs/sub/b and
  // docs/c both start at 65: 12 + 30 + 3 + 20.
  const std::vector<FixtureEntry> entries = {
      {"docs/a.txt", RepeatedBytes(30, '1')}, {"keep1", RepeatedBytes(20, '2')}, {"docs/sub/b", ""},
      {"docs/c", RepeatedBytes(25, '3')},     {"x.bin", RepeatedBytes(40, '4')}, {"keep2", RepeatedBytes(10, '5')},
      {"y", ""},                      {"keep3", RepeatedBytes(7, '6')},
  };
  // The selected entries in data order: the order in which they are removed.
  const std::vector<std::string> removalOrder = {"docs/a.txt", "docs/sub/b", "docs/c", "x.bin", "y"};
  for (bool directoryFirst : {false, true}) {
    ArchiveBuilder builder;
    if (directoryFirst) builder.DirectoryFirst();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i == 1 || i == 5) builder.Gap(3);
      builder.Add(entries[i].name, entries[i].data);
    }
    const std::string bytes = builder.Build();
    // The stop is confirmed where a question comes, so round n removes exactly the first n names
    // of removalOrder, and the last round has all of them gone.
    for (unsigned stop = 1; stop <= removalOrder.size(); ++stop) {
      SCOPED_TRACE((directoryFirst ? "directory first, stop at step " : "stop at step ") +
                   std::to_string(stop));
      Write(bytes);
      TestHost h;
      h.stopAtStep = stop;
      Selection selection{{"docs", true}, {"x.bin"}, {"y"}};
      ASSERT_EQ(Plugin().DeleteFromArchive(&h, path.c_str(), "", &Selection::Next,
                                           selection.Context()),
                TRUE);
      EXPECT_EQ(h.steps.size(), stop) << "no step after the confirmed stop";
      EXPECT_TRUE(OpenableExclusively(path));
      // With the directory first, the last removal is followed by no question, so the deletion
      // completes and the file is cut. In the other layout the old directory still comes after y,
      // and stopping there counts as an interruption.
      const bool lastWithoutQuestion = directoryFirst && stop == removalOrder.size();
      const std::string now = Now();
      const ParsedArchive after = ParseArchive(now);
      ASSERT_TRUE(after.valid);
      if (lastWithoutQuestion) {
        EXPECT_TRUE(h.messages.empty());
        EXPECT_EQ(after.fileSize, after.dirOffset + after.dirLength) << "completed: cut";
      } else {
        ASSERT_EQ(h.messages.size(), 2u);
        EXPECT_EQ(h.messages[1].text, texts::UserBreak);
        EXPECT_EQ(now.size(), bytes.size()) << "an interrupted deletion keeps the file size";
      }

      std::set<std::string> removed(removalOrder.begin(), removalOrder.begin() + stop);
      std::vector<std::string> expectedList;
      std::vector<std::pair<std::string, std::string>> expectedContents;
      for (const FixtureEntry& e : entries) {
        if (removed.count(e.name)) continue;
        expectedList.push_back(HostForm(e.name));
        expectedContents.emplace_back(e.name, e.data);
      }
      EXPECT_EQ(Listed(), expectedList);
      for (const ParsedEntry& e : after.entries) EXPECT_TRUE(e.dataInside) << e.name;
      EXPECT_EQ(Contents(after), expectedContents);
    }
  }
}

}  // namespace
