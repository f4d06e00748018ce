// Fuzz target: lists an archive made of any bytes, under a fault plan.
//
// Input: the archive's bytes, then the fault plan (fuzz_support.h), read from
// the end.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/plugin_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorkspace workspace;
  InputTail tail(data, size);
  const FaultPlan plan = ReadFaultPlan(tail);
  const std::string bytes = tail.Rest();
  workspace.Reset(bytes);

  TestHost host;
  const NotedHost noted(host);
  TestListing listing(host);
  plan.ApplyTo(host);
  plan.ApplyTo(listing);
  PlannedCall call(plan);
  const BOOL result = Plugin().ListArchive(&host, workspace.hostArchive.c_str(), &listing);
  call.End();

  Require("listing", CheckHostAfterCall(host, result, false));
  Require("listing", CheckReleased(workspace.archive));
  if (workspace.ArchiveBytes() != bytes) Require("listing", {"the listing changed the archive"});
  workspace.CheckOutside("listing");

  // The listing opens exactly what the format allows, and then lists each
  // whole record once, in directory order, with its size. Only a failed call
  // of the platform, a refused record or memory the host did not give may
  // end the listing of an archive that opens.
  const ParsedArchive parsed = ParseArchive(bytes);
  const bool opens = bytes.empty() || parsed.valid;
  const bool refused = (plan.refuseRecordAt != 0 && listing.addCalls >= plan.refuseRecordAt) ||
                       (plan.failAllocAt != 0 && host.allocCalls >= plan.failAllocAt);
  if (result == TRUE && !opens) Require("listing", {"a file that does not open was listed"});
  if (result == FALSE && opens && !call.Faulted() && !refused)
    Require("listing", {"an archive that opens was refused"});
  if (result == TRUE) {
    if (listing.records.size() != parsed.entries.size())
      Require("listing", {std::to_string(listing.records.size()) + " records for " +
                          std::to_string(parsed.entries.size()) + " entries"});
    for (std::size_t i = 0; i < listing.records.size(); ++i) {
      const ListedRecord& record = listing.records[i];
      if (record.size != parsed.entries[i].size)
        Require("listing", {"record " + std::to_string(i) + " has the wrong size"});
      if (record.extensionOffset < 0 ||
          static_cast<std::size_t>(record.extensionOffset) > record.name.size())
        Require("listing", {"record " + std::to_string(i) + " has an extension outside its name"});
    }
  }
  return 0;
}
