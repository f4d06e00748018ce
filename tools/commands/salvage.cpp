// pak salvage: after a change that was cut off, every entry whose bytes are
// certainly intact (by the change record) written into a new archive, and
// the rest named with the reason.
#include <filesystem>

#include "hostlib/path_forms.h"
#include "tools/commands/command_support.h"
#include "tools/commands/commands.h"
#include "tools/commands/cut_off_report.h"
#include "tools/commands/outcome_record.h"
#include "tools/reader/archive_file.h"
#include "tools/system/held_file.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

namespace {

struct Kept {
  pak::PakEntry record;  // with its offset in the new archive
  std::uint32_t from;    // its offset in the old one
};

// Writes the header, the kept entries' bytes and their directory into
// `out`, the new file at `path`, and flushes it; false after saying why.
bool WriteSalvaged(ConsoleHost& host, const std::string& archive, ReadOnlyFile& read, std::vector<Kept>* kept,
                   HeldFile& out, const std::string& path) {
  std::uint64_t at = pak::PakHeaderSize;
  for (const Kept& k : *kept) at += k.record.size.get();
  if (at + kept->size() * pak::PakEntrySize > 0x7FFFFFFFu) {
    host.SayAbout(path, "the salvaged archive would reach 2 GiB, the most a PAK archive can hold");
    return false;
  }
  const auto written = [&host, &path](const Step& step) {
    if (!step.done()) host.SayAbout(path, "cannot be written (" + step.say() + ")");
    return step.done();
  };
  BYTE header[pak::PakHeaderSize];
  pak::WritePakHeader(header, pak::PakHeader{pak::PakMagic, static_cast<std::uint32_t>(at),
                                             static_cast<std::uint32_t>(kept->size() * pak::PakEntrySize)});
  if (!written(out.Append(header, sizeof header))) return false;
  std::vector<char> buffer(1 << 20);
  std::uint32_t offset = pak::PakHeaderSize;
  for (Kept& k : *kept) {
    const std::uint32_t size = k.record.size.get();
    for (std::uint32_t done = 0; done < size;) {
      const std::size_t chunk = std::min<std::size_t>(buffer.size(), size - done);
      if (!read.ReadAt(std::uint64_t{k.from} + done, buffer.data(), chunk)) {
        host.SayAbout(archive, "cannot read it at offset " + std::to_string(k.from + done) + " (" + read.error() + ")");
        return false;
      }
      if (!written(out.Append(buffer.data(), chunk))) return false;
      done += static_cast<std::uint32_t>(chunk);
    }
    k.record.offset.set(offset);
    offset += size;
  }
  std::vector<pak::PakEntry> directory;
  directory.reserve(kept->size());
  for (const Kept& k : *kept) directory.push_back(k.record);
  if (!directory.empty() && !written(out.Append(directory.data(), directory.size() * sizeof(pak::PakEntry))))
    return false;
  return written(out.Flush());
}

}  // namespace

Step RunSalvage(const CommandLine& line) {
  OutcomeRecord outcomes;
  ConsoleHost host(line.host);
  host.Record(&outcomes);
  if (Step present = ArchivePresent(line.archive); !present.done()) return present;
  const std::string full = FullPath(line.archive);
  const std::string target = line.paths.front();
  const CutOffChange change = FindCutOffChange(full);
  switch (change.found) {
    case FoundChange::None:
    case FoundChange::OtherFile:
    case FoundChange::Completed:
      return Step::Failed(line.archive + ": nothing to salvage: no change of it was cut off (pak check judges it)");
    case FoundChange::UnderWay:
      return Step::Failed(line.archive + ": another pak is changing it now; salvage it only if that run is cut off");
    case FoundChange::Unreadable:
      return Step::Failed(line.archive + ": its change record " + change.recordPath + " cannot be read (" + change.error +
                                      "): no entry can be called intact, and nothing was written");
    case FoundChange::CutOff:
      break;
  }
  std::error_code ec;
  if (fs::exists(LocalPath(target), ec) || fs::is_symlink(LocalPath(target), ec)) {
    return Step::Failed(target + ": exists; salvage writes a new archive and replaces nothing");
  }
  const auto read = std::make_shared<ReadOnlyFile>();
  if (!read->Open(full)) return Step::Failed(line.archive + ": not a file that can be read (" + read->error() + ")");
  const std::uint64_t fileSize = read->size();
  host.SayAbout(line.archive, CutOffSummary(change));

  std::vector<Kept> kept;
  std::size_t lost = 0;
  if (change.verdicts.wholeByHeader) {
    // The archive's own directory is right: every entry it lists, read
    // within the file.
    ArchiveFile file;
    if (Step readable = file.Read(FileSource(read), fileSize, read); !readable.done())
      return Step::Failed(line.archive + ": " + readable.say());
    if (Step readable = file.Readable(); !readable.done()) return readable;
    for (const pak::PakEntry& record : file.records()) {
      if (!pak::RangeInside(fileSize, record.offset.get(), record.size.get())) {
        host.SayAbout(std::string(record.name, pak::EntryNameLength(record)), "not salvaged: its place lies outside the file");
        ++lost;
        continue;
      }
      kept.push_back(Kept{record, record.offset.get()});
    }
  } else {
    for (const EntryVerdict& verdict : change.verdicts.entries) {
      const std::string name = RecordName(change.record, verdict.record);
      if (verdict.state == EntryState::AtRisk) {
        host.SayAbout(name, std::string("not salvaged: ") + verdict.why);
        ++lost;
      } else if (verdict.state == EntryState::Intact) {
        kept.push_back(Kept{change.record.directory[verdict.record], verdict.offset});
      } else if (change.record.kind == ChangeKind::Add) {
        host.SayAbout(name, "not salvaged: it was replaced, and its new file was being added: add it again");
      } else if (host.options().verbose) {
        host.SayAbout(name, "removed by the change, as it was asked");
      }
    }
  }
  const std::string partial = target + ".pak-salvage-partial";
  // What a salvage into this target that was cut off wrote: never a whole
  // archive until renamed, so it goes, and is said.
  if (fs::is_regular_file(LocalPath(partial), ec)) {
    const std::uintmax_t bytes = fs::file_size(LocalPath(partial), ec);
    if (RemoveIfUnused(partial))
      host.SayAbout(partial, "removed, left by a salvage that was cut off (" + std::to_string(bytes) + " bytes)");
  }
  // Written under a name of its own and held while this run lives, then
  // renamed to the target, which it never replaces: no partial archive ever
  // stands under the target's name.
  HeldFile out;
  if (Step made = out.Create(partial, std::string()); !made.done())
    return Step::Failed(partial + ": cannot be made (" + made.say() + "); nothing was written");
  if (!WriteSalvaged(host, line.archive, *read, &kept, out, partial)) {
    out.RemoveAndRelease();
    return Step::Failed();
  }
  if (Step renamed = out.ReplaceAndRelease(target, nullptr); !renamed.done()) {
    out.RemoveAndRelease();
    if (fs::exists(fs::symlink_status(LocalPath(target), ec)))
      return Step::Failed(target + ": came up meanwhile; nothing was written");
    return Step::Failed(target + ": cannot be made (" + renamed.say() + "); nothing was written");
  }
  // The record says so, and changing commands go on from now on.
  ChangeRecord marked = change.record;
  marked.progress.salvaged = true;
  std::string error;
  if (!WriteIntoFile(change.recordPath, ProgressBlockOffset(marked), EncodeProgress(marked.progress), &error))
    host.SayAbout(change.recordPath, "cannot note the salvage in the change record (" + error + ")");
  host.Say("salvaged " + std::to_string(kept.size()) + (kept.size() == 1 ? " entry" : " entries") + " into " +
           target + (lost == 0 ? std::string()
                               : "; " + std::to_string(lost) + (lost == 1 ? " entry" : " entries") +
                                     " at risk left out, named above"));
  return lost == 0 ? Step::Done() : Step::Failed();
}

}  // namespace pakcli
