// The fault sweep: for each entry point on a few archives and selections, the
// 1st, 2nd, 3rd ... call of every platform function it makes fails in turn,
// until a run reaches no further call, once as a single failure and once as a
// fault that persists from that call on; each run is then checked from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "hostlib/pausing_callbacks.h"
#include "hostlib/wildcard_mask.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/fault.h"
#include "tests/support/fault_errors.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

#if defined(__SANITIZE_ADDRESS__)
#define PAK_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAK_LEAK_CHECKS 1
#endif
#endif
#ifdef PAK_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

enum class Call { List, UnpackOne, UnpackSelection, UnpackMasks, Delete, Pack };

bool ChangesArchive(Call call) { return call == Call::Delete || call == Call::Pack; }
bool Extracts(Call call) {
  return call == Call::UnpackOne || call == Call::UnpackSelection || call == Call::UnpackMasks;
}

struct SourceFile {
  std::string path;  // below the source directory, '\'-separated
  std::string data;
};

struct SweepCase {
  std::string name;
  Call call = Call::List;
  std::string archive;  // the archive's bytes; missing when `archiveMissing`
  bool archiveMissing = false;
  std::string currentPath;              // unpacking a selection, deleting, packing
  std::vector<SelectedItem> selection;  // unpacking a selection, deleting, packing
  std::string argument;                 // the entry path or the masks
  std::vector<SourceFile> sources;      // packing
  unsigned stopAtStep = 0;
  std::deque<int> answers;
  std::vector<std::string> removable;  // entries a delete may remove
  // Entries a pack may replace: each keeps its old bytes or gets the whole
  // bytes of its new file, at every failing call; none may be lost.
  std::vector<std::string> replaced;
  std::vector<AllowedChange::File> added;  // entries the call may add
};

// Test names and failure messages show a case by its name.
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

std::string Bytes(std::size_t count, char seed) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// Files at the top level and in directories, an empty entry, a gap of free
// space, and the directory at the end or in front of the data.
std::string TreeArchive(bool directoryFirst) {
  ArchiveBuilder builder;
  builder.Add("readme.txt", Bytes(100, 'r'))
      .Add("docs/a.txt", Bytes(50, 'a'))
      .Add("docs/sub/b.txt", Bytes(70, 'b'))
      .Add("docs/empty", "")
      .Gap(33)
      .Add("img/x.bin", Bytes(300, 'x'));
  if (directoryFirst) builder.DirectoryFirst().Trailing(20);
  return builder.Build();
}

SweepCase Case(std::string name, Call call, std::string archive) {
  SweepCase c;
  c.name = std::move(name);
  c.call = call;
  c.archive = std::move(archive);
  return c;
}

std::vector<SweepCase> SweepCases() {
  const std::string tree = TreeArchive(false);
  const std::string upper = Bytes(40, 'U');
  const std::string fresh = Bytes(90, 'n');
  std::vector<SweepCase> cases;

  cases.push_back(Case("ListTree", Call::List, tree));

  SweepCase c = Case("UnpackOneInSubdirectory", Call::UnpackOne, tree);
  c.argument = "docs\\sub\\b.txt";
  cases.push_back(c);

  c = Case("UnpackFileAndDirectory", Call::UnpackSelection, tree);
  c.currentPath = "docs";
  c.selection = {{"a.txt", false, 50}, {"sub", true, 70}};
  cases.push_back(c);

  c = Case("UnpackByMasks", Call::UnpackMasks, tree);
  c.argument = "*.txt;img\\*";
  cases.push_back(c);

  c = Case("DeleteDirectoryAndFile", Call::Delete, tree);
  c.selection = {{"docs", true, 120}, {"readme.txt", false, 100}};
  c.removable = {"docs/a.txt", "docs/sub/b.txt", "docs/empty", "readme.txt"};
  cases.push_back(c);

  c = Case("DeleteBehindDirectoryFirst", Call::Delete, TreeArchive(true));
  c.currentPath = "\\docs";
  c.selection = {{"sub", true, 70}, {"a.txt", false, 50}};
  c.removable = {"docs/a.txt", "docs/sub/b.txt"};
  cases.push_back(c);

  c = Case("DeleteInterrupted", Call::Delete, tree);
  c.selection = {{"readme.txt", false, 100}, {"img", true, 300}};
  c.stopAtStep = 1;
  c.answers = {AnswerYes};
  c.removable = {"readme.txt", "img/x.bin"};
  cases.push_back(c);

  c = Case("PackReplacingAndNew", Call::Pack, tree);
  c.currentPath = "docs";
  c.selection = {{"A.TXT", false, 40}, {"new\\c.dat", false, 90}};
  c.sources = {{"A.TXT", upper}, {"new\\c.dat", fresh}};
  c.replaced = {"docs/a.txt"};
  c.added = {{"docs/a.txt", upper}, {"docs/new/c.dat", fresh}};
  cases.push_back(c);

  // The directory in front of the data and unreferenced bytes behind it;
  // the new file goes between two replacing ones.
  c = Case("PackReplacingBehindDirectoryFirst", Call::Pack, TreeArchive(true));
  c.selection = {{"img\\x.bin", false, 40}, {"n.dat", false, 90}, {"readme.txt", false, 40}};
  c.sources = {{"img\\x.bin", upper}, {"n.dat", fresh}, {"readme.txt", upper}};
  c.replaced = {"img/x.bin", "readme.txt"};
  c.added = {{"img/x.bin", upper}, {"n.dat", fresh}, {"readme.txt", upper}};
  cases.push_back(c);

  // Every entry replaced, the empty one and the one behind the gap too.
  c = Case("PackReplacingEveryEntry", Call::Pack, tree);
  c.selection = {{"readme.txt", false, 40}, {"docs\\a.txt", false, 90}, {"docs\\sub\\b.txt", false, 40},
                 {"docs\\empty", false, 90}, {"img\\x.bin", false, 0}};
  c.sources = {{"readme.txt", upper}, {"docs\\a.txt", fresh}, {"docs\\sub\\b.txt", upper},
               {"docs\\empty", fresh}, {"img\\x.bin", ""}};
  c.replaced = {"readme.txt", "docs/a.txt", "docs/sub/b.txt", "docs/empty", "img/x.bin"};
  c.added = {{"readme.txt", upper}, {"docs/a.txt", fresh}, {"docs/sub/b.txt", upper},
             {"docs/empty", fresh}, {"img/x.bin", ""}};
  cases.push_back(c);

  // Names that the listing shows alike: every record of such a name is
  // deleted, or replaced by the one new file.
  const std::string twice = ArchiveBuilder()
                                .Add("/dup.txt", Bytes(30, 'd'))
                                .Add("maps\\x", Bytes(20, 'm'))
                                .Add("keep", Bytes(10, 'k'))
                                .Add("dup.txt", Bytes(25, 'D'))
                                .Add("maps/x", Bytes(15, 'M'))
                                .Build();
  c = Case("DeleteANameStoredTwice", Call::Delete, twice);
  c.selection = {{"dup.txt", false, 55}};
  c.removable = {"/dup.txt", "dup.txt"};
  cases.push_back(c);

  c = Case("PackReplacingNamesStoredTwice", Call::Pack, twice);
  c.selection = {{"DUP.TXT", false, 40}, {"maps\\x", false, 90}};
  c.sources = {{"DUP.TXT", upper}, {"maps\\x", fresh}};
  c.replaced = {"/dup.txt", "dup.txt", "maps\\x", "maps/x"};
  c.added = {{"dup.txt", upper}, {"maps/x", fresh}};
  cases.push_back(c);

  c = Case("PackIntoMissingArchive", Call::Pack, "");
  c.archiveMissing = true;
  c.selection = {{"x.bin", false, 90}, {"y\\z.txt", false, 0}};
  c.sources = {{"x.bin", fresh}, {"y\\z.txt", ""}};
  c.added = {{"x.bin", fresh}, {"y/z.txt", ""}};
  cases.push_back(c);

  // Steps 1 to 3 copy the files, step 4 removes the old readme.txt: the
  // stop comes after the second file.
  c = Case("PackStoppedWhileAdding", Call::Pack, tree);
  c.selection = {{"readme.txt", false, 40}, {"one", false, 90}, {"two", false, 40}};
  c.sources = {{"readme.txt", upper}, {"one", fresh}, {"two", upper}};
  c.stopAtStep = 2;
  c.replaced = {"readme.txt"};
  c.added = {{"readme.txt", upper}, {"one", fresh}, {"two", upper}};
  cases.push_back(c);

  // Steps 1 and 2 copy the files, step 3 removes the old readme.txt.
  c = Case("PackRemovalInterrupted", Call::Pack, tree);
  c.selection = {{"README.TXT", false, 40}, {"docs\\a.txt", false, 40}};
  c.sources = {{"README.TXT", upper}, {"docs\\a.txt", upper}};
  c.stopAtStep = 3;
  c.answers = {AnswerYes};
  c.replaced = {"readme.txt", "docs/a.txt"};
  c.added = {{"readme.txt", upper}, {"docs/a.txt", upper}};
  cases.push_back(c);
  return cases;
}

// One run: a fresh directory with the archive, an empty target and the sources.
struct SweepRun {
  TempDir root;
  std::string archive = HostPath(root.Path("a.pak"));
  std::string target = HostPath(root.Path("target"));
  std::string source = HostPath(root.Path("source"));
  std::string before;
  TestHost host;
  TestListing listing{host};
  Selection selection;
  SourceSelection sources;
  BOOL result = FALSE;

  explicit SweepRun(const SweepCase& c) {
    std::filesystem::create_directories(root.path() / "target");
    std::filesystem::create_directories(root.path() / "source");
    for (const SourceFile& file : c.sources) {
      const std::filesystem::path path = LocalPath(source + "\\" + file.path);
      std::filesystem::create_directories(path.parent_path());
      WriteFileBytes(path.string(), file.data);
    }
    if (!c.archiveMissing) WriteFileBytes(archive, c.archive);
    before = c.archiveMissing ? "" : c.archive;
    host.stopAtStep = c.stopAtStep;
    host.answers = c.answers;
    selection.items = c.selection;
    sources.items = c.selection;
  }

  void Perform(const SweepCase& c) {
    const PluginApi& api = Plugin();
    const char* name = archive.c_str();
    switch (c.call) {
      case Call::List:
        result = api.ListArchive(&host, name, &listing);
        break;
      case Call::UnpackOne:
        result = api.UnpackOneFile(&host, name, c.argument.c_str(), target.c_str());
        break;
      case Call::UnpackSelection:
        result = api.UnpackArchive(&host, name, target.c_str(), c.currentPath.c_str(),
                                   &Selection::Next, selection.Context());
        break;
      case Call::UnpackMasks:
        result = api.UnpackWholeArchive(&host, name, c.argument.c_str(), target.c_str());
        break;
      case Call::Delete:
        result = api.DeleteFromArchive(&host, name, c.currentPath.c_str(), &Selection::Next,
                                       selection.Context());
        break;
      case Call::Pack:
        result = api.PackToArchive(&host, name, c.currentPath.c_str(), 0, source.c_str(),
                                   &SourceSelection::Next, sources.Context());
        break;
    }
  }
};

std::vector<ShownMessage> NonErrors(const std::vector<ShownMessage>& messages) {
  std::vector<ShownMessage> kept;
  for (const ShownMessage& m : messages)
    if (m.style != StyleError) kept.push_back(m);
  return kept;
}

std::size_t ErrorCount(const std::vector<ShownMessage>& messages) {
  return messages.size() - NonErrors(messages).size();
}

// The messages a run showed, for failure messages: one line each, with its style.
std::string Shown(const TestHost& host) {
  std::string shown;
  for (const ShownMessage& m : host.messages)
    shown += "\n  [" + std::to_string(m.style) + "] " + m.caption + ": " + m.text;
  return shown.empty() ? " nothing" : shown;
}

// What the clean run did, for comparing the faulted runs with it.
struct CleanRun {
  BOOL result = FALSE;
  std::vector<ShownMessage> notices;  // messages other than errors, in order
  std::map<FaultFunction, unsigned> calls;  // the plug-in's calls of each function
};

// Every check of one finished run (with the fault switch disarmed).
// `clean` is null for the clean run itself.
std::vector<std::string> CheckRun(const SweepCase& c, SweepRun& run, const CleanRun* clean,
                                  bool releaseFaulted) {
  std::vector<std::string> violations;
  auto append = [&](std::vector<std::string> more) {
    violations.insert(violations.end(), more.begin(), more.end());
  };
  const std::string after = FileExists(run.archive) ? ReadFileBytes(run.archive) : "";
  if (ChangesArchive(c.call)) {
    AllowedChange allowed;
    auto named = [](const std::vector<std::string>& names) {
      return [&names](const ParsedEntry& entry) {
        return std::find(names.begin(), names.end(), entry.name) != names.end();
      };
    };
    allowed.mayRemove = named(c.removable);
    allowed.mayReplace = named(c.replaced);
    allowed.wholeReplacements = true;
    allowed.added = c.added;
    allowed.sameName = SameNameIgnoringCase;
    append(CheckArchiveChange(run.before, after, allowed));
  } else if (after != run.before) {
    violations.push_back("a read-only call changed the archive");
  }
  if (!releaseFaulted) {
    append(CheckReleased(run.archive));
    append(CheckNoDescriptorBelow(run.root.Path()));
  }
  append(CheckNothingOutside(run.root.Path(), {"a.pak", "target", "source"}));
  if (Extracts(c.call)) append(CheckExtractedFiles(run.target, run.before));
  append(CheckHostAfterCall(run.host, run.result, false));

  if (clean != nullptr) {
    // Texts differ when a string cannot be loaded; the styles may not.
    const std::vector<ShownMessage> notices = NonErrors(run.host.messages);
    bool prefix = notices.size() <= clean->notices.size();
    for (std::size_t i = 0; prefix && i < notices.size(); ++i)
      prefix = notices[i].style == clean->notices[i].style;
    if (!prefix) violations.push_back("notices or questions that the clean run did not show");
    if (run.result != clean->result && ErrorCount(run.host.messages) != 1)
      violations.push_back("the result changed to " + std::to_string(run.result) + " with " +
                           std::to_string(ErrorCount(run.host.messages)) + " error messages");
  }
#ifdef PAK_LEAK_CHECKS
  if (__lsan_do_recoverable_leak_check() != 0) violations.push_back("memory leaked (see above)");
#endif
  return violations;
}

// How long an armed fault lasts: the one call (a read error), or every call of the
// function from it on (a disk that stays full, a file that stays locked).
enum class Fault { Once, Persisting };

void PrintTo(Fault fault, std::ostream* out) {
  *out << (fault == Fault::Once ? "once" : "persisting");
}

unsigned TimesOf(Fault fault) { return fault == Fault::Once ? 1 : kFaultForever; }

class FaultSweep : public ::testing::TestWithParam<std::tuple<SweepCase, Fault>> {};

TEST_P(FaultSweep, EveryFailingCallLeavesArchiveAndHostSound) {
  SKIP_WITHOUT_FAULT_SWITCH();
  const SweepCase& c = std::get<0>(GetParam());
  const Fault fault = std::get<1>(GetParam());

  CleanRun clean;
  {
    FaultReset();
    SweepRun run(c);
    run.Perform(c);
    for (FaultFunction f : kFaultFunctions) clean.calls[f] = FaultCalls(f);
    FaultReset();
    const std::vector<std::string> violations = CheckRun(c, run, nullptr, false);
    ASSERT_TRUE(violations.empty()) << "the clean run:\n" << JoinViolations(violations);
    ASSERT_EQ(run.result, TRUE) << "the clean run failed; it showed:" << Shown(run.host);
    clean.result = run.result;
    clean.notices = NonErrors(run.host.messages);
  }

  unsigned runs = 0;
  unsigned failures = 0;
  for (const auto& [function, cleanCalls] : clean.calls) {
    if (cleanCalls == 0) continue;  // a run that never calls it is the clean run
    for (unsigned nth = 1;; ++nth) {
      ASSERT_LE(nth, 100000u) << function << " is called without end";
      const DWORD error = TypicalError(function);
      const bool releaseFaulted = ReleasesResource(function);
      SweepRun run(c);
#ifdef PAK_LEAK_CHECKS
      if (releaseFaulted) __lsan_disable();
#endif
      FaultReset();
      FaultArm(function, nth, error, TimesOf(fault));
      run.Perform(c);
      const unsigned failed = FaultFailures();
      const bool reached = failed != 0;
      FaultReset();
#ifdef PAK_LEAK_CHECKS
      if (releaseFaulted) __lsan_enable();
#endif
      ++runs;
      std::vector<std::string> violations = CheckRun(c, run, &clean, releaseFaulted);
      // The run goes as the clean one up to the armed call, so each call the clean run
      // made must have been failed, in the plug-in: host callbacks pause the switch.
      if (!reached && nth <= cleanCalls)
        violations.push_back("the armed call was not failed: the plug-in never made it");
      if (fault == Fault::Once && failed > 1)
        violations.push_back(std::to_string(failed) + " calls failed for a single failure");
      if (!violations.empty()) {
        ADD_FAILURE() << (fault == Fault::Once ? "call " : "every call from call ") << nth << " of "
                      << function << " failing with error " << error << " (" << failed
                      << " failed; result " << run.result << "):\n"
                      << JoinViolations(violations) << "it showed:" << Shown(run.host);
        if (++failures == 5) return;
      }
      if (!reached) break;
    }
  }
  RecordProperty("faulted_runs", static_cast<int>(runs));
}

// The sweep's faults are for the plug-in: the work of the test host's callbacks (folding
// case for a mask, making, moving and removing directories) neither counts nor fails.
TEST(FaultSweepHost, CallbacksOfTheTestHostNeitherCountNorFail) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "from" / "sub");
  WriteFileBytes(dir.Path("from\\sub\\f.txt"), "f");
  TestHost host;
  char slot[MaskSlotSize];
  host.CompileMask(slot, "*.TXT");
  const struct {
    const char* callback;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"CompileMask", [&] { host.CompileMask(slot, "*.TXT"); return 1; }, 1},
      {"MatchMask", [&] { return host.MatchMask("docs/\xC4.txt", slot, 1); }, 1},
      {"MakeDirectory",
       [&] { return host.MakeDirectory(HostPath(dir.Path("made\\deeper")).c_str(), 0); }, 1},
      {"MoveTree",
       [&] {
         const std::string from = HostPath(dir.Path("from"));
         const std::string to = HostPath(dir.Path("made"));
         return host.MoveTree(from.c_str(), to.c_str(), from.c_str(), "");
       },
       1},
      {"RemoveDirectoryTree",
       [&] {
         host.RemoveDirectoryTree(HostPath(dir.Path("made")).c_str());
         return 1;
       },
       1},
  };
  for (const auto& c : cases) {
    FaultReset();
    for (FaultFunction function : kFaultFunctions) FaultArm(function, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(c.call(), c.expected) << c.callback;
    for (FaultFunction function : kFaultFunctions)
      EXPECT_EQ(FaultCalls(function), 0u) << c.callback << " counted " << function;
    EXPECT_EQ(FaultFailures(), 0u) << c.callback;
    FaultReset();
  }
  // The callbacks did their work: the tree was made, filled by the move and removed.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "made"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "from" / "sub"));
}

// Hooks that each make one counted call of the subset, so that a slot of the pausing
// adapter that did not pause would show it. Every host of ours (the test host, the console
// host, the benchmark hosts) implements the host interface through these slots only.
struct Probe {
  std::string path;
  unsigned hookCalls = 0;
  unsigned failedCalls = 0;
  void Touch() {
    ++hookCalls;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) ++failedCalls;
  }
};

class ProbeHost : public PausingHostServices {
 public:
  explicit ProbeHost(Probe& probe) : probe_(probe) {}

 protected:
  int OnShowMessage(const char*, const char*, int) override { return Touched(1); }
  int OnMakeDirectory(const char*, int) override { return Touched(1); }
  int OnCheckFreeSpace(const char*, double, const char*) override { return Touched(1); }
  void OnBeginProgress(const char*) override { probe_.Touch(); }
  void OnSetProgressTotal(double) override { probe_.Touch(); }
  void OnSetProgressText(const char*) override { probe_.Touch(); }
  int OnStepProgress(DWORD) override { return Touched(1); }
  void OnEndProgress() override { probe_.Touch(); }
  void OnRemoveDirectoryTree(const char*) override { probe_.Touch(); }
  int OnMoveTree(const char*, const char*, const char*, const char*) override { return Touched(1); }
  void OnCompileMask(char*, const char*) override { probe_.Touch(); }
  int OnMatchMask(const char*, const char*, int) override { return Touched(1); }
  void* OnAllocMemory(DWORD) override { return Touched(&probe_); }
  void OnFreeMemory(void*) override { probe_.Touch(); }

 private:
  template <class T>
  T Touched(T result) {
    probe_.Touch();
    return result;
  }
  Probe& probe_;
};

class ProbeDirectory : public PausingHostDirectory {
 public:
  explicit ProbeDirectory(Probe& probe) : probe_(probe) {}

 protected:
  void OnClearListing() override { probe_.Touch(); }
  BOOL OnAddFileRecord(const char*, HostFileRecord*) override {
    probe_.Touch();
    return TRUE;
  }

 private:
  Probe& probe_;
};

class ProbeSelection : public PausingSelectionEnumerator {
 public:
  explicit ProbeSelection(Probe& probe) : probe_(probe) {}

 protected:
  const char* OnNext(int, int*, double*) override {
    probe_.Touch();
    return nullptr;
  }

 private:
  Probe& probe_;
};

class ProbeSources : public PausingSourceEnumerator {
 public:
  explicit ProbeSources(Probe& probe) : probe_(probe) {}

 protected:
  const char* OnNext(int, DWORD*, int*, double*) override {
    probe_.Touch();
    return nullptr;
  }

 private:
  Probe& probe_;
};

TEST(FaultSweepHost, EverySlotOfThePausingAdapterPausesTheSwitch) {
  SKIP_WITHOUT_FAULT_SWITCH();
  TempDir dir;
  Probe probe{dir.Path()};
  ProbeHost probeHost(probe);
  ProbeDirectory probeDirectory(probe);
  ProbeSelection selection(probe);
  ProbeSources sources(probe);
  // Reached as the plug-in reaches them: through the interfaces and the enumerators.
  HostServices& host = probeHost;
  HostDirectory& listing = probeDirectory;
  const SelectionEnumerator nextSelected = &ProbeSelection::Next;
  const SourceEnumerator nextSource = &ProbeSources::Next;
  char slot[MaskSlotSize] = {};
  HostFileRecord record = {};
  int flag = 0;
  double size = 0;
  DWORD unused = 0;
  const struct {
    const char* callback;
    std::function<void()> call;
  } cases[] = {
      {"ShowMessage", [&] { host.ShowMessage("text", "caption", StyleNotice); }},
      {"MakeDirectory", [&] { host.MakeDirectory("d", 0); }},
      {"CheckFreeSpace", [&] { host.CheckFreeSpace("d", 1, "caption"); }},
      {"BeginProgress", [&] { host.BeginProgress("caption"); }},
      {"SetProgressTotal", [&] { host.SetProgressTotal(1); }},
      {"SetProgressText", [&] { host.SetProgressText("text"); }},
      {"StepProgress", [&] { host.StepProgress(1); }},
      {"EndProgress", [&] { host.EndProgress(); }},
      {"RemoveDirectoryTree", [&] { host.RemoveDirectoryTree("d"); }},
      {"MoveTree", [&] { host.MoveTree("a", "b", "a", "x.pak"); }},
      {"CompileMask", [&] { host.CompileMask(slot, "*"); }},
      {"MatchMask", [&] { host.MatchMask("a", slot, 0); }},
      {"AllocMemory", [&] { host.AllocMemory(1); }},
      {"FreeMemory", [&] { host.FreeMemory(nullptr); }},
      {"ClearListing", [&] { listing.ClearListing(); }},
      {"AddFileRecord", [&] { listing.AddFileRecord("", &record); }},
      {"SelectionEnumerator", [&] { nextSelected(0, &flag, &size, selection.Context()); }},
      {"SourceEnumerator", [&] { nextSource(1, &unused, &flag, &size, sources.Context()); }},
  };
  for (const auto& c : cases) {
    FaultReset();
    for (FaultFunction function : kFaultFunctions)
      FaultArm(function, 1, ERROR_ACCESS_DENIED, kFaultForever);
    const unsigned hookCalls = probe.hookCalls;
    c.call();
    EXPECT_EQ(probe.hookCalls, hookCalls + 1) << c.callback << " calls its hook once";
    EXPECT_EQ(probe.failedCalls, 0u) << c.callback << " let the switch fail a call of its hook";
    for (FaultFunction function : kFaultFunctions)
      EXPECT_EQ(FaultCalls(function), 0u) << c.callback << " counted " << function;
    EXPECT_EQ(FaultFailures(), 0u) << c.callback;
  }
  // The control: the same call outside a slot is counted and fails.
  probe.Touch();
  EXPECT_EQ(probe.failedCalls, 1u);
  EXPECT_EQ(FaultCalls(FaultFunction::GetFileAttributesA), 1u);
  FaultReset();
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(SweepCases()),
                                            ::testing::Values(Fault::Once, Fault::Persisting)),
                         [](const ::testing::TestParamInfo<std::tuple<SweepCase, Fault>>& info) {
                           return std::get<0>(info.param).name +
                                  (std::get<1>(info.param) == Fault::Once ? "_Once" : "_Persisting");
                         });

}  // namespace
