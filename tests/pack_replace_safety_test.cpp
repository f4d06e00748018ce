// Packing that replaces entries loses none of them, whatever stops it: the
// user at every step of the copy and of the removal, and a source that fails
// at every position of the add list (missing, vanishing or locked at its
// turn, unreadable, shorter than reported). After each run every entry from
// before is listed with its old bytes or with the whole new bytes of the
// file that replaces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/pack_fixture.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/fault.h"

namespace packing {
namespace {


// One file of the selection and the entry it replaces, if any.
struct Item {
  std::string name;      // as selected
  std::string data;
  std::string replaces;  // the stored name, or empty
};

// r1, r2 and r3 are replaced (in another case), new1 to new3 replace
// nothing. The copy follows the selection: steps 1 to 6; then the removal
// takes r1, r2, r3 in data order: steps 7 to 9.
const std::vector<Item> Mixed = {
    {"new1", "N1", ""},           {"R2", "second new", "r2"}, {"new2", "N2 N2", ""},
    {"R1", "first new r1", "r1"}, {"r3", "3", "r3"},          {"new3", "", ""},
};
// The same without replacements.
const std::vector<Item> OnlyNew = {{"new1", "N1", ""}, {"new2", "N2 N2", ""}, {"new3", "333", ""}};

enum class Layout { DirectoryLast, DirectoryFirst, WithGaps };

std::string LayoutName(Layout layout) {
  switch (layout) {
    case Layout::DirectoryLast: return "DirectoryLast";
    case Layout::DirectoryFirst: return "DirectoryFirst";
    case Layout::WithGaps: return "WithGaps";
  }
  return "";
}

std::string Archive(Layout layout) {
  ArchiveBuilder builder;
  if (layout == Layout::DirectoryFirst) builder.DirectoryFirst();
  builder.Add("keep1", RepeatedBytes(40, 'k'));
  if (layout == Layout::WithGaps) builder.Gap(7);
  builder.Add("r1", RepeatedBytes(60, '1')).Add("keep2", "kept two");
  if (layout == Layout::WithGaps) builder.Gap(3);
  builder.Add("r2", RepeatedBytes(25, '2')).Add("r3", RepeatedBytes(5, '3')).Add("keep3", "");
  return builder.Build();
}

// The messages a host was shown, as "caption|style|text".
std::vector<std::string> MessagesOf(const TestHost& run) {
  std::vector<std::string> out;
  for (const ShownMessage& m : run.messages)
    out.push_back(m.caption + "|" + std::to_string(m.style) + "|" + m.text);
  return out;
}

class ReplaceSafetyTest : public PackTest {
 protected:
  BOOL PackWith(TestHost* run, SourceSelection& selection, const char* currentPath = "") {
    return Plugin().PackToArchive(run, archive.c_str(), currentPath, 0, source.c_str(),
                                  &SourceSelection::Next, selection.Context());
  }

  SourceSelection Select(const std::vector<Item>& items) {
    std::vector<SourceFile> files;
    for (const Item& item : items) files.push_back({item.name, item.data});
    return Files(files);
  }

  // The archive changed only as a pack of `items` may change it: entries
  // replaced by the whole bytes of their files, or the files added.
  void ExpectNothingLost(const std::string& before, const std::vector<Item>& items) {
    AllowedChange allowed;
    allowed.sameName = SameNameIgnoringCase;
    allowed.wholeReplacements = true;
    for (const Item& item : items) allowed.added.push_back({item.name, item.data});
    allowed.mayReplace = [&](const ParsedEntry& entry) {
      for (const Item& item : items)
        if (item.replaces == entry.name) return true;
      return false;
    };
    const std::vector<std::string> violations = CheckArchiveChange(before, Now(), allowed);
    EXPECT_TRUE(violations.empty()) << JoinViolations(violations);
    const ParsedArchive now = ParseArchive(Now());
    EXPECT_EQ(now.fileSize, std::uint64_t{now.dirOffset} + now.dirLength) << "the file ends with the directory";
  }

  // The names of the records that files of the selection added.
  std::set<std::string> AddedNames(const std::string& before) const {
    std::set<std::string> old;
    for (const ParsedEntry& e : ParseArchive(before).entries) old.insert(e.name + "|" + e.data);
    std::set<std::string> added;
    for (const ParsedEntry& e : ParseArchive(Now()).entries)
      if (!old.count(e.name + "|" + e.data)) added.insert(e.name);
    return added;
  }
};

// The lower-case names of the items at the given positions.
std::set<std::string> Names(const std::vector<Item>& items, const std::vector<std::size_t>& positions) {
  std::set<std::string> names;
  for (std::size_t at : positions) {
    std::string name = items[at].name;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    names.insert(name);
  }
  return names;
}

// The order a replacing add takes: the new data behind the end first, or,
// when the file cannot be grown or mapped at its largest size (the fault
// switch fails the view of the grown file), the replaced entries first.
enum class Order { AddFirst, RemoveFirst };

struct StopCase {
  Layout layout;
  Order order;
};

class StopAtEveryStep : public ReplaceSafetyTest, public testing::WithParamInterface<StopCase> {};

// What a stop at each step leaves, and every text the host is shown about
// it. Adding first, steps 1 to 6 copy the files and 7 to 9 remove r1, r2,
// r3; removing first, steps 1 to 3 remove them and 4 to 9 read the files.
// A stop leaves out the files that replace nothing and are not in yet;
// "User break" is shown exactly when it left one out: before the display
// ends for a stop while adding, after it for one during the removal, as an
// interrupted removal ends. Nothing is asked: the removal always ends, since
// the files that replace its entries must still go in.
TEST_P(StopAtEveryStep, KeepsEveryEntryAndSaysWhatTheStopDid) {
  const StopCase& c = GetParam();
  if (c.order == Order::RemoveFirst) SKIP_WITHOUT_FAULT_SWITCH();
  const std::string before = Archive(c.layout);
  for (unsigned step = 0; step <= 9; ++step) {
    SCOPED_TRACE("stop at step " + std::to_string(step));
    WriteArchive(before);
    SourceSelection selection = Select(Mixed);
    TestHost run;
    run.stopAtStep = step;
    FaultReset();
    if (c.order == Order::RemoveFirst) FaultArm(FaultFunction::MapViewOfFile, 2, ERROR_NOT_ENOUGH_MEMORY);
    const BOOL result = PackWith(&run, selection);
    FaultReset();
    ASSERT_EQ(result, TRUE);
    ExpectNothingLost(before, Mixed);

    // The files in when the stop came: none during the removal of the
    // remove-first order, else those up to the one just copied.
    const bool inRemoval = step != 0 && (c.order == Order::AddFirst ? step > 6 : step <= 3);
    const std::size_t copying = c.order == Order::AddFirst ? step : step - 3;  // 1-based, while adding
    std::vector<std::size_t> added;
    bool leftOut = false;
    for (std::size_t at = 0; at < Mixed.size(); ++at) {
      const bool in = step == 0 || !Mixed[at].replaces.empty() ||
                      (c.order == Order::AddFirst && inRemoval) || (!inRemoval && at < copying);
      const bool lost = c.order == Order::AddFirst && !inRemoval && step != 0 && at >= copying;
      if (in && !lost) added.push_back(at);
      else leftOut = true;
    }
    EXPECT_EQ(AddedNames(before), Names(Mixed, added));

    const std::vector<std::string> shown = MessagesOf(run);
    if (leftOut) {
      EXPECT_EQ(shown, std::vector<std::string>{Message(texts::UserBreak, StyleNotice)});
      const std::vector<std::string> calls = run.CallNames();
      const auto message = std::find(calls.begin(), calls.end(), "ShowMessage");
      const auto end = std::find(calls.begin(), calls.end(), "EndProgress");
      if (inRemoval) EXPECT_LT(end, message) << "the display ends before the message";
      else EXPECT_LT(message, end) << "the message comes before the display ends";
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{}) << "a stop that left nothing out stops nothing";
    }
    EXPECT_EQ(run.endProgressCount, 1u);
    EXPECT_TRUE(OpenableExclusively(archive));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StopAtEveryStep,
    testing::Values(StopCase{Layout::DirectoryLast, Order::AddFirst}, StopCase{Layout::DirectoryFirst, Order::AddFirst},
                    StopCase{Layout::WithGaps, Order::AddFirst}, StopCase{Layout::DirectoryLast, Order::RemoveFirst},
                    StopCase{Layout::DirectoryFirst, Order::RemoveFirst}, StopCase{Layout::WithGaps, Order::RemoveFirst}),
    [](const testing::TestParamInfo<StopCase>& info) {
      return LayoutName(info.param.layout) + (info.param.order == Order::AddFirst ? "AddingFirst" : "RemovingFirst");
    });

// How a source fails at its turn.
enum class Failure { Missing, VanishesAtItsTurn, LockedAtItsTurn, ReadFails, ShorterThanReported };

struct FailureCase {
  const char* what;
  Failure failure;
  const char* message;
};

// A host that deletes or locks one source file when its "adding: " line is
// shown, just before its copy; the lock lasts to the end of the call.
class SourceSpoilingHost : public TestHost {
 public:
  ~SourceSpoilingHost() {
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
  }
  Failure failure = Failure::Missing;
  std::string name;  // as the progress line shows it
  std::string path;
  HANDLE lock = INVALID_HANDLE_VALUE;
  void OnSetProgressText(const char* text) override {
    TestHost::OnSetProgressText(text);
    if (std::string(text) != "adding: " + name) return;
    if (failure == Failure::VanishesAtItsTurn) DeleteFileA(path.c_str());
    if (failure == Failure::LockedAtItsTurn)
      lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

class FailingSourceTest : public ReplaceSafetyTest, public testing::WithParamInterface<FailureCase> {};

// In a replacing add every file is copied before anything is removed: a
// source that fails at any position leaves the archive as it was, byte for
// byte, with its message and FALSE. A file shorter than reported is no
// failure, whether it replaces an entry or not: it is added with the bytes it
// has.
TEST_P(FailingSourceTest, LeavesTheArchiveAsItWasAtEveryPosition) {
  const FailureCase& c = GetParam();
  if (c.failure == Failure::ReadFails) SKIP_WITHOUT_FAULT_SWITCH();
  for (const Layout layout : {Layout::DirectoryLast, Layout::DirectoryFirst}) {
    const std::string before = Archive(layout);
    for (std::size_t at = 0; at < Mixed.size(); ++at) {
      SCOPED_TRACE(LayoutName(layout) + ", failing " + Mixed[at].name);
      WriteArchive(before);
      SourceSelection selection = Select(Mixed);
      SourceSpoilingHost run;
      run.failure = c.failure;
      run.name = Mixed[at].name;
      run.path = source + "\\" + Mixed[at].name;
      if (c.failure == Failure::Missing) {
        ASSERT_TRUE(DeleteFileA(run.path.c_str()));
      }
      if (c.failure == Failure::ShorterThanReported) selection.items[at].size += 5;
      FaultReset();
      if (c.failure == Failure::ReadFails)
        FaultArm(FaultFunction::ReadFile, static_cast<unsigned>(at + 1), ERROR_READ_FAULT);
      const BOOL result = PackWith(&run, selection);
      FaultReset();
      if (run.lock != INVALID_HANDLE_VALUE) CloseHandle(run.lock);
      run.lock = INVALID_HANDLE_VALUE;

      if (c.failure == Failure::ShorterThanReported) {
        EXPECT_EQ(result, TRUE);
        ExpectNothingLost(before, Mixed);
        EXPECT_EQ(AddedNames(before).size(), Mixed.size());
        EXPECT_TRUE(run.messages.empty());
      } else {
        EXPECT_EQ(result, FALSE);
        EXPECT_TRUE(Now() == before) << "the archive changed";
        EXPECT_EQ(MessagesOf(run), std::vector<std::string>{Message(c.message)});
        // The files before it were copied; nothing was removed.
        EXPECT_EQ(run.steps.size(), at);
        for (const std::string& text : run.progressTexts) EXPECT_EQ(text.rfind("deleting", 0), std::string::npos) << text;
      }
      EXPECT_EQ(run.endProgressCount, 1u);
      EXPECT_TRUE(OpenableExclusively(archive));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingSourceTest,
    testing::Values(FailureCase{"Missing", Failure::Missing, texts::CannotOpenSource},
                    FailureCase{"VanishesAtItsTurn", Failure::VanishesAtItsTurn, texts::CannotOpenSource},
                    FailureCase{"LockedAtItsTurn", Failure::LockedAtItsTurn, texts::CannotOpenSource},
                    FailureCase{"ReadFails", Failure::ReadFails, texts::CannotReadSource},
                    FailureCase{"ShorterThanReported", Failure::ShorterThanReported, nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// Removing first, every file that replaces an entry is read before anything
// is removed: a read error of any of them stops the call with the archive as
// it was, and leaves no temporary copy behind.
TEST_F(ReplaceSafetyTest, RemovingFirstAReadErrorOfAReplacingFileChangesNothing) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const std::string before = Archive(Layout::DirectoryLast);
  const auto replacing =
      std::count_if(Mixed.begin(), Mixed.end(), [](const Item& item) { return !item.replaces.empty(); });
  for (unsigned read = 1; read <= static_cast<unsigned>(replacing); ++read) {
    SCOPED_TRACE("read " + std::to_string(read) + " of a replacing file fails");
    WriteArchive(before);
    SourceSelection selection = Select(Mixed);
    TestHost run;
    FaultReset();
    FaultArm(FaultFunction::MapViewOfFile, 2, ERROR_NOT_ENOUGH_MEMORY);  // no view at the largest size
    FaultArm(FaultFunction::ReadFile, read, ERROR_READ_FAULT);
    const BOOL result = PackWith(&run, selection);
    FaultReset();
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(MessagesOf(run), std::vector<std::string>{Message(texts::CannotReadSource)});
    EXPECT_EQ(Now(), before);
    EXPECT_TRUE(OpenableExclusively(archive));
    std::size_t temporary = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
      if (item.path().extension() == ".tmp") ++temporary;
    EXPECT_EQ(temporary, 0u) << "a temporary copy stays beside the archive";
  }
}

// Without replacements a missing source ends the adding at its turn; the
// files before it stay.
TEST_F(ReplaceSafetyTest, AMissingSourceEndsAPackThatReplacesNothingAtItsTurn) {
  const std::string before = Archive(Layout::DirectoryLast);
  for (std::size_t missing = 0; missing < OnlyNew.size(); ++missing) {
    SCOPED_TRACE("missing " + OnlyNew[missing].name);
    WriteArchive(before);
    SourceSelection selection = Select(OnlyNew);
    ASSERT_TRUE(DeleteFileA((source + "\\" + OnlyNew[missing].name).c_str()));
    TestHost run;
    EXPECT_EQ(PackWith(&run, selection), TRUE);
    ExpectNothingLost(before, OnlyNew);
    std::vector<std::size_t> added;
    for (std::size_t at = 0; at < missing; ++at) added.push_back(at);
    EXPECT_EQ(AddedNames(before), Names(OnlyNew, added));
    EXPECT_EQ(MessagesOf(run), std::vector<std::string>{Message(texts::CannotOpenSource)});
    EXPECT_TRUE(OpenableExclusively(archive));
  }
}

// A name of 220 characters behind a current path of 40 does not fit its
// field: it is asked about like any name over 50 characters and never
// becomes an item, so the file beside it still replaces its entry.
TEST_F(ReplaceSafetyTest, ANameThatDoesNotFitItsFieldIsAskedAboutAndNeverAdded) {
  const std::string directory(39, 'd');
  const std::string before =
      ArchiveBuilder().Add(directory + "/a", "old a").Add("other", "o").Build();
  const std::string longName(220, 'n');
  for (const int answer : {AnswerYes, AnswerNo}) {
    SCOPED_TRACE(answer == AnswerYes ? "answered yes" : "answered no");
    WriteArchive(before);
    SourceSelection selection = Files({{"A", "new a"}});
    selection.items.insert(selection.items.begin(), SelectedItem{longName, false, 3});
    TestHost run;
    run.answers = {answer};
    const BOOL result = PackWith(&run, selection, ("\\" + directory).c_str());
    ASSERT_EQ(run.messages.size(), 1u);
    const std::string question = run.messages[0].text;
    EXPECT_EQ(question.substr(0, 259), directory + "/" + std::string(219, 'n'))
        << "as much of the name as fits";
    EXPECT_EQ(question.substr(259), texts::NameTooLong);
    EXPECT_EQ(run.messages[0].style, StyleQuestion);
    if (answer == AnswerYes) {
      EXPECT_EQ(result, TRUE);
      EXPECT_EQ(EntriesOf(Now()), (Contents{{"other", "o"}, {directory + "/a", "new a"}}));
    } else {
      EXPECT_EQ(result, FALSE);
      EXPECT_EQ(Now(), before);
    }
    EXPECT_TRUE(OpenableExclusively(archive));
  }
}

}  // namespace
}  // namespace packing

namespace {

// The invariant that judges a replacing add, on a name stored twice where one
// record already holds the new file's bytes: a single record of those bytes
// afterwards is that file in the place of both (the listing shows the same
// whether it is the kept record or a new one), and without that file it is a
// lost entry.
TEST(ReplaceInvariant, ARecordWithTheNewBytesStandsForEveryReplacedRecordOfItsName) {
  const std::string before = ArchiveBuilder().Add("dup", "first").Add("dup", "").Build();
  const std::string after = ArchiveBuilder().Add("dup", "").Build();
  const struct {
    std::vector<AllowedChange::File> added;
    bool holds;
  } cases[] = {
      {{{"dup", ""}}, true},
      {{{"dup", "other"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    AllowedChange allowed;
    allowed.sameName = SameNameIgnoringCase;
    allowed.wholeReplacements = true;
    allowed.added = c.added;
    allowed.mayReplace = [](const ParsedEntry& entry) { return entry.name == "dup"; };
    EXPECT_EQ(CheckArchiveChange(before, after, allowed).empty(), c.holds)
        << JoinViolations(CheckArchiveChange(before, after, allowed));
  }
}

}  // namespace
