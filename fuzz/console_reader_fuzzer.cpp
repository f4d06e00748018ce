// Fuzz target: the console host's own reading of an archive made of any
// bytes, through what pak check, cat and compact do with it: the reader's
// view against the tests' parse, the check's report inside the file, each
// entry's bytes as cat streams them, and the compacted archive, which must
// hold every entry's bytes and be sound.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/support/archive_builder.h"
#include "tools/plan/compaction_plan.h"
#include "tools/plan/extraction_plan.h"
#include "tools/plan/name_warnings.h"
#include "tools/reader/archive_check.h"
#include "tools/reader/archive_file.h"

namespace {

using namespace pakcli;

ByteSource MemorySource(const std::string& bytes) {
  return [&bytes](std::uint64_t offset, void* buffer, std::size_t length) {
    if (offset > bytes.size() || length > bytes.size() - offset) return false;
    std::memcpy(buffer, bytes.data() + offset, length);
    return true;
  };
}

// Reads `bytes` as the console host does; stops the process on what the
// reading must never do.
ArchiveFile ReadAndCompare(const std::string& bytes, const char* call) {
  ArchiveFile file;
  if (!file.Read(MemorySource(bytes), bytes.size()).done()) Require(call, {"bytes in memory did not read"});
  const ParsedArchive parsed = ParseArchive(bytes);
  const bool sound = file.headerVerdict() == pak::LayoutVerdict::Sound;
  if (!bytes.empty() && sound != parsed.valid)
    Require(call, {sound ? "a header the format refuses was taken" : "a sound header was refused"});
  if (bytes.empty() || !sound) {
    if (!file.entries().empty()) Require(call, {"entries without a sound header"});
    return file;
  }
  if (file.entries().size() != parsed.entries.size())
    Require(call, {std::to_string(file.entries().size()) + " entries for " +
                   std::to_string(parsed.entries.size()) + " records"});
  for (std::size_t i = 0; i < file.entries().size(); ++i) {
    const StoredEntry& entry = file.entries()[i];
    const ParsedEntry& expected = parsed.entries[i];
    if (entry.name != expected.name || entry.offset != expected.offset || entry.size != expected.size)
      Require(call, {"entry " + std::to_string(i) + " read other than stored"});
  }
  return file;
}

// What pak cat hands out for each entry: its own bytes, or a refusal for data
// that lie outside the file; the name finds an entry shown alike.
void Cat(const ArchiveFile& file, const std::string& bytes) {
  for (const StoredEntry& entry : file.entries()) {
    const StoredEntry* found = file.Find(entry.name);
    if (found == nullptr || found > &entry) Require("cat", {"an entry's own name does not find it first"});
    std::string streamed;
    const Step step = file.Stream(entry, [&streamed](const char* data, std::size_t length) {
      streamed.append(data, length);
      return true;
    });
    const bool inside = entry.size == 0 || pak::RangeInside(bytes.size(), entry.offset, entry.size);
    if (step.done() != inside) Require("cat", {"data outside the file streamed, or inside it refused"});
    if (inside && streamed != (entry.size == 0 ? std::string() : bytes.substr(entry.offset, entry.size)))
      Require("cat", {"an entry streamed other bytes than its own"});
  }
}

// pak check's report speaks of the file's own entries and bytes.
void Check(const ArchiveFile& file, const CheckReport& report) {
  if (!report.readable) Require("check", {"bytes in memory are unreadable"});
  if (report.names.size() != report.entryCount || report.entryCount != file.entries().size())
    Require("check", {"the report counts other entries than the directory holds"});
  std::uint64_t free = 0;
  for (const FreeRange& range : report.free) {
    if (range.offset < pak::PakHeaderSize || !pak::RangeInside(file.size(), range.offset, range.length))
      Require("check", {"a free range outside the file or in the header"});
    free += range.length;
  }
  if (free != report.freeBytes) Require("check", {"the free bytes are not the sum of the free ranges"});
  for (const std::vector<CheckFault>* list : {&report.faults, &report.warnings})
    for (const CheckFault& fault : *list)
      for (const std::uint32_t i : fault.entries)
        if (i >= report.entryCount) Require("check", {"a finding names an entry the archive lacks"});
  for (const EntryNameWarning& warning : ArchiveNameWarnings(report.names))
    if (warning.index >= report.entryCount) Require("check", {"a name warning for no entry"});
}

// The archive pak compact writes, from the plan, with the old bytes.
std::string Compacted(const CompactPlan& plan, const std::string& bytes) {
  std::string out(pak::PakHeaderSize, '\0');
  pak::WritePakHeader(reinterpret_cast<BYTE*>(&out[0]), plan.header);
  for (const DataRun& run : plan.runs) out += bytes.substr(run.from, run.length);
  out.append(reinterpret_cast<const char*>(plan.records.data()), plan.records.size() * sizeof(pak::PakEntry));
  return out;
}

// pak compact: only an archive whose layout is certain, and afterwards every
// entry holds the bytes it held, nothing is free and the layout is sound.
void Compact(const ArchiveFile& file, const CheckReport& report, const std::string& bytes) {
  for (const CheckFault& fault : report.faults)
    if (BlocksCompaction(fault)) return;
  if (file.size() == 0 || !file.Readable().done()) return;
  const CompactPlan plan = PlanCompaction(file.records());
  for (const DataRun& run : plan.runs)
    if (run.from < pak::PakHeaderSize || !pak::RangeInside(bytes.size(), run.from, run.length))
      Require("compact", {"a run of the plan outside the old file"});
  if (plan.size > file.size()) Require("compact", {"the compacted archive is larger"});
  const std::string compacted = Compacted(plan, bytes);
  if (compacted.size() != plan.size) Require("compact", {"the plan's size is not the archive's"});
  const ArchiveFile after = ReadAndCompare(compacted, "compact");
  if (after.entries().size() != file.entries().size()) Require("compact", {"entries lost or gained"});
  for (std::size_t i = 0; i < after.entries().size(); ++i) {
    const StoredEntry& old = file.entries()[i];
    const StoredEntry& now = after.entries()[i];
    if (now.name != old.name || now.size != old.size) Require("compact", {"an entry changed its name or size"});
    if (old.size != 0 && compacted.compare(now.offset, now.size, bytes, old.offset, old.size) != 0)
      Require("compact", {"entry " + std::to_string(i) + " lost its bytes"});
  }
  const CheckReport again = CheckArchive(after);
  if (again.freeBytes != 0) Require("compact", {"free bytes left after compaction"});
  for (const CheckFault& fault : again.faults)
    if (BlocksCompaction(fault)) Require("compact", {"the compacted archive has a fault: " + fault.text});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ArchiveFile file = ReadAndCompare(bytes, "read");
  const CheckReport report = CheckArchive(file);
  Check(file, report);
  Cat(file, bytes);
  if (file.Readable().done()) PlanByMasks(file, "*");
  Compact(file, report, bytes);
  return 0;
}
