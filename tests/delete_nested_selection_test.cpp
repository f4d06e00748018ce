// Deleting names that lie below the current path by more than one component,
// as a host passes a selection gathered from several directories in one call:
// each '\' of a selected name stands for a '/' of the stored name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

namespace {

// Runs each selection against a newly built archive and compares the names that remain, in
// directory order, with the list of names minus the expected removals.
TEST(DeleteNestedSelection, NestedNamesSelectFilesAndDirectoriesBelowTheCurrentPath) {
  // Both folders have a "sub", and d002/sub holds two files. A match on the last component alone,
  // or a file selection that took its neighbours too, would therefore remove a name that should
  // stay.
  const std::vector<std::string> names = {"d001/f100.bin", "d001/f101.bin", "d001/sub/x",
                                          "d002/f200.bin", "d002/sub/y",    "d002/sub/z",
                                          "top.bin"};
  const struct {
    const char* what;
    const char* currentPath;
    // An item given by name alone selects a file; true as second value selects a directory. So
    // "d002\sub" with the flag removes y and z, and without it removes nothing.
    std::vector<SelectedItem> selection;
    std::set<std::string> removed;
  } cases[] = {
      {"a file one folder down", "", {{"d001\\f100.bin"}}, {"d001/f100.bin"}},
      {"files of two folders in one call", "", {{"d001\\f101.bin"}, {"d002\\f200.bin"}},
       {"d001/f101.bin", "d002/f200.bin"}},
      {"a folder two levels down, with the directory flag", "", {{"d002\\sub", true}},
       {"d002/sub/y", "d002/sub/z"}},
      {"files and folders mixed with a top-level name", "",
       {{"top.bin"}, {"d001\\sub", true}, {"d002\\sub\\y"}}, {"top.bin", "d001/sub/x", "d002/sub/y"}},
      {"nested below a current path", "\\d002", {{"sub\\z"}, {"f200.bin"}},
       {"d002/sub/z", "d002/f200.bin"}},
      {"a nested folder name is no file", "", {{"d002\\sub"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory per case keeps one deletion from affecting the next.
    TempDir dir;
    const std::string path = dir.Path("n.pak");
    ArchiveBuilder builder;
    for (const std::string& n : names) builder.Add(n, "<" + n + ">");
    WriteFileBytes(path, builder.Build());
    TestHost host;
    Selection selection;
    selection.items = c.selection;
    // A selection that matches nothing is expected to return TRUE as well, as the last case shows.
    ASSERT_EQ(Plugin().DeleteFromArchive(&host, path.c_str(), c.currentPath, &Selection::Next,
                                         selection.Context()),
              TRUE);
    const ParsedArchive after = ParseArchive(ReadFileBytes(path));
    ASSERT_TRUE(after.valid);
    std::vector<std::string> kept;
    for (const ParsedEntry& e : after.entries) kept.push_back(e.name);
    std::vector<std::string> expected;
    for (const std::string& n : names)
      if (!c.removed.count(n)) expected.push_back(n);
    EXPECT_EQ(kept, expected);
  }
}

}  // namespace
