// The entry writer, reached through the whole-archive extraction with the mask
// "*", which writes every entry under its full archive path: directories,
// ".." replacement, refused target paths and entries whose data lie outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extract/target_path_check.h"
#include "tests/extraction_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Message;
using extraction::Scene;
using extraction::Tree;

struct Extraction {
  BOOL result;
  TestHost host;
};

void ExtractAll(Scene& scene, Extraction& run) {
  run.result = Plugin().UnpackWholeArchive(&run.host, scene.archive.c_str(), "*",
                                           scene.target.c_str());
}

constexpr int Written = 0;
constexpr int Refused = 17;

TEST(EntryWriter, BuildsThePathMakesItsDirectoryAndRefusesWhatWouldLeaveIt) {
  const struct {
    std::string entry;
    int outcome;                     // Written, or Refused with "Cannot create target file"
    std::string file;                // where it lands in the target directory
    std::vector<std::string> made;   // MakeDirectory requests below the temporary directory
    unsigned warnings;
  } cases[] = {
      {"a/b/c.txt", Written, "a/b/c.txt", {"a\\b"}, 0},  // one request, for the deepest directory
      {"c.txt", Written, "c.txt", {}, 0},
      {"../x", Written, "__$UPDIR/x", {"__$UPDIR"}, 1},
      {"a/../b", Written, "a/__$UPDIR/b", {"a\\__$UPDIR"}, 1},
      {"a..b/c", Written, "a..b/c", {"a..b"}, 0},
      {std::string(56, 'n'), Written, std::string(56, 'n'), {}, 0},  // a name field without a zero
      {"com10", Written, "com10", {}, 0},                 // not a device
      {"console.txt", Written, "console.txt", {}, 0},
      {"d/nul_x", Written, "d/nul_x", {"d"}, 0},
      // Every name is written behind the prefix: a leading or doubled
      // separator names nothing, "." stays where it is.
      {"/abs", Written, "abs", {""}, 0},
      {"//x", Written, "x", {"\\"}, 0},
      {"./c", Written, "c", {"."}, 0},
      {"a/./b", Written, "a/b", {"a\\."}, 0},
      // A '\' stored in a name is a separator too: for ".." components and
      // for the directory the writer asks for.
      {"\\abs", Written, "abs", {""}, 0},
      {"d\\e/f", Written, "d/e/f", {"d\\e"}, 0},
      {"..\\x", Written, "__$UPDIR/x", {"__$UPDIR"}, 1},
      {"a/..\\..\\b", Written, "a/__$UPDIR/__$UPDIR/b", {"a\\__$UPDIR\\__$UPDIR"}, 2},
      // Components the file system would take for the directory itself or a step up.
      {".. /x", Refused, "", {}, 0},
      {"a/..", Refused, "", {}, 0},   // kept as "..", which resolves to the prefix directory
      {"..", Refused, "", {}, 0},
      {".../x", Refused, "", {}, 0},
      {"a/ . /b", Refused, "", {}, 0},
      {". /x", Refused, "", {}, 0},
      // The file needs a name of its own.
      {"x/.", Refused, "", {}, 0},
      {"x/", Refused, "", {}, 0},
      {"", Refused, "", {}, 0},
      // Devices, with or without an extension, at any depth.
      {"CON", Refused, "", {}, 0},
      {"aux.txt", Refused, "", {}, 0},
      {"a/NUL", Refused, "", {}, 0},
      {"nul.d/x", Refused, "", {}, 0},
      {"Lpt1.log", Refused, "", {}, 0},
      {"com9 .txt", Refused, "", {}, 0},
      {"d/com\xB9", Refused, "", {}, 0},
      {"prn", Refused, "", {}, 0},
      // Drives and data streams.
      {"c:x", Refused, "", {}, 0},
      {"a/b:stream", Refused, "", {}, 0},
      {"/c:x", Refused, "", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("entry [" + c.entry + "]");
    Scene scene(ArchiveBuilder().Add(c.entry, "data of " + c.entry).Build());
    Extraction run;
    ExtractAll(scene, run);
    EXPECT_EQ(run.result, TRUE) << "a writer failure still hands over what was written";
    EXPECT_EQ(extraction::MadeBelowTemp(run.host), c.made);
    EXPECT_EQ(extraction::UpdirWarnings(run.host), c.warnings);
    if (c.outcome == Written) {
      EXPECT_EQ(extraction::Messages(run.host), std::vector<std::string>{});
      EXPECT_EQ(scene.Target(), (Tree{{c.file, "data of " + c.entry}}));
    } else {
      EXPECT_EQ(extraction::Messages(run.host),
                (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
      EXPECT_EQ(scene.Target(), Tree{});
    }
    EXPECT_TRUE(scene.NothingOutsideTarget());
    EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
  }
}

TEST(EntryWriter, WritesEmptyEntriesAndAsksForADirectoryOncePerEntry) {
  Scene scene(ArchiveBuilder().Add("d/x", "1").Add("d/y", "").Add("e", "").Build());
  Extraction run;
  ExtractAll(scene, run);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_EQ(extraction::Messages(run.host), std::vector<std::string>{});
  EXPECT_EQ(extraction::MadeBelowTemp(run.host), (std::vector<std::string>{"d", "d"}));
  for (const HostCall& call : run.host.calls)
    if (call.slot == "MakeDirectory") {
      EXPECT_EQ(call.args[1], "1");
    }
  EXPECT_EQ(scene.Target(), (Tree{{"d/x", "1"}, {"d/y", ""}, {"e", ""}}));
}

TEST(EntryWriter, DataOutsideTheFileAreNeitherReadNorWritten) {
  // Entries a, b, c; b's record is patched. The unpatched archive is the control.
  const struct {
    const char* what;
    std::uint32_t offset;  // 0: keep
    std::uint32_t size;
    bool inside;
  } cases[] = {
      {"unpatched", 0, 2, true},
      {"one byte too many", 0, 0, false},  // size set below to reach one past the end
      {"offset beyond the end", 0xFFFF0000u, 1, false},
      {"offset and size wrap around 2^32", 0xFFFFFFF0u, 0x20, false},
      {"empty, at the very end", 0, 0, true},  // offset set below to the file size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveBuilder builder;
    builder.Add("a", "AA").Add("b", "BB").Add("c", "CC");
    std::string bytes = builder.Build();
    const auto fileSize = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t offset = c.offset ? c.offset : builder.EntryOffset(1);
    std::uint32_t size = c.size;
    if (std::string(c.what) == "one byte too many") size = fileSize - offset + 1;
    if (std::string(c.what) == "empty, at the very end") offset = fileSize;
    PatchRecord(bytes, 1, RecordField::Offset, offset);
    PatchRecord(bytes, 1, RecordField::Size, size);

    Scene scene(bytes);
    Extraction run;
    ExtractAll(scene, run);
    EXPECT_EQ(run.result, TRUE);
    if (c.inside) {
      EXPECT_EQ(extraction::Messages(run.host), std::vector<std::string>{});
      EXPECT_EQ(scene.Target().size(), 3u);
    } else {
      EXPECT_EQ(extraction::Messages(run.host), (std::vector<std::string>{Message(texts::CorruptedData)}));
      EXPECT_EQ(scene.Target(), (Tree{{"a", "AA"}})) << "what came before is moved; nothing after";
      EXPECT_EQ(run.host.steps.size(), 1u);
    }
    EXPECT_EQ(scene.TempLeftovers(), std::vector<std::string>{});
  }
}

// The second line of defence behind the lexical rules: the path as the file
// system resolves it must lie below the prefix as it resolves.
TEST(TargetPathCheck, TheResolvedPathMustLieBelowTheResolvedPrefix) {
  TempDir dir;
  const std::string prefix = dir.Path() + "\\";
  const std::string leaf = dir.path().filename().string();
  const struct {
    std::string name;
    bool below;
  } cases[] = {
      {"a", true},
      {"a\\b", true},
      {"a\\..\\b", true},
      {"x. . ", true},                          // trailing dots and spaces go
      {"..\\" + leaf + "\\y", true},          // out and back in
      {"..\\" + leaf + "x\\y", false},        // a sibling whose name begins like the prefix
      {"a\\..\\..\\x", false},
      {"..", false},
      {"a\\..", false},                        // the prefix directory itself
      {".", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const std::string path = prefix + c.name;
    EXPECT_EQ(pak::PathResolvesBelow(path.c_str(), prefix.size()), c.below)
        << "[" << c.name << "]";
  }
}

#ifndef _WIN32
// Sets the current directory while it lives.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::filesystem::path& directory)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~CurrentDirectoryScope() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// The resolved check is the one that refuses, natively, through the entry points: a
// target named relative to a deep current directory. The entry's name stays below by
// its letters and the path fits the buffer as the host gave it, but resolved the way the
// system takes it (against the current directory) it is longer than any path can be, so
// it cannot be shown to lie below the target: PathResolvesBelow alone says no, the
// entry is refused, and nothing is written there or anywhere else. (The resolution is
// lexical, as GetFullPathNameA's is on Windows: a link is no concern of this check; the
// writer's CREATE_NEW, below, refuses to write through one.)
TEST(TargetPathCheck, TheResolvedCheckAloneRefusesATargetThatResolvesPastTheLimit) {
  TempDir dir;
  const std::string name(40, 'n');
  WriteFileBytes(dir.Path("a.pak"), ArchiveBuilder().Add(name, "data").Build());
  const std::string archive = HostPath(dir.Path("a.pak"));
  // A current directory 230 characters long: "t\" behind it, and the temporary
  // directory's name, still fit MAX_PATH resolved; the entry's name behind them does not.
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 230) {
    const std::size_t room = 230 - deep.string().size() - 1;
    deep /= std::string(room < 50 ? room : 50, 'd');
  }
  ASSERT_EQ(deep.string().size(), 230u);
  std::filesystem::create_directories(deep / "t");
  const CurrentDirectoryScope scope(deep);
  ASSERT_TRUE(pak::NameStaysBelow(name.c_str())) << "the lexical rules let the name through";
  const std::string prefix = "t\\";
  const std::string path = prefix + name;
  ASSERT_LT(path.size(), static_cast<std::size_t>(MAX_PATH)) << "the path as given fits";
  EXPECT_FALSE(pak::PathResolvesBelow(path.c_str(), prefix.size()));

  {
    TestHost host;
    EXPECT_EQ(Plugin().UnpackOneFile(&host, archive.c_str(), name.c_str(), "t"), FALSE);
    EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
  }
  {
    TestHost host;
    EXPECT_EQ(Plugin().UnpackWholeArchive(&host, archive.c_str(), "*", "t"), TRUE);
    EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
  }
  // Nothing below the deep directory but the empty target, and nothing beside the archive.
  EXPECT_EQ(Scene::Items(HostPath((deep / "t").string())), std::vector<std::string>{});
  std::vector<std::string> top;
  for (const auto& item : std::filesystem::directory_iterator(dir.path()))
    top.push_back(item.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"a.pak", "d" + std::string(49, 'd')}));
}

// A link in the target directory where the entry's file would go, pointing outside:
// the entry is refused (CREATE_NEW never writes through a link) and nothing is made
// where the link points.
TEST(TargetPathCheck, AFileIsNeverWrittenThroughALinkInTheTarget) {
  Scene scene(ArchiveBuilder().Add("docs/readme.txt", "readme").Build());
  const std::filesystem::path outside = LocalPath(scene.dir.Path("outside.txt"));
  std::filesystem::create_symlink(outside, LocalPath(scene.target) / "readme.txt");
  TestHost host;
  EXPECT_EQ(Plugin().UnpackOneFile(&host, scene.archive.c_str(), "docs\\readme.txt", scene.target.c_str()),
            FALSE);
  EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotCreateTargetFile)}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)));
}
#endif

}  // namespace
