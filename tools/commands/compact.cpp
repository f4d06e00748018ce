// pak compact: the archive written anew without the bytes that no entry,
// directory or header uses, into a copy beside it that takes its place.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/safe_change.h"
#include "tools/plan/compaction_plan.h"
#include "tools/reader/archive_check.h"
#include "tools/reader/archive_directory.h"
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
                   const pak::PakHeader& header, const std::string& copy) {
  std::ofstream out(LocalPath(copy), std::ios::binary | std::ios::trunc);
  BYTE bytes[pak::PakHeaderSize];
  const std::uint64_t dirOffset = plan.size - plan.records.size() * pak::PakEntrySize;
  pak::WritePakHeader(bytes, pak::PakHeader{pak::PakMagic, static_cast<std::uint32_t>(dirOffset),
                                            header.dirLength});
  out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  std::vector<char> buffer(1 << 20);
  for (const Run& run : plan.runs) {
    for (std::uint64_t done = 0; done < run.length && out;) {
      if (host.StopRequested()) return Step::Stopped();
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), run.length - done));
      if (!hold.ReadAt(run.from + done, buffer.data(), chunk)) {
        return Step::Failed("cannot read the archive: " + hold.error());
      }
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
  ConsoleHost host(line.host);
  if (Step present = ArchivePresent(line.archive); !present.done()) return present;
  const std::string full = FullPath(line.archive);
  ArchiveReader read;
  ArchiveDirectory directory;
  std::string error;
  if (!FileReader(full, &read, &directory.fileSize)) {
    host.SayArchiveDoesNotOpen(line.archive, WhyFileDoesNotRead(full));
    return Step::Failed();
  }
  if (directory.fileSize != 0) {
    const CheckReport report = CheckArchive(full);
    if (const CheckFault* fault = LayoutFault(report)) {
      return Step::Failed(line.archive + ": cannot be compacted: " + fault->text + " (see pak check)");
    }
  }
  if (!ReadArchiveDirectory(read, directory.fileSize, &directory, &error)) {
    return Step::Failed(line.archive + ": cannot be compacted: " + error);
  }
  const CompactPlan plan = PlanCompaction(directory);
  // The file is closed again: the hold below takes it without sharing.
  read = nullptr;
  if (directory.fileSize == 0 || plan.size >= directory.fileSize) {
    if (!line.host.quiet) host.SayAbout(line.archive, "nothing to reclaim");
    return Step::Done();
  }

  SafeChange change(host, line.archive, ChangeWay::Compaction);
  if (Step begun = change.BeginEmpty(plan.size); !begun.done()) return begun;
  // The plan was made before the archive was held: it must still fit.
  ArchiveDirectory held;
  std::error_code ec;
  const std::uint64_t heldSize = fs::file_size(LocalPath(full), ec);
  ArchiveHold& hold = change.hold();
  const ArchiveReader readHeld = [&hold](std::uint64_t offset, void* buffer, std::size_t length) {
    return hold.ReadAt(offset, buffer, length);
  };
  if (ec || !ReadArchiveDirectory(readHeld, heldSize, &held, &error) ||
      heldSize != directory.fileSize || held.records.size() != directory.records.size() ||
      !std::equal(held.records.begin(), held.records.end(), directory.records.begin(),
                  [](const pak::PakEntry& a, const pak::PakEntry& b) {
                    return std::memcmp(&a, &b, sizeof a) == 0;
                  })) {
    host.SayAbout(line.archive, "changed while pak read it; nothing was compacted");
    return change.Finish(Step::Failed());
  }
  const Step status = change.Finish(WriteCompacted(host, hold, plan, directory.header, change.copy()));
  if (status.done() && !line.host.quiet)
    host.SayAbout(line.archive, "reclaimed " + std::to_string(directory.fileSize - plan.size) +
                                    " bytes (" + std::to_string(directory.fileSize) + " bytes before, " +
                                    std::to_string(plan.size) + " after)");
  return status;
}

}  // namespace pakcli
