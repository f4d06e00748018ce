// Extraction of a selection: which entries the selected files and directories
// take, the progress the host is shown, and the order of its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/extraction_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Message;
using extraction::Scene;
using extraction::Tree;

// Selection::Next is the enumerator the plug-in calls for one item after another, with the context
// as its state. The selection is not const because it counts those calls, so a test needs a new
// one for each extraction.
BOOL UnpackSelection(TestHost& host, const Scene& scene, const std::string& currentPath,
                     Selection& selection) {
  return Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(),
                                currentPath.c_str(), &Selection::Next, selection.Context());
}

// The file "docs" stands in the directory listing beside the directory docs,
// and before some of its entries in directory order.
std::string Fixture() {
  // Several entries are near misses for each other: docsx/a shares a prefix with docs, and the two
  // names below case differ in one letter's case. Those two would collide on a file system that
  // ignores case, so extract them one at a time.
  return ArchiveBuilder()
      .Add("docs/readme.txt", "R")
      .Add("docs", "file beside")
      .Add("docs/sub/a", "AA")
      .Add("docsx/a", "X")
      .Add("top", "TTT")
      .Add("case/readme.txt", "lower")
      .Add("case/Readme.txt", "upper")
      .Add("../u/v", "V")
      .Build();
}

TEST(UnpackArchive, ASelectedFileGoesThroughTheTemporaryDirectoryWithProgress) {
  Scene scene(Fixture());
  TestHost host;
  // The host claims 5 bytes although the entry holds 1. That tells the two sources apart below:
  // the free space question and the total use the host's 5, the step uses the entry's 1.
  Selection selection{{"readme.txt", false, 5}};
  EXPECT_EQ(UnpackSelection(host, scene, "docs", selection), TRUE);
  // The current path docs is cut from the name, so the file lands directly in the target.
  EXPECT_EQ(scene.Target(), (Tree{{"readme.txt", "R"}}));
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});

  const std::string temp = extraction::TempDirectoryOf(host);
  // rfind with position 0 is a prefix test. The temporary directory lies inside the target itself,
  // so it has to be gone before the target is compared.
  EXPECT_EQ(temp.rfind(scene.target + "\\Wox", 0), 0u) << temp;
  EXPECT_EQ(temp.back(), '\\');
  // The order matters: space is asked for before anything is extracted, the progress display is
  // closed before the files are moved, and the temporary tree is removed after the move, since
  // removing it earlier would delete the extracted files.
  EXPECT_EQ(host.CallNames(),
            (std::vector<std::string>{"BeginProgress", "SetProgressText", "CheckFreeSpace",
                                      "SetProgressTotal", "SetProgressText", "StepProgress",
                                      "EndProgress", "MoveTree", "RemoveDirectoryTree"}));
  EXPECT_EQ(host.progressCaptions, std::vector<std::string>{texts::ExtractingCaption});
  EXPECT_EQ(host.progressTexts,
            (std::vector<std::string>{"creating file list ...", "extracting: readme.txt"}));
  ASSERT_EQ(host.freeSpaceQuestions.size(), 1u);
  EXPECT_EQ(host.freeSpaceQuestions[0].bytes, 5.0);
  EXPECT_EQ(host.freeSpaceQuestions[0].caption, texts::ExtractingCaption);
  EXPECT_EQ(host.progressTotals, std::vector<double>{5.0});
  EXPECT_EQ(host.steps, std::vector<DWORD>{1}) << "the entry's size";
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_EQ(host.moves[0].source, temp);
  EXPECT_EQ(host.moves[0].target, scene.target);
  EXPECT_EQ(host.moves[0].sourceAgain, temp);
  EXPECT_EQ(host.moves[0].archiveName, scene.archive);
  EXPECT_EQ(host.removedTrees, std::vector<std::string>{temp});
  // One item and the closing null make two calls.
  EXPECT_EQ(selection.calls, 2u) << "until the enumerator returns null";
  EXPECT_EQ(selection.firstArguments, (std::vector<int>{0, 0}));
  EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
  EXPECT_TRUE(OpenableExclusively(scene.archive));
}

TEST(UnpackArchive, SelectedNamesTakeTheirEntries) {
  const std::string tooLong(300, 'x');
  // The target is listed by name, the lines in the order of extraction. In the row with top and
  // docs, top comes first because it was selected first, although it stands later in the archive.
  // Lines show names relative to the current path, yet keep ".." where the file on disk goes below
  // __$UPDIR.
  const struct {
    const char* what;
    std::string currentPath;
    std::vector<SelectedItem> items;
    Tree target;
    std::vector<std::string> lines;  // the "extracting: " lines
  } cases[] = {
      {"a directory takes everything below it and not the file beside it",
       "", {{"docs", true, 0}},
       {{"docs/readme.txt", "R"}, {"docs/sub/a", "AA"}},
       {"docs/readme.txt", "docs/sub/a"}},
      {"a file of the directory's name is the file", "", {{"docs", false, 0}},
       {{"docs", "file beside"}}, {"docs"}},
      {"a directory below the current path", "docs", {{"sub", true, 0}},
       {{"sub/a", "AA"}}, {"sub/a"}},
      {"a current path with a leading backslash", "\\docs", {{"sub", true, 0}},
       {{"sub/a", "AA"}}, {"sub/a"}},
      {"a deeper current path", "docs\\sub", {{"a", false, 0}}, {{"a", "AA"}}, {"a"}},
      {"only the entry of the same letter case", "case", {{"readme.txt", false, 0}},
       {{"readme.txt", "lower"}}, {"readme.txt"}},
      {"files and directories together", "", {{"top", false, 0}, {"docs", true, 0}},
       {{"docs/readme.txt", "R"}, {"docs/sub/a", "AA"}, {"top", "TTT"}},
       {"top", "docs/readme.txt", "docs/sub/a"}},
      {"a name selected twice is taken once", "",
       {{"docs", true, 0}, {"top", false, 0}, {"docs", true, 0}, {"top", false, 0},
        {"docs", true, 0}, {"top", false, 0}, {"docs", true, 0}, {"top", false, 0},
        {"docs", true, 0}, {"docs", true, 0}},
       {{"docs/readme.txt", "R"}, {"docs/sub/a", "AA"}, {"top", "TTT"}},
       {"docs/readme.txt", "docs/sub/a", "top"}},
      {"the up-directory as a selected directory", "", {{"__$UPDIR", true, 0}},
       {{"__$UPDIR/u/v", "V"}}, {"../u/v"}},
      // The name keeps its '\', which matches either separator in a stored name.
      {"a backslash in a selected name", "", {{"docs\\sub", true, 0}},
       {{"docs/sub/a", "AA"}}, {"docs/sub/a"}},
      {"a prefix of a name is no directory", "", {{"doc", true, 0}}, {}, {}},
      {"an empty selection", "", {}, {}, {}},
      {"a selected name too long to match", "", {{tooLong, true, 0}}, {}, {}},
      {"a current path too long to match", tooLong, {{"a", false, 0}}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene(Fixture());
    TestHost host;
    Selection selection;
    selection.items = c.items;
    // Selections that match nothing, are empty or hold overlong names also return TRUE; they
    // simply write no file.
    EXPECT_EQ(UnpackSelection(host, scene, c.currentPath, selection), TRUE);
    EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    EXPECT_EQ(scene.Target(), c.target);
    std::vector<std::string> lines;
    // "extracting: " is 12 characters long, so substr(12) leaves the entry name. The file list
    // text and the warnings are skipped.
    for (const std::string& text : host.progressTexts)
      if (text.rfind("extracting: ", 0) == 0) lines.push_back(text.substr(12));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(host.steps.size(), c.lines.size()) << "one step per written entry";
    EXPECT_EQ(host.moves.size(), 1u) << "also an empty temporary directory is handed over";
    EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
  }
}

// Many selected names, files and directories, some of them twice, a file
// below a directory selected before and after it, a directory with a file of
// its name beside it: each name takes its entries in the order of a walk over the
// whole directory, in the order the host yields the names, and an entry
// taken twice is written once, at its first place.
TEST(UnpackArchive, ManySelectedNamesKeepTheOrderOfAWalkPerName) {
  // Directory order scrambled against the names: d0 .. d7 with files f0 ..
  // f9, the files t0 .. t39 at the top, and a file d3 beside the directory d3.
  std::vector<std::string> names;
  // 8 times 10 files in directories, 40 at the top and the extra d3 make 121 names.
  for (int d = 0; d < 8; ++d)
    for (int f = 0; f < 10; ++f) names.push_back("d" + std::to_string(d) + "/f" + std::to_string(f));
  for (int t = 0; t < 40; ++t) names.push_back("t" + std::to_string(t));
  names.push_back("d3");
  std::vector<std::string> order(names.size());
  // 37 shares no factor with 121, so i * 37 % 121 hits each slot exactly once: 0, 37, 74, 111, 27
  // and so on. If the number of names changes, it must not become a multiple of 37, or slots would
  // be overwritten and others stay empty.
  for (std::size_t i = 0; i < names.size(); ++i) order[(i * 37) % names.size()] = names[i];
  ArchiveBuilder builder;
  // Each entry holds its own name as data.
  for (const std::string& name : order) builder.Add(name, name);

  std::vector<SelectedItem> items;
  // Gives 14 files, t39 down to t0 in steps of 3.
  for (int t = 39; t >= 0; t -= 3) items.push_back({"t" + std::to_string(t), false, 0});
  items.push_back({"d5\\f3", false, 0});  // inside d5, before d5 is selected
  for (int d : {5, 2, 7, 5, 3, 0}) items.push_back({"d" + std::to_string(d), true, 0});
  items.push_back({"d2\\f9", false, 0});  // inside d2, after it was selected
  // Of these 20 even numbers, the seven multiples of 6 were already selected above, so 13 are new.
  for (int t = 0; t < 40; t += 2) items.push_back({"t" + std::to_string(t), false, 0});
  // This name and d9 below fit no entry and must leave the order of the others alone.
  items.push_back({"nothing", false, 0});
  items.push_back({"d9", true, 0});

  // The walk over the whole directory per selected name.
  std::vector<std::string> expected;
  // A plain model of the expected result: one full walk per selected name, with no index, so that
  // the plug-in's lookup is checked against something simpler than itself.
  for (const SelectedItem& item : items) {
    std::string pattern = item.name;
    // Stored names use '/', so d5\f3 has to become d5/f3 before it is compared.
    for (char& c : pattern)
      if (c == '\\') c = '/';
    for (const std::string& name : order) {
      // The added '/' keeps the directory d3 from taking the file d3, or any longer name that
      // merely starts the same.
      const bool below = item.directory && name.rfind(pattern + "/", 0) == 0;
      const bool same = !item.directory && name == pattern;
      // The search through what was already taken keeps an entry at its first place: d5/f3 is not
      // repeated when d5 follows.
      if ((below || same) && std::find(expected.begin(), expected.end(), name) == expected.end())
        expected.push_back(name);
      // A file name takes one entry at most, so its walk ends at the match; a directory goes on to
      // the end.
      if (same) break;
    }
  }
  // 14 files from the first run plus 13 new ones from the last give 27, and d5, d2, d7, d3 and d0
  // give 10 each, 77 together. ASSERT also protects the fixed indexes used below.
  ASSERT_EQ(expected.size(), 27u + 5 * 10) << "27 of the t and five directories";
  // A few places pinned by hand: the first files, and d5/f3 before the rest
  // of d5.
  EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 3),
            (std::vector<std::string>{"t39", "t36", "t33"}));
  // The 14 files of the first run fill places 0 to 13, so the next selected name stands at 14.
  EXPECT_EQ(expected[14], "d5/f3");

  Scene scene(builder.Build());
  TestHost host;
  Selection selection;
  selection.items = items;
  EXPECT_EQ(UnpackSelection(host, scene, "", selection), TRUE);
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
  std::vector<std::string> lines;
  for (const std::string& text : host.progressTexts)
    if (text.rfind("extracting: ", 0) == 0) lines.push_back(text.substr(12));
  EXPECT_EQ(lines, expected);
  // Matching counts show that each announced entry left a file of its own in the target.
  EXPECT_EQ(scene.Target().size(), expected.size());
}

// Both entries go below the same __$UPDIR. That directory is made once, but the warning belongs to
// the entry and so appears twice.
TEST(UnpackArchive, TheUpDirectoryIsWrittenAgainWithAWarningPerEntry) {
  Scene scene(ArchiveBuilder().Add("../a", "1").Add("../b/c", "2").Build());
  TestHost host;
  Selection selection{{"__$UPDIR", true, 0}};
  EXPECT_EQ(UnpackSelection(host, scene, "", selection), TRUE);
  EXPECT_EQ(extraction::UpdirWarnings(host), 2u);
  EXPECT_EQ(extraction::MadeBelowTemp(host), (std::vector<std::string>{"__$UPDIR", "__$UPDIR\\b"}));
  EXPECT_EQ(scene.Target(), (Tree{{"__$UPDIR/a", "1"}, {"__$UPDIR/b/c", "2"}}));
  EXPECT_TRUE(scene.NothingOutsideTarget());
}

// In Windows-1252, E9 and C9 are the accented small and capital e, and 80 is the euro sign. The
// expected names hold the same characters as UTF-8: C3 A9, C3 89 and E2 82 AC. The selection
// passes its names in the single-byte form, as they are stored.
TEST(UnpackArchive, NamesInWindows1252LandUnderTheirNamesOnDisk) {
  Scene scene(ArchiveBuilder()
                  .Add("sons/Caf\xE9 \xC9t\xE9.wav", "wav")
                  .Add("\x80uro.txt", "euro")
                  .Build());
  TestHost host;
  Selection selection{{"sons", true, 0}, {"\x80uro.txt", false, 4}};
  EXPECT_EQ(UnpackSelection(host, scene, "", selection), TRUE);
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
  // The names as the file system holds them, read as UTF-8 on every system.
  Tree found;
  const std::filesystem::path base = LocalPath(scene.target);
  for (const auto& item : std::filesystem::recursive_directory_iterator(base)) {
    // A tree lists files only, so the directory sons itself is left out.
    if (!item.is_regular_file()) continue;
    // generic_u8string gives '/' between the parts and UTF-8 regardless of the system's narrow
    // encoding, so the same literals hold everywhere.
    found.emplace_back(item.path().lexically_relative(base).generic_u8string(),
                       ReadLocalFile(item.path()));
  }
  // The order of a directory iterator is unspecified, and the comparison depends on order.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Tree{{"sons/Caf\xC3\xA9 \xC3\x89t\xC3\xA9.wav", "wav"},
                         {"\xE2\x82\xAC" "uro.txt", "euro"}}));
}

TEST(UnpackArchive, TheTotalIsTheSumOfTheHostsSizes) {
  // 1e10 is beyond 32 bits and 3.5 has a fraction, so the sum survives only if it is kept as a
  // double. 10000000003.5 is exact in a double, which is why a plain equality check works.
  const struct {
    std::vector<SelectedItem> items;
    double total;
  } cases[] = {
      {{{"top", false, 3.5}, {"docs", true, 1e10}}, 1e10 + 3.5},
      {{{"top", false, 0}, {"docs", true, 0}}, 0.0},
      {{{"nothing", false, 7}}, 7.0},  // counted although it matches nothing
  };
  for (const auto& c : cases) {
    Scene scene(Fixture());
    TestHost host;
    Selection selection;
    selection.items = c.items;
    EXPECT_EQ(UnpackSelection(host, scene, "", selection), TRUE);
    // Guards the access to element 0 in the next line.
    ASSERT_EQ(host.freeSpaceQuestions.size(), 1u);
    EXPECT_EQ(host.freeSpaceQuestions[0].bytes, c.total);
    EXPECT_EQ(host.progressTotals, std::vector<double>{c.total});
  }
}

TEST(UnpackArchive, NoMemoryForTheIndexesEndsBeforeTheProgressDisplay) {
  SKIP_WITHOUT_FAULT_SWITCH();
  extraction::FaultScope faults;
  Scene scene(Fixture());
  TestHost host;
  Selection selection{{"top", false, 3}};
  // There are no masks to allocate for here, so the first HeapAlloc is already the one for the
  // indexes; extraction by masks reaches it with the second.
  FaultArm(FaultFunction::HeapAlloc, 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(UnpackSelection(host, scene, "", selection), FALSE);
  EXPECT_EQ(extraction::Messages(host),
            (std::vector<std::string>{Message(texts::NoMemoryForIndexes)}));
  // ShowMessage alone means that no progress display was opened which would then need closing.
  EXPECT_EQ(host.CallNames(), std::vector<std::string>{"ShowMessage"});
  // The indexes come before the selection is read, so the host's enumerator is not called even
  // once.
  EXPECT_EQ(selection.calls, 0u);
  EXPECT_TRUE(OpenableExclusively(scene.archive));
  EXPECT_EQ(scene.Target(), Tree{});
}

}  // namespace
