// Extraction of one entry by its path: the exact-name lookup, the file under
// its own name directly in the target directory, and each failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/extraction_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Message;
using extraction::Scene;
using extraction::Tree;

BOOL UnpackOne(TestHost& host, const Scene& scene, const std::string& entryPath,
               const std::string& target) {
  return Plugin().UnpackOneFile(&host, scene.archive.c_str(), entryPath.c_str(), target.c_str());
}

std::string Fixture() {
  return ArchiveBuilder()
      .Add("docs/readme.txt", "readme")
      .Add("top.txt", "top")
      .Add("../x", "up")
      .Add("a/b/c", "abc")
      .Add("dup", "first")
      .Add("dup", "second")
      .Build();
}

TEST(UnpackOneFile, FindsTheEntryByItsExactNameAndWritesItUnderItsOwnName) {
  const struct {
    std::string entryPath;
    std::string file;  // "" when nothing is found
    std::string data;
  } cases[] = {
      {"\\docs\\readme.txt", "readme.txt", "readme"},
      {"docs\\readme.txt", "readme.txt", "readme"},
      {"top.txt", "top.txt", "top"},
      {"\\top.txt", "top.txt", "top"},
      {"__$UPDIR\\x", "x", "up"},  // found as ../x; the file name holds no ".."
      {"a\\b\\c", "c", "abc"},     // the directories of the entry are not rebuilt
      {"dup", "dup", "first"},     // the first of two in directory order
      // Byte for byte, without case folding or prefixes.
      {"DOCS\\README.TXT", "", ""},
      {"docs\\readme.txa", "", ""},
      {"docs", "", ""},
      {"docs\\", "", ""},
      {"a\\b", "", ""},
      {"", "", ""},
      {std::string(300, 'p'), "", ""},  // too long for the name buffer: no entry has such a name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("entry path [" + c.entryPath + "]");
    Scene scene(Fixture());
    TestHost host;
    const BOOL result = UnpackOne(host, scene, c.entryPath, scene.target);
    EXPECT_EQ(result, c.file.empty() ? FALSE : TRUE);
    EXPECT_EQ(host.CallNames(), std::vector<std::string>{})
        << "no message, no progress, no directory: not even when nothing is found";
    EXPECT_EQ(scene.Target(), c.file.empty() ? Tree{} : (Tree{{c.file, c.data}}));
    EXPECT_TRUE(scene.NothingOutsideTarget());
    EXPECT_TRUE(OpenableExclusively(scene.archive));
  }
}

TEST(UnpackOneFile, AnArchiveWithoutEntriesFindsNothing) {
  Scene scene(HeaderBytes(12, 0));
  TestHost host;
  EXPECT_EQ(UnpackOne(host, scene, "a", scene.target), FALSE);
  EXPECT_EQ(extraction::Messages(host), std::vector<std::string>{});
}

TEST(UnpackOneFile, TargetDirectoryWithATrailingBackslashWritesIntoIt) {
  Scene scene(Fixture());
  TestHost host;
  EXPECT_EQ(UnpackOne(host, scene, "top.txt", scene.target + "\\"), TRUE);
  EXPECT_EQ(scene.Target(), (Tree{{"top.txt", "top"}}));
}

TEST(UnpackOneFile, FailuresAreShownAndReturnFalse) {
  const struct {
    const char* what;
    std::string archive;
    std::string entryPath;
    std::string existing;  // contents of out/ name before the call, when not empty
    const char* text;
  } cases[] = {
      {"the file exists", Fixture(), "top.txt", "old contents", texts::CannotCreateTargetFile},
      {"data beyond the file", HeaderBytes(12, 64) + RecordBytes("far", 12, 100), "far", "",
       texts::CorruptedData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene(c.archive);
    const std::string name = c.entryPath.substr(c.entryPath.find_last_of('\\') + 1);
    if (!c.existing.empty()) WriteFileBytes(scene.target + "/" + name, c.existing);
    TestHost host;
    EXPECT_EQ(UnpackOne(host, scene, c.entryPath, scene.target), FALSE);
    EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(c.text)}));
    EXPECT_EQ(host.madeDirectories, std::vector<std::string>{});
    EXPECT_EQ(scene.Target(), c.existing.empty() ? Tree{} : (Tree{{name, c.existing}}))
        << "an existing file keeps its contents";
    EXPECT_TRUE(scene.NothingOutsideTarget());
    EXPECT_TRUE(OpenableExclusively(scene.archive));
  }
}

TEST(UnpackOneFile, APathLongerThanTheBufferIsRefused) {
  Scene scene(ArchiveBuilder()
                  .Add("short", "s")
                  .Add("a_name_of_thirty_one_chars.txt", "l")
                  .Build());
  // A target directory of 240 characters: "short" fits behind it, the long name does not.
  const std::string base = scene.dir.Path();
  ASSERT_LT(base.size() + 2, 240u);
  const std::string deep = base + "\\" + std::string(240 - base.size() - 1, 'd');
  ASSERT_EQ(deep.size(), 240u);
  std::filesystem::create_directory(LocalPath(deep));

  TestHost host;
  EXPECT_EQ(UnpackOne(host, scene, "short", deep), TRUE);
  EXPECT_EQ(UnpackOne(host, scene, "a_name_of_thirty_one_chars.txt", deep), FALSE);
  EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
  EXPECT_EQ(TreeContents(deep), (Tree{{"short", "s"}}));

  // A target directory that leaves no room even for the '\'.
  TestHost host2;
  EXPECT_EQ(UnpackOne(host2, scene, "short", base + "\\" + std::string(300, 'd')), FALSE);
  EXPECT_EQ(extraction::Messages(host2), (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
}

TEST(UnpackOneFile, AFailedWriteLeavesTheIncompleteFile) {
  SKIP_WITHOUT_FAULT_SWITCH();
  extraction::FaultScope faults;
  Scene scene(Fixture());
  TestHost host;
  FaultArm(FaultFunction::WriteFile, 1, ERROR_DISK_FULL);
  EXPECT_EQ(UnpackOne(host, scene, "top.txt", scene.target), FALSE);
  EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotWriteTargetFile)}));
  EXPECT_EQ(scene.Target(), (Tree{{"top.txt", ""}}));
  EXPECT_TRUE(OpenableExclusively(scene.archive));
  EXPECT_TRUE(OpenableExclusively(scene.target + "/top.txt"));
}

}  // namespace
