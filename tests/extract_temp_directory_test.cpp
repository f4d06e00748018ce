// The temporary directory of multi-entry extraction, for a selection and for
// masks alike: every way a run ends, what it shows, what reaches the target
// directory and what is left of the temporary directory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/extraction_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_api.h"

namespace {

using extraction::Message;
using extraction::Scene;
using extraction::Tree;

// Both operations write d/a.txt, d/b/c.txt and d/e.txt in this order: the
// selection of the directory d at the top level, and the mask "*".
enum class Operation { Selection, Masks };

// Runs one extraction through the plug-in's entry points and returns its result unchanged. The
// Selection is a local whose context is handed to the call, so it has to live until UnpackArchive
// returns.
BOOL Extract(Operation operation, TestHost& host, const Scene& scene, const std::string& target) {
  if (operation == Operation::Masks)
    return Plugin().UnpackWholeArchive(&host, scene.archive.c_str(), "*", target.c_str());
  // The size 6 is the sum of the three contents in Fixture: 1 for "A", 2 for "CC" and 3 for "EEE".
  // The empty current path in the call below puts d at the top level.
  Selection selection{{"d", true, 6}};
  return Plugin().UnpackArchive(&host, scene.archive.c_str(), target.c_str(), "",
                                &Selection::Next, selection.Context());
}

const char* Name(Operation operation) {
  return operation == Operation::Masks ? "masks" : "selection";
}

// Passing "d/a.txt" as the second name gives the archive two entries of the same name, so creating
// the second file collides with the first one already written.
std::string Fixture(const char* second = "d/b/c.txt") {
  return ArchiveBuilder().Add("d/a.txt", "A").Add(second, "CC").Add("d/e.txt", "EEE").Build();
}

// A Tree is a vector, so comparing it checks the order of the files as well as their names and
// contents.
const Tree Everything = {{"d/a.txt", "A"}, {"d/b/c.txt", "CC"}, {"d/e.txt", "EEE"}};

// The state of the temporary directory after the run; it selects which group of checks RunCases
// applies.
enum class Temp { Removed, LeftWithFiles, NeverMade, LeftAsFile };

// The defaults describe a run that succeeds silently. The tables fill the fields by position, so a
// new field belongs at the end, with a default.
struct Case {
  const char* what;
  std::function<void(TestHost&)> script;  // knobs of the host
  std::string archive = Fixture();
  BOOL result = TRUE;
  std::vector<std::string> messages = {};
  // Relative to the target directory, or to the temporary directory for LeftWithFiles. NeverMade
  // and LeftAsFile do not read it.
  Tree target = Everything;
  Temp temp = Temp::Removed;
};

// Runs each case under both operations, with a new scene and host each time. `arm` is called last
// before Extract, so a fault armed there cannot hit the writing of the archive or the making of
// the target directory.
void RunCases(const std::vector<Case>& cases, const std::function<void(Case const&)>& arm = {}) {
  for (Operation operation : {Operation::Selection, Operation::Masks}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(operation)) + ": " + c.what);
      extraction::FaultScope faults;
      Scene scene(c.archive);
      TestHost host;
      // A case without knobs holds an empty function, and calling that would throw.
      if (c.script) c.script(host);
      if (arm) arm(c);
      EXPECT_EQ(Extract(operation, host, scene, scene.target), c.result);
      EXPECT_EQ(extraction::Messages(host), c.messages);
      EXPECT_EQ(host.progressCaptions.size(), 1u);
      EXPECT_EQ(host.endProgressCount, 1u) << "the progress display is closed once";
      // Each message must directly follow an EndProgress. As EndProgress may occur just once, this
      // also limits a run to one message.
      const std::vector<std::string> names = host.CallNames();
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "ShowMessage") {
          EXPECT_TRUE(i > 0 && names[i - 1] == "EndProgress")
              << "the progress display closes before a message";
        }
      }

      const std::vector<std::string> left = scene.TempLeftovers();
      switch (c.temp) {
        case Temp::Removed:
          EXPECT_EQ(scene.Target(), c.target);
          EXPECT_EQ(left, std::vector<std::string>{});
          // Exactly one removal, of the same path the host was asked about for free space.
          EXPECT_EQ(host.removedTrees, std::vector<std::string>{extraction::TempDirectoryOf(host)});
          break;
        case Temp::LeftWithFiles: {
          // An assertion rather than an expectation, because left[0] is read next. A failure here
          // leaves RunCases and skips the remaining cases.
          ASSERT_EQ(left.size(), 1u);
          EXPECT_EQ(left[0].back(), '/');
          Tree inTemp;
          // The files are expected under the temporary directory's name: if left[0] is "Wox1/",
          // d/a.txt becomes Wox1/d/a.txt.
          for (const auto& file : c.target) inTemp.push_back({left[0] + file.first, file.second});
          EXPECT_EQ(scene.Target(), inTemp) << "nothing moved, the temporary directory stays";
          EXPECT_EQ(host.removedTrees, std::vector<std::string>{});
          break;
        }
        case Temp::NeverMade:
          EXPECT_EQ(scene.Target(), Tree{});
          EXPECT_EQ(left, std::vector<std::string>{});
          EXPECT_TRUE(host.moves.empty() && host.removedTrees.empty());
          break;
        case Temp::LeftAsFile:
          // The leftover file is the only item in the target directory, so no entry was written.
          EXPECT_EQ(scene.Target().size(), 1u);
          ASSERT_EQ(left.size(), 1u);
          EXPECT_NE(left[0].back(), '/') << "the empty temporary file whose deletion failed";
          break;
      }
      EXPECT_TRUE(scene.NothingOutsideTarget());
      EXPECT_TRUE(OpenableExclusively(scene.archive));
    }
  }
}

TEST(ExtractViaTempDirectory, EachWayARunEnds) {
  // A user break or too little space gives FALSE and discards even the files already written. A
  // failure at one entry gives TRUE, and the entries before it are still moved: when the second
  // MakeDirectory fails, d/a.txt arrives alone.
  std::vector<Case> cases = {
      {"all written and moved", {}},
      {"the user stops at the first entry", [](TestHost& h) { h.stopAtStep = 1; }, Fixture(),
       FALSE, {Message(texts::UserBreak, 0)}, {}},
      {"the user stops at the last entry", [](TestHost& h) { h.stopAtStep = 3; }, Fixture(),
       FALSE, {Message(texts::UserBreak, 0)}, {}},
      {"too little free space", [](TestHost& h) { h.freeSpaceAnswer = 0; }, Fixture(), FALSE, {},
       {}},
      {"the host refuses the move", [](TestHost& h) { h.refuseMove = true; }, Fixture(), TRUE, {},
       Everything, Temp::LeftWithFiles},
      {"a directory cannot be made", [](TestHost& h) { h.failMakeDirectoryAt = 2; }, Fixture(),
       TRUE, {Message(texts::CannotCreateTargetDirectory)}, {{"d/a.txt", "A"}}},
      {"a file cannot be created", {}, Fixture("d/a.txt"), TRUE,
       {Message(texts::CannotCreateTargetFile)}, {{"d/a.txt", "A"}}},
      {"a file cannot be created and the move is refused",
       [](TestHost& h) { h.refuseMove = true; }, Fixture("d/a.txt"), TRUE,
       {Message(texts::CannotCreateTargetFile)}, {{"d/a.txt", "A"}}, Temp::LeftWithFiles},
  };
  std::string corrupt = Fixture();
  {
    ArchiveBuilder builder;
    builder.Add("d/a.txt", "A").Add("d/b/c.txt", "CC").Add("d/e.txt", "EEE");
    corrupt = builder.Build();
    // Records count from 0, so this patches d/b/c.txt. Its size now reaches far beyond the end of
    // the small archive, while d/a.txt before it stays readable.
    PatchRecord(corrupt, 1, RecordField::Size, 0x7FFFFFFF);
  }
  cases.push_back({"data outside the file", {}, corrupt, TRUE, {Message(texts::CorruptedData)},
                   {{"d/a.txt", "A"}}});
  RunCases(cases);
}

TEST(ExtractViaTempDirectory, AMissingTargetDirectoryGivesNoTemporaryName) {
  for (Operation operation : {Operation::Selection, Operation::Masks}) {
    SCOPED_TRACE(Name(operation));
    Scene scene(Fixture());
    TestHost host;
    // Only the path is built; the directory is not created. RunCases cannot serve here because it
    // extracts to the scene's existing target.
    const std::string missing = scene.dir.Path("missing");
    EXPECT_EQ(Extract(operation, host, scene, missing), FALSE);
    EXPECT_EQ(extraction::Messages(host), (std::vector<std::string>{Message(texts::CannotObtainTempName)}));
    EXPECT_FALSE(FileExists(missing));
    // No free space question means the run ended before it had a temporary directory to ask about.
    EXPECT_TRUE(host.moves.empty() && host.removedTrees.empty() && host.freeSpaceQuestions.empty());
    EXPECT_EQ(host.endProgressCount, 1u);
    EXPECT_TRUE(OpenableExclusively(scene.archive));
  }
}

TEST(ExtractViaTempDirectory, FailuresOfTheFileSystem) {
  SKIP_WITHOUT_FAULT_SWITCH();
  struct Fault {
    FaultFunction function;
    DWORD error;
  };
  // GetTempFileNameA leaves an empty file that must be deleted before a directory can take its
  // name. A failed deletion therefore leaves a file, and a failed CreateDirectoryA leaves nothing.
  // The failed write comes after d/b/c.txt was created, so that file is moved empty.
  const std::vector<std::pair<Case, Fault>> cases = {
      {{"no temporary name", {}, Fixture(), FALSE, {Message(texts::CannotObtainTempName)}, {},
        Temp::NeverMade},
       {FaultFunction::GetTempFileNameA, ERROR_ACCESS_DENIED}},
      {{"the temporary file cannot be deleted", {}, Fixture(), FALSE,
        {Message(texts::CannotCreateTempDirectory)}, {}, Temp::LeftAsFile},
       {FaultFunction::DeleteFileA, ERROR_ACCESS_DENIED}},
      {{"the temporary directory cannot be made", {}, Fixture(), FALSE,
        {Message(texts::CannotCreateTempDirectory)}, {}, Temp::NeverMade},
       {FaultFunction::CreateDirectoryA, ERROR_ACCESS_DENIED}},
      {{"a write fails", {}, Fixture(), TRUE, {Message(texts::CannotWriteTargetFile)},
        {{"d/a.txt", "A"}, {"d/b/c.txt", ""}}},
       {FaultFunction::WriteFile, ERROR_DISK_FULL}},
  };
  for (const auto& [c, fault] : cases) {
    // A named copy, since a lambda cannot capture a structured binding before C++20.
    const Fault armed = fault;
    // A write fails at the second entry; every other call at its first.
    const unsigned nth = fault.function == FaultFunction::WriteFile ? 2 : 1;
    // RunCases calls the lambda once for each operation, which arms the fault again after
    // FaultScope has reset it.
    RunCases({c}, [armed, nth](const Case&) { FaultArm(armed.function, nth, armed.error); });
  }
}

}  // namespace
