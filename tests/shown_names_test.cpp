// Every stored name is shown once, at one place, and every operation the host
// starts on it there acts on that entry and no other: names that other tools
// stored with '\', a leading '/', an empty component, "." and ".."
// components, through the listing, a selection, one entry, masks, deletion
// and a replacing add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/extraction_fixture.h"
#include "tests/pack_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Scene;
using extraction::Tree;

struct ShownName {
  const char* stored;     // the name as another tool stored it
  const char* directory;  // the directory part the listing hands the host
  const char* name;       // the name the listing hands the host
  const char* folder;     // the host's path of that directory, as it passes it back
  const char* added;      // the name a file of that name added there is stored under
  const char* fromMasks;  // where extraction by a mask of its host path writes it
};

// Each name stands in its archive beside two entries that share a directory
// or a beginning with it, which no operation on it may touch.
const ShownName rows[] = {
    {"maps\\x", "maps", "x", "maps", "maps/x", "maps/x"},
    {"..\\x", "__$UPDIR", "x", "__$UPDIR", "../x", "__$UPDIR/x"},
    {"/x", "", "x", "", "x", "x"},
    {"/a/b", "\\a", "b", "a", "a/b", "a/b"},
    {"a//b", "a\\", "b", "a", "a/b", "a/b"},
    {"./a", ".", "a", ".", "./a", "a"},
};

const char* const neighbours[] = {"other/y", "x.b"};

std::string ArchiveOf(const ShownName& row) {
  ArchiveBuilder builder;
  builder.Add(row.stored, "OLD");
  for (const char* n : neighbours) builder.Add(n, n);
  return builder.Build();
}

// The host's path of the entry: its folder and its name.
std::string HostPathOf(const ShownName& row) {
  return row.folder[0] == '\0' ? std::string(row.name) : std::string(row.folder) + "\\" + row.name;
}

TEST(ShownNames, TheListingShowsEachNameOnceAtItsPlace) {
  for (const ShownName& row : rows) {
    SCOPED_TRACE(row.stored);
    TempDir dir;
    const std::string path = dir.Path("l.pak");
    WriteFileBytes(path, ArchiveOf(row));
    TestHost host;
    TestListing listing(host);
    ASSERT_EQ(Plugin().ListArchive(&host, path.c_str(), &listing), TRUE);
    ASSERT_EQ(listing.records.size(), 3u);
    EXPECT_EQ(listing.records[0].directory, row.directory);
    EXPECT_EQ(listing.records[0].name, row.name);
    EXPECT_EQ(listing.records[1].directory, "other");
    EXPECT_EQ(listing.records[2].name, "x.b");
    EXPECT_EQ(listing.records[2].directory, "");
  }
}

TEST(ShownNames, ASelectionOneEntryAndAMaskTakeTheEntryShownThere) {
  for (const ShownName& row : rows) {
    SCOPED_TRACE(row.stored);
    {
      SCOPED_TRACE("a selection in the directory the listing showed");
      Scene scene(ArchiveOf(row));
      TestHost host;
      Selection selection{{row.name, false, 3}};
      EXPECT_EQ(Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(),
                                       row.directory, &Selection::Next, selection.Context()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.name, "OLD"}}));
      EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    }
    {
      SCOPED_TRACE("a selection in the host's path of that directory");
      Scene scene(ArchiveOf(row));
      TestHost host;
      Selection selection{{row.name, false, 3}};
      EXPECT_EQ(Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(),
                                       row.folder, &Selection::Next, selection.Context()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.name, "OLD"}}));
    }
    for (const std::string& entryPath : {HostPathOf(row), "\\" + HostPathOf(row)}) {
      SCOPED_TRACE("one entry " + entryPath);
      Scene scene(ArchiveOf(row));
      TestHost host;
      EXPECT_EQ(Plugin().UnpackOneFile(&host, scene.archive.c_str(), entryPath.c_str(),
                                       scene.target.c_str()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.name, "OLD"}}));
      EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    }
    {
      SCOPED_TRACE("the mask of its host path");
      Scene scene(ArchiveOf(row));
      TestHost host;
      EXPECT_EQ(Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), HostPathOf(row).c_str(),
                                            scene.target.c_str()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.fromMasks, "OLD"}}));
      EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
    }
    if (row.folder[0] != '\0' && std::string(row.folder) != ".") {
      SCOPED_TRACE("its directory selected at the top");
      Scene scene(ArchiveOf(row));
      TestHost host;
      Selection selection{{row.folder, true, 3}};
      EXPECT_EQ(Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(), "",
                                       &Selection::Next, selection.Context()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.fromMasks, "OLD"}}));
    }
  }
}

TEST(ShownNames, DeletionTakesTheEntryShownThere) {
  for (const ShownName& row : rows) {
    for (const char* currentPath : {row.directory, row.folder}) {
      SCOPED_TRACE(std::string(row.stored) + " in [" + currentPath + "]");
      TempDir dir;
      const std::string path = dir.Path("d.pak");
      WriteFileBytes(path, ArchiveOf(row));
      TestHost host;
      Selection selection{{row.name, false, 3}};
      EXPECT_EQ(Plugin().DeleteFromArchive(&host, path.c_str(), currentPath, &Selection::Next,
                                           selection.Context()),
                TRUE);
      EXPECT_EQ(packing::EntriesOf(ReadFileBytes(path)),
                (packing::Contents{{"other/y", "other/y"}, {"x.b", "x.b"}}));
      EXPECT_TRUE(host.messages.empty());
      // Behind a directory the name as the listing shows it; at the top level
      // the whole stored name.
      EXPECT_EQ(host.progressTexts.back(),
                std::string("deleting: ") + (currentPath[0] == '\0' ? row.stored : row.name));
    }
  }
}

class ShownNamesPack : public packing::PackTest {};

TEST_F(ShownNamesPack, AReplacingAddReplacesTheEntryShownThere) {
  for (const ShownName& row : rows) {
    SCOPED_TRACE(row.stored);
    WriteArchive(ArchiveOf(row));
    host.messages.clear();
    SourceSelection selection = Files({{row.name, "NEW"}});
    EXPECT_EQ(Pack(selection, row.folder), TRUE);
    EXPECT_EQ(packing::EntriesOf(Now()), (packing::Contents{{"other/y", "other/y"},
                                                             {"x.b", "x.b"},
                                                             {row.added, "NEW"}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

// Two records that the listing shows under one name, the first stored
// before the second; the host reaches them by `name` in `folder`.
struct NameShared {
  const char* what;
  const char* first;   // stored first in the directory and in the data
  const char* second;
  const char* folder;  // the host's path of their directory
  const char* name;    // the name the listing shows there
  const char* added;   // the name a file of that name added there is stored under
};

const NameShared shared[] = {
    {"leading slash", "/x", "x", "", "x", "x"},
    {"empty component", "a//b", "a/b", "a", "b", "a/b"},
    {"backslash", "maps\\x", "maps/x", "maps", "x", "maps/x"},
    {"exactly alike", "dup", "dup", "", "dup", "dup"},
    {"exactly alike below a directory", "d/dup", "d/dup", "d", "dup", "d/dup"},
};

std::string ArchiveOf(const NameShared& row) {
  return ArchiveBuilder().Add(row.first, "first").Add(row.second, "second").Add("z", "z").Build();
}

std::string HostPathOf(const NameShared& row) {
  return row.folder[0] == '\0' ? std::string(row.name) : std::string(row.folder) + "\\" + row.name;
}

// What every lookup of the host finds under the name: the listing, one
// entry, a selection and a mask; empty when the name is gone.
void ExpectTheNameHolds(const std::string& path, const NameShared& row, const std::string& data) {
  const std::string archive = ReadFileBytes(path);
  {
    TestHost host;
    TestListing listing(host);
    ASSERT_EQ(Plugin().ListArchive(&host, path.c_str(), &listing), TRUE);
    unsigned shown = 0;
    for (const auto& record : listing.records)
      if (record.name == row.name) ++shown;
    EXPECT_EQ(shown, data.empty() ? 0u : 1u) << "records the listing shows under the name";
  }
  const Tree expected = data.empty() ? Tree{} : Tree{{row.name, data}};
  {
    Scene scene(archive);
    TestHost host;
    Plugin().UnpackOneFile(&host, scene.archive.c_str(), HostPathOf(row).c_str(), scene.target.c_str());
    EXPECT_EQ(scene.Target(), expected) << "one entry";
  }
  {
    Scene scene(archive);
    TestHost host;
    Selection selection{{row.name, false, 0}};
    Plugin().UnpackArchive(&host, scene.archive.c_str(), scene.target.c_str(), row.folder,
                           &Selection::Next, selection.Context());
    EXPECT_EQ(scene.Target(), expected) << "a selection";
  }
  {
    Scene scene(archive);
    TestHost host;
    Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), HostPathOf(row).c_str(),
                                scene.target.c_str());
    const Tree fromMask = data.empty() ? Tree{} : Tree{{row.added, data}};
    EXPECT_EQ(scene.Target(), fromMask) << "a mask";
  }
}

// Records shown under one name are records of one name: one entry takes the
// first in directory order; a delete of the name removes them all, and the
// name is gone from every lookup.
TEST(ShownNames, ADeleteRemovesEveryRecordShownUnderTheName) {
  for (const NameShared& row : shared) {
    SCOPED_TRACE(row.what);
    {
      Scene scene(ArchiveOf(row));
      TestHost host;
      EXPECT_EQ(Plugin().UnpackOneFile(&host, scene.archive.c_str(), HostPathOf(row).c_str(),
                                       scene.target.c_str()),
                TRUE);
      EXPECT_EQ(scene.Target(), (Tree{{row.name, "first"}}));
    }
    TempDir dir;
    const std::string path = dir.Path("d.pak");
    WriteFileBytes(path, ArchiveOf(row));
    TestHost host;
    Selection selection{{row.name, false, 0}};
    EXPECT_EQ(Plugin().DeleteFromArchive(&host, path.c_str(), row.folder, &Selection::Next,
                                         selection.Context()),
              TRUE);
    EXPECT_EQ(packing::EntriesOf(ReadFileBytes(path)), (packing::Contents{{"z", "z"}}));
    EXPECT_TRUE(host.messages.empty());
    ExpectTheNameHolds(path, row, "");
  }
}

// A replacing add replaces every record shown under the name: afterwards
// every lookup finds the new file, and no old bytes stay behind it.
TEST_F(ShownNamesPack, AReplacingAddReplacesEveryRecordShownUnderTheName) {
  for (const NameShared& row : shared) {
    SCOPED_TRACE(row.what);
    WriteArchive(ArchiveOf(row));
    host.messages.clear();
    SourceSelection selection = Files({{row.name, "NEW"}});
    EXPECT_EQ(Pack(selection, row.folder), TRUE);
    EXPECT_EQ(packing::EntriesOf(Now()), (packing::Contents{{"z", "z"}, {row.added, "NEW"}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ExpectTheNameHolds(archive, row, "NEW");
  }
}

// Two files of one add under one name: the second is left out with the
// duplicate notice, also when the name already holds two records.
TEST_F(ShownNamesPack, ASecondFileOfANameTwoRecordsShareIsLeftOut) {
  WriteArchive(ArchiveBuilder().Add("/x", "first").Add("x", "second").Build());
  SourceSelection selection = Files({{"x", "NEW"}, {"X", "NEW"}});
  EXPECT_EQ(Pack(selection), TRUE);
  EXPECT_EQ(packing::EntriesOf(Now()), (packing::Contents{{"x", "NEW"}}));
  EXPECT_EQ(Messages(), std::vector<std::string>{packing::Message(
                            (std::string("x") + texts::DuplicateName).c_str(), StyleNotice)});
}

}  // namespace
