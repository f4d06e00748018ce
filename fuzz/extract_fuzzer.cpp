// Fuzz target: extracts everything from an archive made of any bytes, three
// ways (by a mask, by a selection of the top level, entry by entry), each into
// a fresh target, and checks that nothing lands outside it.
#include <cstdint>
#include <set>

#include "fuzz/fuzz_support.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/plugin_api.h"

namespace {

// At most this many entries are extracted one by one per input.
constexpr std::size_t OneByOne = 3;

void CheckExtraction(FuzzWorkspace& workspace, const char* call, const std::string& bytes,
                     const TestHost& host, BOOL result, bool quietFalse) {
  Require(call, CheckHostAfterCall(host, result, quietFalse));
  Require(call, CheckReleased(workspace.archive));
  if (workspace.ArchiveBytes() != bytes) Require(call, {"an extraction changed the archive"});
  workspace.CheckOutside(call);
  Require(call, CheckExtractedFiles(workspace.target, bytes));
  workspace.ClearTarget();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorkspace workspace;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  workspace.Reset(bytes);
  const ParsedArchive parsed = ParseArchive(bytes);
  const PluginApi& api = Plugin();

  {
    TestHost host;
    const BOOL result = api.UnpackWholeArchive(&host, workspace.hostArchive.c_str(), "*",
                                               workspace.hostTarget.c_str());
    CheckExtraction(workspace, "extracting by the mask *", bytes, host, result, false);
  }

  {
    // Every top-level item once: a directory where some entry goes deeper.
    Selection selection;
    std::set<std::pair<std::string, bool>> seen;
    for (const ParsedEntry& entry : parsed.entries) {
      const std::vector<std::string> parts = Components(entry.name);
      const std::pair<std::string, bool> item{HostForm(parts[0]), parts.size() > 1};
      if (seen.insert(item).second)
        selection.items.push_back({item.first, item.second, static_cast<double>(entry.size)});
    }
    TestHost host;
    const BOOL result = api.UnpackArchive(&host, workspace.hostArchive.c_str(), workspace.hostTarget.c_str(),
                                          "", &Selection::Next, selection.Context());
    CheckExtraction(workspace, "extracting the top level", bytes, host, result, false);
  }

  for (std::size_t i = 0; i < parsed.entries.size() && i < OneByOne; ++i) {
    TestHost host;
    const std::string path = HostForm(parsed.entries[i].name);
    const BOOL result =
        api.UnpackOneFile(&host, workspace.hostArchive.c_str(), path.c_str(), workspace.hostTarget.c_str());
    // A name whose host form finds another entry first, or none, is a quiet FALSE.
    CheckExtraction(workspace, "extracting one entry", bytes, host, result, true);
  }
  return 0;
}
