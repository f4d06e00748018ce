// Every stored name can be found, extracted and deleted: names from the root,
// "." components, names that other tools stored with '\', and names that two
// records share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/extraction_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Scene;
using extraction::Tree;

// Stored names of every kind that this file is about, with their data.
std::string Fixture() {
  return ArchiveBuilder()
      .Add("/readme.txt", "root readme")
      .Add("/a/b", "rooted b")
      .Add("./c", "dot c")
      .Add("maps\\e1m1.bsp", "map one")
      .Add("maps\\sub\\e2.bsp", "map two")
      .Add("plain/file", "plain")
      .Build();
}

TEST(StoredNames, OneEntryIsFoundAndWrittenBehindTheTarget) {
  const struct {
    std::string entryPath;  // as the host passes it
    std::string file;       // where it lands in the target directory
    std::string data;
    std::vector<std::string> made;  // MakeDirectory requests
  } cases[] = {
      // The names are compared as the listing shows them: a leading '/' hides
      // nothing, and the file is the entry's own name behind its last separator.
      {"\\\\readme.txt", "readme.txt", "root readme", {}},
      {"readme.txt", "readme.txt", "root readme", {}},
      {"\\readme.txt", "readme.txt", "root readme", {}},
      {"\\\\a\\b", "b", "rooted b", {}},
      {".\\c", "c", "dot c", {}},
      // A stored '\' counts as '/' for the look-up.
      {"maps\\e1m1.bsp", "e1m1.bsp", "map one", {}},
      {"\\maps\\sub\\e2.bsp", "e2.bsp", "map two", {}},
      {"maps\\sub\\e2.bsp", "e2.bsp", "map two", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("entry path [" + c.entryPath + "]");
    Scene scene(Fixture());
    TestHost host;
    EXPECT_EQ(Plugin().UnpackOneFile(&host, scene.archive.c_str(), c.entryPath.c_str(),
                                     scene.target.c_str()),
              TRUE);
    EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    std::vector<std::string> made;
    for (const std::string& path : host.madeDirectories)
      made.push_back(path.rfind(scene.target, 0) == 0 ? "<target>" + path.substr(scene.target.size()) : path);
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(scene.Target(), (Tree{{c.file, c.data}}));
    EXPECT_TRUE(scene.NothingOutsideTarget());
  }
}

TEST(StoredNames, SelectionsAndMasksWriteEveryNameBehindTheTarget) {
  const Tree everything = {{"a/b", "rooted b"},
                           {"c", "dot c"},
                           {"maps/e1m1.bsp", "map one"},
                           {"maps/sub/e2.bsp", "map two"},
                           {"plain/file", "plain"},
                           {"readme.txt", "root readme"}};
  const struct {
    const char* what;
    std::string currentPath;
    std::vector<SelectedItem> selection;  // none: the masks "*"
    Tree target;
  } cases[] = {
      {"every entry by the mask *", "", {}, everything},
      // Names from the root are shown at the top, under no unnamed directory.
      {"no unnamed directory of names from the root", "", {{"", true, 0}}, {}},
      {"a name from the root at the top", "", {{"readme.txt", false, 0}},
       {{"readme.txt", "root readme"}}},
      {"a directory of the root at the top", "", {{"a", true, 0}}, {{"a/b", "rooted b"}}},
      {"below a directory of the root", "\\\\a", {{"b", false, 0}}, {{"b", "rooted b"}}},
      {"the directory '.'", "", {{".", true, 0}}, {{"c", "dot c"}}},
      {"a directory stored with '\\'", "", {{"maps", true, 0}},
       {{"maps/e1m1.bsp", "map one"}, {"maps/sub/e2.bsp", "map two"}}},
      {"inside a directory stored with '\\'", "maps", {{"sub", true, 0}},
       {{"sub/e2.bsp", "map two"}}},
      {"a file in it", "\\maps\\sub", {{"e2.bsp", false, 0}}, {{"e2.bsp", "map two"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene(Fixture());
    TestHost host;
    BOOL result = FALSE;
    if (c.selection.empty()) {
      result = Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), "*", scene.target.c_str());
    } else {
      Selection selection;
      selection.items = c.selection;
      result = Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(),
                                      c.currentPath.c_str(), &Selection::Next, selection.Context());
    }
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    EXPECT_EQ(scene.Target(), c.target);
    EXPECT_TRUE(scene.NothingOutsideTarget());
    EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
  }
}

// The host prepares and matches masks against names with '/' only.
TEST(StoredNames, MasksSeeAStoredBackslashAsSlash) {
  Scene scene(Fixture());
  TestHost host;
  EXPECT_EQ(Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), "maps\\sub\\*.bsp",
                                        scene.target.c_str()),
            TRUE);
  EXPECT_EQ(scene.Target(), (Tree{{"maps/sub/e2.bsp", "map two"}}));
}

// ---- Deletion ----

class StoredNamesDeletion : public testing::Test {
 protected:
  BOOL Delete(const std::string& bytes, std::vector<SelectedItem> items, const char* currentPath = "") {
    WriteFileBytes(path, bytes);
    Selection selection;
    selection.items = std::move(items);
    return Plugin().DeleteFromArchive(&host, path.c_str(), currentPath, &Selection::Next,
                                      selection.Context());
  }
  // The records left, as name -> data, in directory order.
  std::vector<std::pair<std::string, std::string>> Left() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ParsedEntry& e : ParseArchive(ReadFileBytes(path)).entries) out.emplace_back(e.name, e.data);
    return out;
  }

  TempDir dir;
  std::string path = dir.Path("d.pak");
  TestHost host;
};

TEST_F(StoredNamesDeletion, NamesWithABackslashAreFoundAndNeverRewritten) {
  const std::string archive = ArchiveBuilder()
                                  .Add("maps\\e1m1.bsp", "one")
                                  .Add("maps\\e2.bsp", "two")
                                  .Add("other\\x", "x")
                                  .Add("/rooted", "r")
                                  .Build();
  const struct {
    const char* what;
    const char* currentPath;
    std::vector<SelectedItem> selection;
    std::vector<std::pair<std::string, std::string>> left;
  } cases[] = {
      {"a directory", "", {{"maps", true}}, {{"other\\x", "x"}, {"/rooted", "r"}}},
      {"a file in it", "\\maps", {{"e2.bsp"}},
       {{"maps\\e1m1.bsp", "one"}, {"other\\x", "x"}, {"/rooted", "r"}}},
      {"a name from the root, its '\\' kept in the selected name", "", {{"\\rooted"}},
       {{"maps\\e1m1.bsp", "one"}, {"maps\\e2.bsp", "two"}, {"other\\x", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Delete(archive, c.selection, c.currentPath), TRUE);
    EXPECT_EQ(Left(), c.left);
  }
  EXPECT_TRUE(host.messages.empty());
}

// Of two records of one name, a selection takes both, whichever lies first
// in the data and however often the name is selected.
TEST_F(StoredNamesDeletion, ANameTwoRecordsShareTakesBoth) {
  // Records in directory order: dup "second" (at the higher offset), dup "first".
  ArchiveBuilder builder;
  std::string swapped = builder.Add("dup", "first").Add("dup", "second").Add("z", "z").Build();
  const std::size_t records = builder.DirectoryOffset();
  swapped = swapped.substr(0, records) + swapped.substr(records + 64, 64) + swapped.substr(records, 64) +
            swapped.substr(records + 128);
  // At one offset: dup "abc" is record 0, the empty dup record 1.
  ArchiveBuilder shared;
  std::string sameOffset = shared.Add("dup", "abc").Add("dup", "").Add("z", "z").Build();
  PatchRecord(sameOffset, 1, RecordField::Offset, shared.EntryOffset(0));

  const struct {
    const char* what;
    std::string archive;
    unsigned times;  // the name selected this often
    std::vector<std::pair<std::string, std::string>> left;
  } cases[] = {
      {"the higher offset first in the directory", swapped, 1, {{"z", "z"}}},
      {"selected twice", swapped, 2, {{"z", "z"}}},
      {"at one offset", sameOffset, 1, {{"z", "z"}}},
      {"at one offset, selected three times", sameOffset, 3, {{"z", "z"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Delete(c.archive, std::vector<SelectedItem>(c.times, SelectedItem{"dup"})), TRUE);
    EXPECT_EQ(Left(), c.left);
  }
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
