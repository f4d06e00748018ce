// Fuzz target: deletes a selection chosen by the fuzzer from an archive made
// of any bytes, with a stop at a chosen step and under a fault plan, and
// checks the archive after.
//
// Input: the archive's bytes, then the parameters, read from the end: the
// step that stops (0: none), the answers to questions (one bit each), an entry
// and a depth for the current path, the number of selected items and two
// bytes per item (an entry, and which of its components), then the fault plan
// (fuzz_support.h). A path depth of 0x40 that leaves the current path empty
// passes none (a null pointer), which is the top level too.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/plugin_api.h"

namespace {

// Names to select when the bytes hold no entries.
const char* const SpareNames[] = {"a", "docs", "__$UPDIR", ""};

struct Parameters {
  std::uint8_t stopAtStep, answers, pathEntry, pathDepth;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> items;
};

Parameters ReadParameters(InputTail& tail) {
  Parameters p;
  p.stopAtStep = tail.Next();
  p.answers = tail.Next();
  p.pathEntry = tail.Next();
  p.pathDepth = tail.Next();
  const unsigned count = tail.Next() % 5;
  for (unsigned n = 0; n < count; ++n) {
    const std::uint8_t which = tail.Next();
    p.items.emplace_back(which, tail.Next());
  }
  return p;
}

struct Choice {
  std::string currentPath;
  std::vector<SelectedItem> items;
};

// Names taken from the archive's own entries, so that selections hit.
Choice Choose(const Parameters& p, const ParsedArchive& archive) {
  Choice choice;
  std::size_t depth = 0;
  if (!archive.entries.empty()) {
    const std::vector<std::string> parts =
        Components(archive.entries[p.pathEntry % archive.entries.size()].name);
    depth = (p.pathDepth & 0x7F) % parts.size();
    for (std::size_t i = 0; i < depth; ++i) choice.currentPath += (i ? "\\" : "") + HostForm(parts[i]);
    if (p.pathDepth & 0x80) choice.currentPath = "\\" + choice.currentPath;
  }
  for (const auto& [which, part] : p.items) {
    if (archive.entries.empty()) {
      choice.items.push_back({SpareNames[which % 4], (part & 1) != 0, 0});
      continue;
    }
    const ParsedEntry& entry = archive.entries[which % archive.entries.size()];
    const std::vector<std::string> parts = Components(entry.name);
    // Mostly a component below the current path; the flag says whether it
    // is a directory, inverted now and then.
    const std::size_t first = depth < parts.size() ? depth : 0;
    const std::size_t k = first + (part & 0x3F) % (parts.size() - first);
    const bool deeper = k + 1 < parts.size();
    choice.items.push_back({HostForm(parts[k]), (part & 0x80) ? !deeper : deeper,
                            static_cast<double>(entry.size)});
  }
  return choice;
}

// The entries that a selection names, under either reading of its strings.
bool Selected(const Choice& choice, const ParsedEntry& entry) {
  // Look-ups compare names as the listing shows them.
  const std::string stored = ShownForm(entry.name);
  for (const std::string& prefix : ArchiveForms(choice.currentPath, HostString::CurrentPath)) {
    for (const SelectedItem& item : choice.items) {
      for (const std::string& name : ArchiveForms(item.name, HostString::SelectedName)) {
        const std::string pattern = ShownForm(prefix + name);
        if (item.directory ? stored.compare(0, pattern.size() + 1, pattern + "/") == 0
                           : stored == pattern)
          return true;
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorkspace workspace;
  InputTail tail(data, size);
  const Parameters parameters = ReadParameters(tail);
  const FaultPlan plan = ReadFaultPlan(tail);
  const std::string before = tail.Rest();
  workspace.Reset(before);
  const Choice choice = Choose(parameters, ParseArchive(before));

  TestHost host;
  const NotedHost noted(host);
  host.stopAtStep = parameters.stopAtStep;
  for (int bit = 0; bit < 8; ++bit)
    host.answers.push_back((parameters.answers >> bit & 1) ? AnswerYes : AnswerNo);
  plan.ApplyTo(host);
  Selection selection;
  selection.items = choice.items;
  const bool noPath = choice.currentPath.empty() && parameters.pathDepth == 0x40;
  PlannedCall call(plan);
  const BOOL result = Plugin().DeleteFromArchive(&host, workspace.hostArchive.c_str(),
                                                 noPath ? nullptr : choice.currentPath.c_str(), &Selection::Next,
                                                 selection.Context());
  call.End();

  Require("deleting", CheckHostAfterCall(host, result, false));
  Require("deleting", CheckReleased(workspace.archive));
  workspace.CheckOutside("deleting");
  const std::string after = workspace.ArchiveBytes();
  AllowedChange allowed;
  allowed.mayRemove = [&](const ParsedEntry& entry) { return Selected(choice, entry); };
  Require("deleting", CheckArchiveChange(before, after, allowed));
  // A refusal changes nothing, apart from the header an empty file receives.
  if (result == FALSE && after != before && !before.empty())
    Require("deleting", {"the call failed and still changed the archive"});
  return 0;
}
