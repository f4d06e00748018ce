// What the console host works out before it calls the plug-in: the
// compaction plan, the order of added names, the entries masks and PATHs
// take, the entries an extraction's selection takes, the update plan, and
// the PATH index of its reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tools/plan/archive_items.h"
#include "tools/plan/compaction_plan.h"
#include "tools/plan/entry_filter.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_order.h"
#include "tools/plan/update_plan.h"
#include "tools/reader/archive_file.h"

namespace {

using namespace pakcli;

pak::PakEntry Record(const char* name, std::uint32_t offset, std::uint32_t size) {
  pak::PakEntry record{};
  std::strncpy(record.name, name, sizeof record.name);
  record.offset.set(offset);
  record.size.set(size);
  return record;
}

// Reads `bytes`, which must outlive the reader.
ByteSource MemorySource(const std::string& bytes) {
  // The lambda keeps a reference and checks no range, so Read has to be told bytes.size() and
  // nothing larger. It answers true each time: a failed read is not among the things these tests
  // go through.
  return [&bytes](std::uint64_t at, void* out, std::size_t n) {
    std::memcpy(out, bytes.data() + at, n);
    return true;
  };
}

struct Placed {
  std::uint32_t offset;
  std::uint32_t size;
};

struct CompactionCase {
  const char* what;
  std::vector<Placed> records;   // in directory order
  std::vector<std::uint32_t> offsets;  // the new offsets, in directory order
  std::vector<DataRun> runs;
};

TEST(CompactionPlan, PutsTheDataBehindOneAnotherAndKeepsEmptyEntriesInTheirPlace) {
  // Data begin at 12, behind the header. In the first row the 4 bytes from 20 go to 12 and the 2
  // bytes from 30 to 16. In the fourth the data move from 20 to 12, so the empty entry 5 bytes
  // into them goes from 25 to 17. In the fifth the empty entry at 100 gets 16, where the data from
  // 200 land.
  const CompactionCase cases[] = {
      {"gaps closed", {{20, 4}, {30, 2}}, {12, 16}, {{20, 4}, {30, 2}}},
      {"adjacent data are one run", {{12, 4}, {16, 3}}, {12, 16}, {{12, 7}}},
      {"data order, not directory order", {{40, 5}, {20, 3}}, {15, 12}, {{20, 3}, {40, 5}}},
      {"an empty entry inside data keeps its place in them", {{20, 10}, {25, 0}}, {12, 17}, {{20, 10}}},
      {"an empty entry behind the data goes where the next data go", {{20, 4}, {100, 0}, {200, 2}},
       {12, 16, 16}, {{20, 4}, {200, 2}}},
      {"an empty entry in front of all data goes to the first place", {{3, 0}, {40, 6}}, {12, 12}, {{40, 6}}},
      {"no entries", {}, {}, {}},
  };
  for (const CompactionCase& c : cases) {
    std::vector<pak::PakEntry> records;
    for (const Placed& placed : c.records) records.push_back(Record("e", placed.offset, placed.size));
    const CompactPlan plan = PlanCompaction(records);
    std::vector<std::uint32_t> offsets;
    for (const pak::PakEntry& record : plan.records) offsets.push_back(record.offset.get());
    EXPECT_EQ(offsets, c.offsets) << c.what;
    ASSERT_EQ(plan.runs.size(), c.runs.size()) << c.what;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(plan.runs[i].from, c.runs[i].from) << c.what;
      EXPECT_EQ(plan.runs[i].length, c.runs[i].length) << c.what;
    }
    // The order and lengths of the runs decide where the directory goes. The first row has 4 + 2
    // bytes, so the directory begins at 18, takes 2 * 64 bytes and ends the file at 146.
    std::uint64_t data = 0;
    for (const DataRun& run : plan.runs) data += run.length;
    EXPECT_EQ(plan.header.magic, pak::PakMagic) << c.what;
    EXPECT_EQ(plan.header.dirOffset, pak::PakHeaderSize + data) << c.what;
    // Counted by records and not by runs: an empty entry has no run but keeps its 64 bytes in the
    // directory.
    EXPECT_EQ(plan.header.dirLength, records.size() * pak::PakEntrySize) << c.what;
    EXPECT_EQ(plan.size, plan.header.dirOffset + plan.header.dirLength) << c.what;
  }
}

TEST(CompactionPlan, DropsThePartialRecordAtTheDirectorysEnd) {
  std::string bytes = ArchiveBuilder().Gap(9).Add("a", "aaaa").Build();
  bytes += std::string(10, 'p');  // a partial record behind the directory
  // A length of 74 takes the ten bytes into the directory: one whole record and a rest too short
  // for another. Without the patch they would only be bytes behind the directory.
  PatchHeader(bytes, HeaderField::DirLength, pak::PakEntrySize + 10);
  ArchiveFile file;
  ASSERT_TRUE(file.Read(MemorySource(bytes), bytes.size()).done());
  ASSERT_EQ(file.records().size(), 1u);
  // Planned from whole records alone, so both the gap and the partial record fall away: 12 + 4 +
  // 64 = 80 bytes, from 99.
  const CompactPlan plan = PlanCompaction(file.records());
  EXPECT_EQ(plan.header.dirLength, pak::PakEntrySize);
  EXPECT_EQ(plan.size, pak::PakHeaderSize + 4 + pak::PakEntrySize);
}

TEST(NameOrder, AddedFilesGoInTheByteOrderOfTheirStoredNames) {
  EXPECT_EQ(StoredName("Docs\\ReadMe.TXT"), "docs/readme.txt");
  SourceGroup group{"src", {}};
  // "A.txt" and "a.txt" both become a.txt, which makes them the equal pair; "a\\z" becomes a/z.
  // The bytes have to be compared as unsigned: as a signed value 0xC9 would be negative and sort
  // in front of the letters.
  for (const char* name : {"b.txt", "A.txt", "a\\z", "a.txt", "\xC9t\xE9", "Z"})
    group.items.push_back(SourceItem{name, false, 1, name});
  std::vector<SourceGroup> groups{group};
  SortByStoredName(&groups);
  std::vector<std::string> order;
  for (const SourceItem& item : groups[0].items) order.push_back(item.name);
  // '.' before '/', equal names in the order given, bytes above 0x7F last.
  EXPECT_EQ(order, (std::vector<std::string>{"A.txt", "a.txt", "a\\z", "b.txt", "Z", "\xC9t\xE9"}));
}

TEST(MaskPlan, TakesWhatTheMasksOrThePathsChoose) {
  const struct {
    const char* masks;
    const char* path;  // host form
    bool taken;
  } cases[] = {
      {"*.txt", "docs\\a.txt", true},   // a mask without '/' is matched against file names
      {"*.txt", "a.txt", true},
      {"*.txt", "docs\\a.md", false},
      {"*.txt;*.md", "docs\\a.md", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", "b.txt", true},
      {"docs/*", "docs\\a.txt", true},  // with '/', against the whole name
      {"docs/*", "other\\a.txt", false},
      {"docs/*.md", "docs\\a.txt", false},
  };
  // A ';' separates masks, one of which has to match. The path comes in host form with '\', yet a
  // mask written with '/' still matches it.
  for (const auto& c : cases)
    EXPECT_EQ(EntryFilter::ForMasks(c.masks).Takes(c.path), c.taken) << c.masks << " " << c.path;

  // A directory item takes each path below it at any depth, so docs\sub\b.txt counts. The match
  // has to end at a separator, which keeps docsx\c.txt out.
  const std::vector<ArchiveItem> items{{"", "docs", true, 0}, {"", "top.txt", false, 1}};
  const EntryFilter byItems = EntryFilter::ForItems(items);
  EXPECT_TRUE(byItems.Takes("docs\\a.txt"));
  EXPECT_TRUE(byItems.Takes("docs\\sub\\b.txt"));
  EXPECT_TRUE(byItems.Takes("top.txt"));
  EXPECT_FALSE(byItems.Takes("docsx\\c.txt"));
  EXPECT_FALSE(byItems.Takes("other.txt"));

  // docs\a.txt stands in the listing twice, as when two entries have one name, and gives a single
  // item, split at its '\' into parent and name.
  const std::vector<ListedEntry> listed{{"docs\\a.txt", 1}, {"docs\\a.txt", 1}, {"b.md", 2}};
  const std::vector<ArchiveItem> taken = ItemsTaken(listed, EntryFilter::ForMasks("*.txt"));
  ASSERT_EQ(taken.size(), 1u);  // each name once
  EXPECT_EQ(taken[0].parent, "docs");
  EXPECT_EQ(taken[0].name, "a.txt");
}

TEST(PathResolution, FindsEachPathWithItsCaseElseAloneRegardlessOfCase) {
  // x\Y and x\y differ only in case, so only the exact spelling can name one of them. No entry is
  // called docs or docs\sub; those folders exist only as the front part of other paths.
  const std::vector<ListedEntry> listed{
      {"docs\\a.txt", 3}, {"docs\\sub\\b.txt", 4}, {"Read.me", 5}, {"x\\Y", 1}, {"x\\y", 2}};
  // "x/Y" given twice yields one item, at its first place. "X/y" has no exact match and two
  // regardless of case, so both come back as candidates. "docs/c.txt" matches nothing, and its
  // candidates stay empty.
  const struct {
    std::vector<std::string> paths;
    Resolution resolution;
    std::vector<std::string> names;  // parent\name of each item, or the candidates
    bool directory;                  // of the first item
  } cases[] = {
      {{"docs/a.txt"}, Resolution::Resolved, {"docs\\a.txt"}, false},
      {{"docs\\a.txt"}, Resolution::Resolved, {"docs\\a.txt"}, false},
      {{"docs/"}, Resolution::Resolved, {"docs"}, true},
      {{"DOCS/SUB"}, Resolution::Resolved, {"docs\\sub"}, true},
      {{"read.ME"}, Resolution::Resolved, {"Read.me"}, false},
      {{"x/y"}, Resolution::Resolved, {"x\\y"}, false},  // its own case first
      {{"x/Y", "docs/a.txt", "x/Y"}, Resolution::Resolved, {"x\\Y", "docs\\a.txt"}, false},
      {{"X/y"}, Resolution::Ambiguous, {"x\\Y", "x\\y"}, false},
      {{"docs/c.txt"}, Resolution::Missing, {}, false},
  };
  for (const auto& c : cases) {
    std::vector<ArchiveItem> items;
    ResolveProblem problem;
    const Resolution resolution = ResolveArchivePaths(listed, c.paths, &items, &problem);
    EXPECT_EQ(resolution, c.resolution) << c.paths[0];
    std::vector<std::string> names;
    if (resolution == Resolution::Resolved) {
      for (const ArchiveItem& item : items) names.push_back(item.parent.empty() ? item.name : item.parent + "\\" + item.name);
      ASSERT_FALSE(items.empty());
      EXPECT_EQ(items[0].directory, c.directory) << c.paths[0];
    } else {
      names = problem.candidates;
    }
    EXPECT_EQ(names, c.names) << c.paths[0];
  }
}

TEST(PathIndex, FindsTheFirstEntryThatTheListingShowsUnderTheName) {
  // The entries are numbered from 0. The first two are shown under one name, since '\' counts as
  // '/', and the lower one wins. /lead is found with and without its slash and x//y as x/y, but a
  // different case is another name.
  const std::string bytes = ArchiveBuilder()
                                .Add("docs/a.txt", "1")
                                .Add("docs\\a.txt", "2")
                                .Add("/lead", "3")
                                .Add("Docs/A.txt", "4")
                                .Add("x//y", "5")
                                .Build();
  ArchiveFile file;
  ASSERT_TRUE(file.Read(MemorySource(bytes), bytes.size()).done());
  const struct {
    const char* name;
    int entry;  // -1: none
  } cases[] = {{"docs/a.txt", 0}, {"docs\\a.txt", 0}, {"lead", 2}, {"/lead", 2},
               {"Docs/A.txt", 3}, {"x/y", 4},         {"docs/b.txt", -1}, {"DOCS/a.txt", -1}};
  for (const auto& c : cases) {
    const StoredEntry* found = file.Find(c.name);
    // Find returns a pointer into entries(), so its distance from the start is the entry's number;
    // null becomes -1.
    EXPECT_EQ(found ? static_cast<int>(found - file.entries().data()) : -1, c.entry) << c.name;
  }
}

TEST(SelectionPlan, TakesTheFirstEntryOfAFileAndEveryEntryBelowADirectoryInDirectoryOrder) {
  const std::string bytes = ArchiveBuilder()
                                .Add("m/b.txt", "0")
                                .Add("m/a.txt", "1")
                                .Add("top", "2")
                                .Add("m/a.txt", "3")  // the same key again
                                .Add("m/sub/c", "4")
                                .Add("mx/d", "5")     // shares a prefix, not the folder
                                .Add("M/a.txt", "6")  // another key
                                .Add("m\\e", "7")     // shown as m/e
                                .Build();
  ArchiveFile file;
  ASSERT_TRUE(file.Read(MemorySource(bytes), bytes.size()).done());
  // The two m/a.txt are entries 1 and 3. Selecting the file takes 1 only, selecting folder m takes
  // both, since each is an entry of its own below it. In the fifth row top gives 2, the file 1,
  // and m then adds 0, 3, 4 and 7, leaving out the 1 already taken.
  const struct {
    const char* what;
    std::string parent;  // host form
    std::vector<ArchiveItem> items;
    std::vector<int> entries;  // in the plan's order
  } cases[] = {
      {"a file: its first entry", "", {{"", "m\\a.txt", false, 0}}, {1}},
      {"a folder: every entry below, in directory order", "", {{"", "m", true, 0}}, {0, 1, 3, 4, 7}},
      {"a folder inside the current path", "m", {{"m", "sub", true, 0}}, {4}},
      {"a file inside the current path", "m", {{"m", "a.txt", false, 0}}, {1}},
      {"an entry once, in the order of the items",
       "",
       {{"", "top", false, 0}, {"", "m\\a.txt", false, 0}, {"", "m", true, 0}},
       {2, 1, 0, 3, 4, 7}},
      {"nothing of another case or a longer folder", "", {{"", "mx", true, 0}, {"", "M", true, 0}}, {5, 6}},
      {"a name not there", "", {{"", "m\\z", false, 0}, {"", "q", true, 0}}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> taken;
    for (const PlannedEntry& planned : PlanBySelection(file, c.parent, c.items))
      taken.push_back(static_cast<int>(planned.entry - file.entries().data()));
    EXPECT_EQ(taken, c.entries) << c.what;
  }
}

TEST(UpdatePlan, LeavesOutTheFilesThatHoldTheirEntriesBytesAndDeletesWhatIsGone) {
  TempDir disk;
  // Each file stands for one outcome: same.txt equals its entry, other.txt differs only in its
  // bytes, longer.txt already in its size (6 against 4), and new.txt has no entry.
  WriteFileBytes(disk.Path("same.txt"), "same");
  WriteFileBytes(disk.Path("other.txt"), "othe");   // the entry's size, other bytes
  WriteFileBytes(disk.Path("longer.txt"), "longer");
  WriteFileBytes(disk.Path("new.txt"), "new");
  const std::string bytes = ArchiveBuilder()
                                .Add("d/same.txt", "same")
                                .Add("d/other.txt", "OTHE")
                                .Add("d/longer.txt", "long")
                                .Add("d/gone.txt", "gone")
                                .Add("elsewhere.txt", "kept")
                                .Build();
  ArchiveState state;
  state.listed = {{"d\\same.txt", 4}, {"d\\other.txt", 4}, {"d\\longer.txt", 4}, {"d\\gone.txt", 4},
                  {"elsewhere.txt", 4}};
  ASSERT_TRUE(state.file.Read(MemorySource(bytes), bytes.size()).done());
  for (const bool deleteMissing : {false, true}) {
    // Built anew in each round, because PlanUpdate takes the unchanged files out of the groups it
    // is given.
    std::vector<SourceGroup> groups{{disk.Path(), {}}};
    for (const char* name : {"same.txt", "other.txt", "longer.txt", "new.txt"})
      groups[0].items.push_back(SourceItem{name, false, static_cast<double>(ReadFileBytes(disk.Path(name)).size()), name});
    UpdatePlan plan;
    ASSERT_TRUE(PlanUpdate(state, "d/", {""}, deleteMissing, &groups, &plan).done());
    std::vector<std::string> left;
    for (const SourceItem& item : groups[0].items) left.push_back(item.name);
    EXPECT_EQ(left, (std::vector<std::string>{"other.txt", "longer.txt", "new.txt"}));
    EXPECT_EQ(plan.unchanged, 1u);
    std::vector<std::string> deleted;
    for (const ArchiveItem& item : plan.deletions) deleted.push_back(item.parent + "\\" + item.name);
    // d\gone.txt has an entry but no source file and goes only when deleteMissing is set.
    // elsewhere.txt has no source file either, but lies outside d/ and is kept both times.
    EXPECT_EQ(deleted, deleteMissing ? std::vector<std::string>{"d\\gone.txt"} : std::vector<std::string>{});
  }
  // A listing that is not the directory's: nothing is deleted on a guess.
  state.listed.pop_back();
  // With elsewhere.txt taken off, the listing has four paths against five entries in the
  // directory. That stops the plan even though the lacking path lies outside d/ and there is no
  // source file to compare.
  std::vector<SourceGroup> groups{{disk.Path(), {}}};
  UpdatePlan plan;
  const Step planned = PlanUpdate(state, "d/", {""}, true, &groups, &plan);
  EXPECT_FALSE(planned.done());
  EXPECT_EQ(planned.say(), "the listing and the directory of the archive disagree");
}

}  // namespace
