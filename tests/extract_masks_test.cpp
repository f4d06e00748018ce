// Extraction of the whole archive by masks: how the list is cut and prepared,
// which entries the masks choose, and a whole tree rebuilt byte for byte.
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

// The c_str pointers are borrowed from strings of the scene and the caller, which outlive the
// call. The BOOL goes back unchecked, since one of the tests expects FALSE.
BOOL UnpackMasks(TestHost& host, const Scene& scene, const std::string& masks) {
  return Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), masks.c_str(),
                                     scene.target.c_str());
}

// The tests below count on this order: match calls, progress lines and steps follow it. The data
// are 1, 2, 3, 4, 5 and 1 bytes long, so a sum of sizes can be worked out by hand. docs.old/readme
// has its dot in the directory, README tests letter case, and ../up.txt leads above the target, so
// a changed entry shifts several expected values.
std::string Fixture() {
  return ArchiveBuilder()
      .Add("readme.txt", "1")
      .Add("docs/manual.doc", "22")
      .Add("docs/notes.txt", "333")
      .Add("docs.old/readme", "4444")
      .Add("README", "55555")
      .Add("../up.txt", "6")
      .Build();
}

TEST(UnpackWholeArchive, MaskListsArePreparedOneSlotPerItem) {
  // A list with n semicolons gives n + 1 slots, so ";;" gives three empty ones. The rows with
  // __$UPDIR differ: directly before ';' the name stays as it is, at the end of the list or before
  // a '\' it becomes "..".
  const struct {
    std::string masks;
    std::vector<std::string> compiled;  // in slot order
  } cases[] = {
      {"*.txt;*.doc", {"*.txt", "*.doc"}},
      {"", {""}},
      {";*.txt", {"", "*.txt"}},
      {"*.txt;", {"*.txt", ""}},  // the empty item behind a trailing ';' is prepared too
      {";;", {"", "", ""}},
      {"docs\\*.txt", {"docs/*.txt"}},
      {"\\x", {"/x"}},  // no leading '\' is dropped
      {"__$UPDIR;*.txt", {"__$UPDIR", "*.txt"}},
      {"*.txt;__$UPDIR", {"*.txt", ".."}},
      {"__$UPDIR\\*", {"../*"}},
      {std::string(300, '*') + ";a", {"", "a"}},  // too long for the buffer: an empty mask
  };
  // A new host per row keeps the recorded masks to those of a single call.
  for (const auto& c : cases) {
    SCOPED_TRACE("masks [" + c.masks + "]");
    Scene scene(Fixture());
    TestHost host;
    EXPECT_EQ(UnpackMasks(host, scene, c.masks), TRUE);
    // The vectors are compared whole, so a dropped empty item or a changed slot order fails too.
    EXPECT_EQ(host.compiledMasks, c.compiled);
    EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
  }
}

// Matching stops at the first mask that fits. For "*.txt;*.doc" the sum 1 + 2 + 1 + 2 + 2 + 1 = 9
// follows the fixture: readme.txt fits the first mask, docs/manual.doc needs the second, and
// docs.old/readme and README use up both without a match. "nothing;at;all" fits no entry, which
// costs 3 masks times 6 entries = 18 calls.
TEST(UnpackWholeArchive, EachEntryIsOfferedToTheMasksUntilOneMatches) {
  // A tree is compared in order, so each row lists its files by the byte order of their names:
  // README before __$UPDIR, and docs.old/ before docs/ because '.' sorts before '/'. The row
  // "readme*" shows that letter case is ignored and that a mask without a directory also fits
  // names further down.
  const struct {
    std::string masks;
    Tree target;
    unsigned matchCalls;
  } cases[] = {
      {"*.txt;*.doc",
       {{"__$UPDIR/up.txt", "6"}, {"docs/manual.doc", "22"}, {"docs/notes.txt", "333"},
        {"readme.txt", "1"}},
       1 + 2 + 1 + 2 + 2 + 1},
      {"*.txt;*.txt", {{"__$UPDIR/up.txt", "6"}, {"docs/notes.txt", "333"}, {"readme.txt", "1"}},
       1 + 2 + 1 + 2 + 2 + 1},  // an entry both masks match is chosen once
      {"*.*",
       {{"README", "55555"}, {"__$UPDIR/up.txt", "6"}, {"docs.old/readme", "4444"},
        {"docs/manual.doc", "22"}, {"docs/notes.txt", "333"}, {"readme.txt", "1"}},
       6},  // also the names without a dot
      {"docs/*", {{"docs/manual.doc", "22"}, {"docs/notes.txt", "333"}}, 6},
      {"readme*", {{"README", "55555"}, {"docs.old/readme", "4444"}, {"readme.txt", "1"}}, 6},
      {"", {}, 6},
      {"nothing;at;all", {}, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("masks [" + c.masks + "]");
    Scene scene(Fixture());
    TestHost host;
    // Masks that choose nothing are no failure: the last two rows return TRUE with an empty
    // target.
    EXPECT_EQ(UnpackMasks(host, scene, c.masks), TRUE);
    EXPECT_EQ(scene.Target(), c.target);
    EXPECT_EQ(host.matchMaskCalls, c.matchCalls);
    EXPECT_EQ(host.moves.size(), 1u) << "also an empty temporary directory is handed over";
    EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
    // The entry ../up.txt would land beside the target if its ".." were followed; it has to end up
    // below __$UPDIR instead.
    EXPECT_TRUE(scene.NothingOutsideTarget());
  }
}

TEST(UnpackWholeArchive, TheHostIsGivenWholeNamesDotsAndTotals) {
  Scene scene(Fixture());
  TestHost host;
  EXPECT_EQ(UnpackMasks(host, scene, "*.txt"), TRUE);
  std::vector<std::pair<std::string, std::string>> matched;  // name, hasDot
  // With a single mask each entry is offered once, so the collected pairs stand in directory
  // order.
  for (const HostCall& call : host.calls)
    if (call.slot == "MatchMask") matched.push_back({call.args[0], call.args[2]});
  // The name passed on is the stored one, with its directories, '/' separators and "..". The dot
  // flag looks at the last part alone.
  EXPECT_EQ(matched, (std::vector<std::pair<std::string, std::string>>{
                         {"readme.txt", "1"},
                         {"docs/manual.doc", "1"},
                         {"docs/notes.txt", "1"},
                         {"docs.old/readme", "0"},  // a dot in a directory does not count
                         {"README", "0"},
                         {"../up.txt", "1"}}));
  // The line for ../up.txt still shows the stored name; the warning about the replaced directory
  // follows it.
  EXPECT_EQ(host.progressTexts,
            (std::vector<std::string>{"creating file list ...", "extracting: readme.txt",
                                      "extracting: docs/notes.txt", "extracting: ../up.txt",
                                      "warning: replacing directory name .. by __$UPDIR"}));
  // readme.txt, docs/notes.txt and ../up.txt have 1, 3 and 1 bytes. The sizes come from the
  // archive here, as no host selection supplies any.
  EXPECT_EQ(host.progressTotals, std::vector<double>{1 + 3 + 1}) << "sizes of the chosen entries";
  // Ends the test here if the question was not asked, because the next line reads element 0.
  ASSERT_EQ(host.freeSpaceQuestions.size(), 1u);
  EXPECT_EQ(host.freeSpaceQuestions[0].bytes, 5.0);
  // Directories are made for chosen entries alone and when first needed: readme.txt needs none,
  // and docs.old is missing because its entry did not match.
  EXPECT_EQ(extraction::MadeBelowTemp(host), (std::vector<std::string>{"docs", "__$UPDIR"}));
  // Each step is the size of one written entry, so the steps add up to the announced total of 5.
  EXPECT_EQ(host.steps, (std::vector<DWORD>{1, 3, 1}));
  const std::vector<std::string> names = host.CallNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "CompileMask") << "the masks are prepared before anything else";
  EXPECT_EQ(names[1], "BeginProgress");
}

TEST(UnpackWholeArchive, AnArchiveThatCannotBeOpenedShowsOnlyItsOwnMessage) {
  // The text is longer than twelve bytes, so the message is due to its first letters and not to a
  // file that is too short.
  Scene scene("PACX and more than twelve bytes");
  TestHost host;
  EXPECT_EQ(UnpackMasks(host, scene, "*.txt;*.doc"), FALSE);
  EXPECT_EQ(host.compiledMasks, (std::vector<std::string>{"*.txt", "*.doc"}));
  EXPECT_EQ(extraction::Messages(host),
            (std::vector<std::string>{Message(texts::IsntPakFile, 1, texts::PakArchive)}));
  // No BeginProgress appears, so there is no progress display to close on this path.
  EXPECT_EQ(host.CallNames(),
            (std::vector<std::string>{"CompileMask", "CompileMask", "ShowMessage"}));
}

TEST(UnpackWholeArchive, NoMemoryForTheMasksOrTheIndexes) {
  SKIP_WITHOUT_FAULT_SWITCH();
  // The two rows fix the order of allocations: the first HeapAlloc serves the masks, the second
  // the indexes. When the first fails, not even CompileMask is called; when the second fails, the
  // mask "*" has already been compiled.
  const struct {
    unsigned nth;  // the HeapAlloc call that fails
    std::string message;
    std::vector<std::string> calls;
    bool archiveMade;
  } cases[] = {
      {1, Message(texts::LowMemory, 1, texts::PakArchive), {"ShowMessage"}, false},
      {2, Message(texts::NoMemoryForIndexes),
       {"CompileMask", "ShowMessage"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nth);
    extraction::FaultScope faults;
    TempDir dir;
    // A missing archive: a read-only open would create it, empty.
    const std::string archive = dir.Path("missing.pak");
    if (c.archiveMade) WriteFileBytes(archive, Fixture());
    TestHost host;
    // Armed after the archive is written and the host is set up, so that the count starts as close
    // to the call as possible.
    FaultArm(FaultFunction::HeapAlloc, c.nth, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Plugin().UnpackWholeArchive(&host, archive.c_str(), "*", dir.Path().c_str()), FALSE);
    EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{c.message});
    EXPECT_EQ(host.CallNames(), c.calls);
    EXPECT_EQ(FileExists(archive), c.archiveMade) << "the masks come before the archive";
    if (c.archiveMade) {
      // An exclusive open succeeds only if the failed call has let go of the archive.
      EXPECT_TRUE(OpenableExclusively(archive));
    }
  }
}

// Every byte value, entries large and small, and a tree of several levels.
TEST(UnpackWholeArchive, RebuildsTheArchivesTreeByteForByte) {
  std::string binary;
  // Because 7 is odd, i * 7 runs through all 256 byte values in each block of 256. The term i /
  // 256 shifts every block by one, so byte 0 is 0 and byte 256 is 1, and a block copied to the
  // wrong place would show.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7 + i / 256) & 0xFF);
  // The entries stand in name order because the tree is compared directly with the target. The
  // first byte of top.dat needs the count constructor, as a literal starting with a zero byte
  // would become an empty string.
  const Tree tree = {
      {"a/b/c/deep.bin", binary},
      {"a/b/second.txt", "second"},
      {"a/empty", ""},
      {"top.dat", std::string(1, '\0') + "\xFF\r\n\x1A"},
      {"x/y/z.txt", binary.substr(123, 4567)},
  };
  ArchiveBuilder builder;
  // Gaps of 17 and 3 and a tail of 11 go into the archive besides the entries, and the tree must
  // come out unchanged all the same.
  builder.Gap(17);
  for (const auto& [name, data] : tree) builder.Add(name, data).Gap(3);
  Scene scene(builder.Trailing(11).Build());
  TestHost host;
  EXPECT_EQ(UnpackMasks(host, scene, "*.*"), TRUE);
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
  EXPECT_EQ(scene.Target(), tree);
  EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});

  // A selection of the two top-level directories and the file rebuilds it too.
  Scene again(builder.Build());
  TestHost host2;
  // The sizes of 0 affect the host's total, not which entries are taken or how much of them is
  // written.
  Selection selection{{"a", true, 0}, {"top.dat", false, 0}, {"x", true, 0}};
  EXPECT_EQ(Plugin().UnpackArchive(&host2, again.archive.c_str(), again.target.c_str(), "",
                                   &Selection::Next, selection.Context()),
            TRUE);
  EXPECT_EQ(again.Target(), tree);
}

// An archive the plug-in itself packed from a tree on disk comes back out as
// that tree.
TEST(UnpackWholeArchive, RebuildsATreeThePlugInPacked) {
  std::string binary;
  for (int i = 0; i < 50000; ++i) binary += static_cast<char>((i * 13 + i / 256) & 0xFF);
  const Tree tree = {
      {"a/b/c/deep.bin", binary},
      {"a/b/second.txt", "second"},
      {"a/empty", ""},
      {"top.dat", std::string(1, '\0') + "\xFF\r\n"},
  };
  TempDir dir;
  const std::string source = dir.Path("src");
  SourceSelection selection;
  // Each file is written to disk and also listed for the packer. The disk path uses '/', while the
  // listed name gets '\' as the host would pass it. The list holds files only, so directories come
  // back solely through the names of their files.
  for (const auto& [name, data] : tree) {
    std::filesystem::create_directories(LocalPath(source + "/" + name).parent_path());
    WriteFileBytes(source + "/" + name, data);
    std::string hostName = name;
    std::replace(hostName.begin(), hostName.end(), '/', '\\');
    selection.items.push_back({hostName, false, static_cast<double>(data.size())});
  }
  // Packing takes the directory of the archive from its name in host form.
  const std::string archive = dir.Path() + "\\packed.pak";
  TestHost packing;
  // Nothing below means anything without the archive, hence ASSERT. The check for an empty list
  // keeps messages[0] from being read when packing failed silently.
  ASSERT_EQ(Plugin().PackToArchive(&packing, archive.c_str(), "", 0, source.c_str(),
                                   &SourceSelection::Next, selection.Context()),
            TRUE)
      << (packing.messages.empty() ? std::string("no message") : packing.messages[0].text);

  const std::string target = dir.Path("out");
  // The target is created beside src and the archive, so the final comparison sees extracted files
  // only.
  std::filesystem::create_directory(LocalPath(target));
  TestHost host;
  EXPECT_EQ(Plugin().UnpackWholeArchive(&host, archive.c_str(), "*.*", target.c_str()), TRUE);
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
  EXPECT_EQ(TreeContents(target), tree);
}

}  // namespace
