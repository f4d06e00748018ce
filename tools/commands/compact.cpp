// pak compact: the archive written anew without the bytes that no entry,
// directory or header uses, into a copy beside it that takes its place.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/outcome_record.h"
#include "tools/commands/safe_change.h"
#include "tools/plan/compaction_plan.h"
#include "tools/reader/archive_check.h"
#include "tools/reader/archive_file.h"
#include "tools/system/system.h"
#include "tools/system/failure_reasons.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

const CheckFault* LayoutFault(const CheckReport& report) {
  for (const CheckFault& fault : report.faults)
    if (BlocksCompaction(fault)) return &fault;
  return nullptr;
}

// Writes the planned archive into `copy`, reading the old one through the
// hold.
Step WriteCompacted(ConsoleHost& host, ArchiveHold& hold, const CompactPlan& plan,
                    const std::string& copy) {
  std::ofstream out(LocalPath(copy), std::ios::binary | std::ios::trunc);
  BYTE bytes[pak::PakHeaderSize];
  pak::WritePakHeader(bytes, plan.header);
  out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  std::vector<char> buffer(1 << 20);
  for (const DataRun& run : plan.runs) {
    for (std::uint64_t done = 0; done < run.length && out;) {
      if (host.StopRequested()) return Step::Stopped();
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), run.length - done));
      if (Step read = hold.ReadAt(run.from + done, buffer.data(), chunk); !read.done())
        return Step::Failed("cannot read the archive: " + read.say());
      out.write(buffer.data(), static_cast<std::streamsize>(chunk));
      done += chunk;
    }
  }
  out.write(reinterpret_cast<const char*>(plan.records.data()),
            static_cast<std::streamsize>(plan.records.size() * sizeof(pak::PakEntry)));
  out.close();
  if (!out) {
    return Step::Failed("cannot write the compacted copy " + copy);
  }
  return Step::Done();
}

}  // namespace

Step RunCompact(const CommandLine& line) {
  CatchInterrupts();
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step faced = FaceArchive(host, line.archive, ArchiveUse::Change, line.force); !faced.done()) return faced;
  const std::string full = FullPath(line.archive);
  // Read once and let go: the hold below takes the file without sharing.
  ArchiveFile file;
  if (!file.Open(full).done()) {
    host.SayArchiveDoesNotOpen(line.archive, WhyArchiveNotRead(full, file.readError()));
    return Step::Failed();
  }
  if (file.size() != 0) {
    const CheckReport report = CheckArchive(file);
    if (const CheckFault* fault = LayoutFault(report))
      return Step::Failed(line.archive + ": cannot be compacted: " + fault->text + " (see pak check)");
  }
  if (Step readable = file.Readable(); !readable.done())
    return Step::Failed(line.archive + ": cannot be compacted: " + readable.say());
  const CompactPlan plan = PlanCompaction(file.records());
  if (file.size() == 0 || plan.size >= file.size()) {
    if (!line.host.quiet) host.SayAbout(line.archive, "nothing to reclaim");
    return Step::Done();
  }

  SafeChange change(host, line.archive, ChangeWay::Compaction);
  if (Step begun = change.BeginEmpty(plan.size); !begun.done()) return begun;
  // The plan was made before the archive was held: it must still fit.
  std::error_code ec;
  const std::uint64_t heldSize = fs::file_size(LocalPath(full), ec);
  ArchiveHold& hold = change.hold();
  ArchiveFile held;
  // The reader asks only whether the bytes are there and says itself what a
  // short archive lacks; a read that fails keeps its reason here, for it is
  // no change of the archive.
  std::string unreadable = ec ? ec.message() : std::string();
  const ByteSource readHeld = [&hold, &unreadable](std::uint64_t offset, void* buffer, std::size_t length) {
    const Step read = hold.ReadAt(offset, buffer, length);
    if (!read.done() && unreadable.empty()) unreadable = read.say();
    return read.done();
  };
  const std::vector<pak::PakEntry>& records = file.records();
  const bool heldRead = !ec && heldSize == file.size() && held.Read(readHeld, heldSize).done();
  if (!unreadable.empty()) {
    host.SayAbout(line.archive, "cannot be read again once held (" + unreadable + "); nothing was compacted");
    return change.Finish(Step::Failed());
  }
  if (heldSize != file.size() || !heldRead || !held.Readable().done() ||
      held.records().size() != records.size() ||
      !std::equal(held.records().begin(), held.records().end(), records.begin(),
                  [](const pak::PakEntry& a, const pak::PakEntry& b) {
                    return std::memcmp(&a, &b, sizeof a) == 0;
                  })) {
    host.SayAbout(line.archive, "changed while pak read it; nothing was compacted");
    return change.Finish(Step::Failed());
  }
  const Step status = change.Finish(WriteCompacted(host, hold, plan, change.copy()));
  if (status.done() && !line.host.quiet)
    host.SayAbout(line.archive, "reclaimed " + std::to_string(file.size() - plan.size) +
                                    " bytes (" + std::to_string(file.size()) + " bytes before, " +
                                    std::to_string(plan.size) + " after)");
  return status;
}

}  // namespace pakcli
