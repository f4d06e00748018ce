// Adding files through the entry point: the layout of the result, the names
// entries get, replacement regardless of case, duplicates, long names, the
// move question and the exits before anything changes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"

namespace packing {
namespace {

struct LayoutCase {
  const char* what;
  bool twoEntries;  // the two-entry archive; else a missing file
  std::vector<SourceFile> files;
  const char* shape;
  Contents contents;
};

class PackLayoutTest : public PackTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(PackLayoutTest, LaysOutDataThenDirectory) {
  const LayoutCase& c = GetParam();
  if (c.twoEntries) WriteArchive(TwoEntries());
  SourceSelection selection = Files(c.files);
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Shape(Now()), c.shape);
  EXPECT_EQ(EntriesOf(Now()), c.contents);
  EXPECT_TRUE(host.messages.empty()) << Messages()[0];
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

INSTANTIATE_TEST_SUITE_P(
    SmallArchives, PackLayoutTest,
    testing::Values(
        // Only the old directory goes; c's data takes its place.
        LayoutCase{"AddingC", true, {{"c", RepeatedBytes(50, 'c')}},
                   "dir 262+192, file 454: a@12+100 b@112+100 c@212+50",
                   {{"a", RepeatedBytes(100, 'a')}, {"b", RepeatedBytes(100, 'b')}, {"c", RepeatedBytes(50, 'c')}}},
        // The old a goes, b moves down, the new a follows it.
        LayoutCase{"ReplacingA", true, {{"a", RepeatedBytes(30, 'A')}},
                   "dir 142+128, file 270: b@12+100 a@112+30",
                   {{"b", RepeatedBytes(100, 'b')}, {"a", RepeatedBytes(30, 'A')}}},
        LayoutCase{"NewArchive", false, {{"x", RepeatedBytes(10, 'x')}}, "dir 22+64, file 86: x@12+10",
                   {{"x", RepeatedBytes(10, 'x')}}},
        // Zero-size files take the current position: they share f's offset.
        LayoutCase{"ZeroSizeFilesShareAnOffset", false,
                   {{"e1", ""}, {"e2", ""}, {"f", "fffff"}},
                   "dir 17+192, file 209: e1@12+0 e2@12+0 f@12+5",
                   {{"e1", ""}, {"e2", ""}, {"f", "fffff"}}},
        LayoutCase{"FilesInEnumerationOrder", true,
                   {{"z", "zz"}, {"b", RepeatedBytes(3, 'B')}, {"m", "m"}},
                   "dir 118+256, file 374: a@12+100 z@112+2 b@114+3 m@117+1",
                   {{"a", RepeatedBytes(100, 'a')}, {"z", "zz"}, {"b", "BBB"}, {"m", "m"}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.what); });

TEST_F(PackTest, EmptyArchiveFileBecomesAnArchive) {
  WriteArchive("");
  SourceSelection selection = Files({{"x", "0123456789"}});
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Shape(Now()), "dir 22+64, file 86: x@12+10");
}

// The host's calls, one line each: the slot and its arguments.
std::vector<std::string> CallLines(const TestHost& host) {
  std::vector<std::string> lines;
  for (const HostCall& call : host.calls) {
    std::string line = call.slot;
    for (const std::string& arg : call.args) line += "|" + arg;
    lines.push_back(line);
  }
  return lines;
}

// The host sees the phases in order: the list, the free space, one line and
// one step per added file, then the removal of what they replace. The file
// grows at most by the new data and the whole new directory: that is the
// room asked for.
TEST_F(PackTest, TalksToTheHostInTheOrderOfThePhases) {
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"a", RepeatedBytes(30, 'A')}, {"c", RepeatedBytes(50, 'c')}});
  ASSERT_EQ(Pack(selection), TRUE);
  const std::vector<std::string> calls = CallLines(host);
  const std::vector<std::string> expected = {
      "BeginProgress|Adding To PAK File",
      "SetProgressText|creating file list ...",
      "CheckFreeSpace|" + HostPath(dir.Path()) + "|272|Adding To PAK File",
      "SetProgressTotal|180",
      "SetProgressText|adding files ...",
      "SetProgressText|adding: a",
      "StepProgress|30",
      "SetProgressText|adding: c",
      "StepProgress|50",
      "SetProgressText|deleting files which will be overwritten ...",
      "SetProgressText|deleting: a",
      "StepProgress|100",
      "EndProgress",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(selection.firstArguments, std::vector<int>(3, 1));
}

// An add that replaces nothing reclaims the old directory first, silently,
// and asks for the new data and their records only.
TEST_F(PackTest, AnAddThatReplacesNothingAsksForTheNewDataAndTheirRecords) {
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"c", RepeatedBytes(50, 'c')}});
  ASSERT_EQ(Pack(selection), TRUE);
  const std::vector<std::string> calls = CallLines(host);
  const std::vector<std::string> expected = {
      "BeginProgress|Adding To PAK File",
      "SetProgressText|creating file list ...",
      "CheckFreeSpace|" + HostPath(dir.Path()) + "|114|Adding To PAK File",
      "SetProgressTotal|50",
      "SetProgressText|adding files ...",
      "SetProgressText|adding: c",
      "StepProgress|50",
      "EndProgress",
  };
  EXPECT_EQ(calls, expected);
}

// Nothing replaced, or only entries of size 0: the line about deleting is
// not shown, and the old directory is still reclaimed.
TEST_F(PackTest, NoDeletingLineWhenNothingOfSizeIsReplaced) {
  WriteArchive(ArchiveBuilder().Add("e", "").Add("a", "aaaa").Build());
  SourceSelection selection = Files({{"e", "new"}});
  ASSERT_EQ(Pack(selection), TRUE);
  for (const std::string& text : host.progressTexts)
    EXPECT_NE(text, "deleting files which will be overwritten ...");
  EXPECT_EQ(Shape(Now()), "dir 19+128, file 147: a@12+4 e@16+3");
}

struct NameCase {
  const char* what;
  const char* currentPath;
  const char* selected;  // host form, relative to the source directory
  const char* stored;
};

class PackNameTest : public PackTest, public testing::WithParamInterface<NameCase> {};

TEST_P(PackNameTest, StoresTheLowerCaseArchiveName) {
  const NameCase& c = GetParam();
  SourceSelection selection = Files({{c.selected, "data"}});
  ASSERT_EQ(Pack(selection, c.currentPath), TRUE) << testing::PrintToString(Messages());
  EXPECT_EQ(EntriesOf(Now()), (Contents{{c.stored, "data"}}));
  // The progress line names the file as the host enumerated it.
  EXPECT_EQ(host.progressTexts.back(), std::string("adding: ") + c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PackNameTest,
    testing::Values(NameCase{"TopLevel", "", "a.txt", "a.txt"},
                    NameCase{"TopLevelBackslash", "\\", "a.txt", "a.txt"},
                    NameCase{"Subdirectory", "\\docs", "sub\\B.TXT", "docs/sub/b.txt"},
                    NameCase{"PrefixLowered", "Docs\\Sub", "X.DAT", "docs/sub/x.dat"},
                    NameCase{"UpdirInName", "", "__$UPDIR\\x", "../x"},
                    NameCase{"UpdirInCurrentPath", "\\__$UPDIR", "y", "../y"},
                    NameCase{"UpdirNotAComponent", "", "__$UPDIRx", "__$updirx"},
                    // Windows-1252 capitals, 0xD7 is no letter.
                    NameCase{"AnsiCapitals", "", "\xC4\xD6\xDE\xD7.TXT", "\xE4\xF6\xFE\xD7.txt"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

struct ReplaceCase {
  const char* what;
  std::vector<SourceFile> entries;  // the archive before, in data order
  const char* currentPath;
  const char* selected;
  Contents after;
};

class PackReplaceTest : public PackTest, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(PackReplaceTest, ReplacesTheEntryOfEqualNameRegardlessOfCase) {
  const ReplaceCase& c = GetParam();
  ArchiveBuilder builder;
  for (const SourceFile& e : c.entries) builder.Add(e.name, e.data);
  WriteArchive(builder.Build());
  SourceSelection selection = Files({{c.selected, "new"}});
  ASSERT_EQ(Pack(selection, c.currentPath), TRUE);
  EXPECT_EQ(EntriesOf(Now()), c.after);
  EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackReplaceTest,
    testing::Values(
        ReplaceCase{"CapitalsInTheArchive", {{"Readme.txt", "old"}, {"x", "x"}}, "", "README.TXT",
                    {{"x", "x"}, {"readme.txt", "new"}}},
        ReplaceCase{"CapitalInThePrefix", {{"Docs/a.txt", "old"}}, "\\Docs", "A.txt",
                    {{"docs/a.txt", "new"}}},
        ReplaceCase{"NewNameIsNoReplacement", {{"x.da", "x"}}, "", "X.DAT",
                    {{"x.da", "x"}, {"x.dat", "new"}}},
        ReplaceCase{"AnsiPair", {{"\xC4.txt", "old"}}, "", "\xE4.TXT", {{"\xE4.txt", "new"}}},
        // CompareStringA ignores the soft hyphen.
        ReplaceCase{"SoftHyphenIgnored", {{"re\xAD" "ad.me", "old"}}, "", "read.me",
                    {{"read.me", "new"}}}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.what); });

// Two entries of one name regardless of case are both replaced, whichever
// comes first in the directory or in the data: no old bytes stay under the
// name.
TEST_F(PackTest, ReplacesEveryEntryOfTheNameRegardlessOfCase) {
  std::string bytes = ArchiveBuilder().Add("x.txt", RepeatedBytes(100, 'p')).Add("X.TXT", RepeatedBytes(100, 'q')).Build();
  PatchRecord(bytes, 0, RecordField::Offset, 112);  // x.txt now holds the q bytes at 112
  PatchRecord(bytes, 1, RecordField::Offset, 12);  // X.TXT the p bytes at 12
  WriteArchive(bytes);
  SourceSelection selection = Files({{"x.txt", "new"}});
  ASSERT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(EntriesOf(Now()), (Contents{{"x.txt", "new"}}));
  EXPECT_EQ(host.progressTexts,
            (std::vector<std::string>{"creating file list ...", "adding files ...", "adding: x.txt",
                                      "deleting files which will be overwritten ...",
                                      "deleting: X.TXT", "deleting: x.txt"}));
}

struct DuplicateCase {
  const char* what;
  std::vector<SourceFile> entries;  // the archive before; none: a new archive
  std::vector<SourceFile> files;
  std::vector<std::string> noticed;  // names in the duplicate notices
  Contents after;
};

class PackDuplicateTest : public PackTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(PackDuplicateTest, LeavesOutASecondFileOfTheSameName) {
  const DuplicateCase& c = GetParam();
  if (!c.entries.empty()) {
    ArchiveBuilder builder;
    for (const SourceFile& e : c.entries) builder.Add(e.name, e.data);
    WriteArchive(builder.Build());
  }
  SourceSelection selection = Files(c.files);
  ASSERT_EQ(Pack(selection), TRUE);
  std::vector<std::string> expected;
  for (const std::string& name : c.noticed)
    expected.push_back(Message((name + texts::DuplicateName).c_str(), StyleNotice));
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(EntriesOf(Now()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackDuplicateTest,
    testing::Values(
        // Names that differ only in case are one file on Windows: same data.
        DuplicateCase{"BothMatchOneEntry", {{"a", "old"}, {"b", "b"}}, {{"A", "new"}, {"a", "new"}},
                      {"a"}, {{"b", "b"}, {"a", "new"}}},
        // No entry of that name exists: still only the first is added.
        DuplicateCase{"NoEntryOfThatName", {}, {{"N.txt", "new"}, {"n.TXT", "new"}}, {"n.txt"},
                      {{"n.txt", "new"}}},
        DuplicateCase{"SoftHyphenNames", {}, {{"ab", "first"}, {"a\xAD" "b", "second"}}, {"a\xAD" "b"},
                      {{"ab", "first"}}},
        // A zero-size entry shares its offset with the next one; each file
        // replaces its own entry.
        DuplicateCase{"SharedOffsetEntries", {{"z", ""}, {"a", "old"}}, {{"a", "new a"}, {"z", "new z"}},
                      {}, {{"a", "new a"}, {"z", "new z"}}},
        DuplicateCase{"SharedOffsetEntriesOtherOrder", {{"z", ""}, {"a", "old"}},
                      {{"z", "new z"}, {"a", "new a"}}, {}, {{"z", "new z"}, {"a", "new a"}}}),
    [](const testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.what); });

struct LongNameCase {
  const char* what;
  const char* currentPath;
  std::size_t nameLength;  // of the selected name
  bool asked;
};

class PackLongNameTest : public PackTest, public testing::WithParamInterface<LongNameCase> {};

// The limit counts the prefix: 50 characters are stored, 51 bring the question.
TEST_P(PackLongNameTest, AsksAboutNamesLongerThanFifty) {
  const LongNameCase& c = GetParam();
  const std::string name = "L" + std::string(c.nameLength - 1, 'x');
  SourceSelection selection = Files({{name, "long"}, {"s", "short"}});
  ASSERT_EQ(Pack(selection, c.currentPath), TRUE);
  std::string prefix = c.currentPath[0] ? std::string(c.currentPath + 1) + "/" : "";
  std::string stored = prefix + name;
  for (char& ch : stored) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (c.asked) {
    // The question shows the name as selected, prefix included.
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              Message((prefix + name + texts::NameTooLong).c_str(), StyleQuestion)});
    EXPECT_EQ(EntriesOf(Now()), (Contents{{prefix + "s", "short"}}));
  } else {
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(EntriesOf(Now()), (Contents{{stored, "long"}, {prefix + "s", "short"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, PackLongNameTest,
                         testing::Values(LongNameCase{"Fifty", "", 50, false},
                                         LongNameCase{"FiftyOne", "", 51, true},
                                         LongNameCase{"FortyFiveInDocs", "\\docs", 45, false},
                                         LongNameCase{"FortySixInDocs", "\\docs", 46, true}),
                         [](const testing::TestParamInfo<LongNameCase>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(PackTest, AsksAgainForEveryLongName) {
  const std::string long1(51, 'a'), long2(52, 'b');
  SourceSelection selection = Files({{long1, "1"}, {"s", "s"}, {long2, "2"}});
  host.answers = {AnswerYes, 0};  // anything but no leaves the file out
  ASSERT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{Message((long1 + texts::NameTooLong).c_str(), StyleQuestion),
                                      Message((long2 + texts::NameTooLong).c_str(), StyleQuestion)}));
  EXPECT_EQ(EntriesOf(Now()), (Contents{{"s", "s"}}));
}

TEST_F(PackTest, NoToALongNameStopsWithTheArchiveUnchanged) {
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"a", "new"}, {std::string(60, 'n'), "1"}, {"c", "c"}});
  host.answers = {AnswerNo};
  EXPECT_EQ(Pack(selection), FALSE);
  EXPECT_EQ(Now(), TwoEntries());
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_EQ(selection.calls, 2u);  // the enumeration stops at the refused name
  EXPECT_TRUE(OpenableExclusively(archive));
}

TEST_F(PackTest, ASelectionWithNothingToAddShowsTheProgressComplete) {
  SourceSelection selection;
  selection.items = {{"dir", true, 123.0}, {std::string(51, 'x'), false, 1.0}};
  WriteSource(std::string(51, 'x'), "1");
  host.defaultAnswer = AnswerYes;
  EXPECT_EQ(Pack(selection), TRUE);
  // The missing file became an empty archive and stays one.
  EXPECT_EQ(Now(), HeaderBytes(12, 0));
  EXPECT_EQ(host.progressTotals, std::vector<double>{1.0});
  EXPECT_EQ(host.steps, std::vector<DWORD>{1});
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(host.freeSpaceQuestions.empty());
}

struct MoveCase {
  const char* what;
  int answer;
  BOOL result;
};

class PackMoveTest : public PackTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(PackMoveTest, AnswersAMoveRequestWithACopy) {
  const MoveCase& c = GetParam();
  SourceSelection selection = Files({{"m", "moved?"}});
  host.answers = {c.answer};
  EXPECT_EQ(Pack(selection, "", 1), c.result);
  EXPECT_EQ(host.messages.at(0).text,
            texts::MoveNotSupported);
  EXPECT_EQ(host.messages.at(0).style, StyleQuestion);
  EXPECT_EQ(host.messages.at(0).caption, texts::AddingCaption);
  EXPECT_TRUE(FileExists(source + "\\m"));  // never deleted
  if (c.result) {
    EXPECT_EQ(EntriesOf(Now()), (Contents{{"m", "moved?"}}));
  } else {
    EXPECT_FALSE(FileExists(archive));  // not even opened
    EXPECT_TRUE(host.progressCaptions.empty());
    EXPECT_EQ(selection.calls, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PackMoveTest,
                         testing::Values(MoveCase{"No", AnswerNo, FALSE},
                                         MoveCase{"Yes", AnswerYes, TRUE},
                                         MoveCase{"Other", 2, TRUE}),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(PackTest, RefusedFreeSpaceLeavesTheArchiveUnchanged) {
  WriteArchive(TwoEntries());
  SourceSelection selection = Files({{"a", "new"}, {"c", RepeatedBytes(40, 'c')}});
  host.freeSpaceAnswer = 0;
  EXPECT_EQ(Pack(selection), FALSE);
  EXPECT_EQ(Now(), TwoEntries());
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.freeSpaceQuestions.size(), 1u);
  EXPECT_EQ(host.freeSpaceQuestions[0].directory, HostPath(dir.Path()));
  // The selected files and the whole new directory: b's record and one for
  // each file, since the new data go behind the old directory first.
  EXPECT_EQ(host.freeSpaceQuestions[0].bytes, 43.0 + 3 * 64);
  EXPECT_EQ(host.freeSpaceQuestions[0].caption, texts::AddingCaption);
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

// A bare file name has no directory to ask about.
TEST_F(PackTest, ArchiveNameWithoutADirectoryIsRefused) {
  const std::string bare = "pack-test-bare-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000) + ".pak";
  SourceSelection selection = Files({{"x", "x"}});
  const BOOL result = Plugin().PackToArchive(&host, bare.c_str(), "", 0, source.c_str(),
                                             &SourceSelection::Next, selection.Context());
  const std::string left = FileExists(bare) ? ReadFileBytes(bare) : "<missing>";
  DeleteFileA(bare.c_str());
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::UnexpectedPackName)});
  EXPECT_EQ(left, HeaderBytes(12, 0));  // made by the open, and left so
  EXPECT_EQ(host.endProgressCount, 1u);
}

// What packing writes reads back through the listing and the extraction.
TEST_F(PackTest, WrittenArchiveReadsBackThroughListingAndExtraction) {
  SourceSelection selection = Files({{"Docs\\A.txt", "alpha"},
                                     {"Docs\\Sub\\b.bin", RepeatedBytes(3000, '\x7F')},
                                     {"top.dat", "top"},
                                     {"empty", ""}});
  ASSERT_EQ(Pack(selection, "\\Pak"), TRUE);

  TestHost listHost;
  TestListing listing(listHost);
  ASSERT_EQ(Plugin().ListArchive(&listHost, archive.c_str(), &listing), TRUE);
  EXPECT_EQ(listing.Paths(), (std::vector<std::string>{"pak\\docs\\a.txt", "pak\\docs\\sub\\b.bin",
                                                       "pak\\top.dat", "pak\\empty"}));

  const std::string target = HostPath(dir.Path("out"));
  CreateDirectoryA(target.c_str(), nullptr);
  TestHost extractHost;
  ASSERT_EQ(Plugin().UnpackWholeArchive(&extractHost, archive.c_str(), "*", target.c_str()), TRUE);
  EXPECT_EQ(TreeContents(target),
            (std::vector<std::pair<std::string, std::string>>{{"pak/docs/a.txt", "alpha"},
                                                              {"pak/docs/sub/b.bin", RepeatedBytes(3000, '\x7F')},
                                                              {"pak/empty", ""},
                                                              {"pak/top.dat", "top"}}));
}

// Many names against many entries: each file replaces every record that a
// walk over the records with CompareStringA finds for its name, and a second
// file of a name is left out, duplicates in the archive included.
TEST_F(PackTest, ReplacesEveryRecordThatAWalkWithCompareStringAFinds) {
  std::uint32_t seed = 12345;
  auto random = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  // A name of the pool in a random spelling: capitals, or a soft hyphen.
  auto spell = [&random](std::uint32_t base, char first) {
    std::string name = std::string(1, first) + std::to_string(base) + ".Txt";
    for (char& ch : name)
      if (random(2)) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (random(8) == 0) name.insert(1, "\xAD");
    return name;
  };

  // 300 records: data blocks in one order, the directory in another, and
  // some records of size 0 that share the offset of the block behind them.
  struct Record {
    std::string name, data;
    std::uint32_t offset, number;
  };
  std::vector<Record> records(300);
  std::string data;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    Record& r = records[i];
    r.name = spell(random(80), 'n');
    r.offset = 12 + static_cast<std::uint32_t>(data.size());
    if (random(5) != 0) r.data = "d" + std::to_string(i);
    data += r.data;
  }
  std::vector<std::uint32_t> order(records.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::uint32_t i = static_cast<std::uint32_t>(order.size()) - 1; i > 0; --i)
    std::swap(order[i], order[random(i + 1)]);
  std::string directory;
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    Record& r = records[order[k]];
    r.number = k;
    directory += RecordBytes(r.name, r.offset, static_cast<std::uint32_t>(r.data.size()));
  }
  WriteArchive(HeaderBytes(12 + static_cast<std::uint32_t>(data.size()),
                           static_cast<std::uint32_t>(directory.size())) +
               data + directory);

  auto lower = [](std::string name) {
    CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
    return name;
  };
  auto same = [](const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
  };
  std::vector<const Record*> walk;
  for (const Record& r : records) walk.push_back(&r);
  std::stable_sort(walk.begin(), walk.end(), [](const Record* a, const Record* b) {
    if (a->offset != b->offset) return static_cast<std::int32_t>(a->offset) < static_cast<std::int32_t>(b->offset);
    return a->number < b->number;
  });

  // 200 files, a third of them with names the archive does not hold. Names
  // equal regardless of case are one file on Windows: the data follows the
  // lower-case name.
  SourceSelection selection;
  std::set<const Record*> replaced;
  std::vector<std::string> added;  // lower-case names kept, in order
  Contents expectedAdded;
  std::size_t duplicates = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string name = spell(random(120), random(3) ? 'n' : 'm');
    const std::string stored = lower(name);
    WriteSource(name, "s" + stored);
    selection.items.push_back({name, false, static_cast<double>(stored.size() + 1)});
    std::vector<const Record*> matches;
    for (const Record* r : walk)
      if (same(r->name, stored)) matches.push_back(r);
    bool duplicate = false;
    if (!matches.empty()) {
      duplicate = replaced.count(matches[0]) != 0;
      if (!duplicate) replaced.insert(matches.begin(), matches.end());
    } else {
      for (const std::string& other : added) duplicate = duplicate || same(other, stored);
      if (!duplicate) added.push_back(stored);
    }
    if (duplicate) {
      ++duplicates;
      continue;
    }
    expectedAdded.emplace_back(stored, "s" + stored);
  }

  ASSERT_EQ(Pack(selection), TRUE);
  Contents expected;
  for (std::uint32_t k : order)
    if (!replaced.count(&records[k])) expected.emplace_back(records[k].name, records[k].data);
  expected.insert(expected.end(), expectedAdded.begin(), expectedAdded.end());
  EXPECT_EQ(EntriesOf(Now()), expected);
  EXPECT_EQ(host.messages.size(), duplicates);
  EXPECT_GT(replaced.size(), 20u);
  EXPECT_GT(duplicates, 10u);
}

// Records that overlap would be damaged by the moves: refused before anything changes.
TEST_F(PackTest, OverlappingRecordsAreRefused) {
  std::string bytes = TwoEntries();
  PatchRecord(bytes, 1, RecordField::Offset, 50);  // b starts inside a
  WriteArchive(bytes);
  SourceSelection selection = Files({{"c", "c"}});
  EXPECT_EQ(Pack(selection), FALSE);
  EXPECT_EQ(Now(), bytes);
  EXPECT_EQ(Messages(), std::vector<std::string>{Message(texts::CorruptedData)});
  EXPECT_EQ(host.endProgressCount, 1u);
  EXPECT_TRUE(OpenableExclusively(archive));
}

}  // namespace
}  // namespace packing
