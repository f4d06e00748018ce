// FindCutOffChange and EntriesAtRisk: the record is read whole, checked
// field by field, and held against the archive's identity and the boot.
#include "tools/reader/cut_off_change.h"

#include <filesystem>
#include <system_error>

#include "hostlib/path_forms.h"
#include "tools/system/record_file.h"

namespace pakcli {

namespace {

// No directory of an archive pak writes comes near this: 2 GiB / 64 records
// of 64 bytes and their removals and names.
constexpr std::size_t RecordMost = std::size_t{1} << 28;

bool FileAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(LocalPath(path), ec));
}

// Whether a record is at `path`, and held by a run. A look that does not
// open a record that is there, or finds it held, looks once more: a call
// that failed once is taken neither for no record, which would let a change
// go on over a cut-off one, nor for a run that holds it.
RecordPresence LookForRecord(const std::string& path, std::string* why) {
  const RecordPresence first = ProbeRecord(path, why);
  if (first == RecordPresence::Unused || (first == RecordPresence::None && !FileAt(path))) return first;
  return ProbeRecord(path, why);
}

}  // namespace

std::string ChangeRecordPath(const std::string& archive) {
  const std::string::size_type slash = archive.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : archive.substr(0, slash + 1);
  return folder + ChangeRecordName(archive.substr(folder.size()));
}

CutOffChange FindCutOffChange(const std::string& archive) {
  CutOffChange change;
  change.recordPath = ChangeRecordPath(archive);
  std::string why;
  switch (LookForRecord(change.recordPath, &why)) {
    case RecordPresence::None: {
      if (!FileAt(change.recordPath)) return change;
      // There, and it does not open: what it says cannot be known.
      std::string bytes;
      if (ReadWholeFile(change.recordPath, RecordMost, &bytes, &change.error) || change.error.empty())
        change.error = "it does not open";
      change.found = FoundChange::Unreadable;
      return change;
    }
    case RecordPresence::Held:
      change.found = FoundChange::UnderWay;
      return change;
    case RecordPresence::Unknown:
      // Neither a change under way nor one cut off can be told.
      change.error = "whether a run holds it cannot be asked (" + why + ")";
      change.found = FoundChange::Unreadable;
      return change;
    case RecordPresence::Unused:
      break;
  }
  std::string bytes;
  if (!ReadWholeFile(change.recordPath, RecordMost, &bytes, &change.error) ||
      !DecodeChangeRecord(bytes, &change.record, &change.error)) {
    change.found = FoundChange::Unreadable;
    return change;
  }
  if (change.record.progress.phase == ChangePhase::Completed) {
    change.found = FoundChange::Completed;
    return change;
  }
  FileIdentity now;
  if (!IdentityOf(archive, &now)) {
    // Gone, the archive is no longer the file of the record; there but not
    // looked at, which file it is cannot be told, and the record stands.
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(LocalPath(archive), ec)) || ec;
    change.found = there ? FoundChange::Unreadable : FoundChange::OtherFile;
    if (there) change.error = "which file the archive is cannot be told";
    return change;
  }
  if (!SameFile(now, change.record.archive)) {
    change.found = FoundChange::OtherFile;
    return change;
  }
  change.found = FoundChange::CutOff;
  const std::string boot = BootIdentity();
  change.restarted = !boot.empty() && boot != change.record.boot;
  change.verdicts = JudgeChange(change.record, change.restarted, now.size);
  return change;
}

std::vector<std::string> EntriesAtRisk(const std::string& archive, bool* cutOff, std::string* error) {
  const CutOffChange change = FindCutOffChange(archive);
  *cutOff = change.found == FoundChange::CutOff || change.found == FoundChange::Unreadable;
  *error = change.error;
  std::vector<std::string> names;
  if (change.found != FoundChange::CutOff) return names;
  for (const EntryVerdict& verdict : change.verdicts.entries) {
    if (verdict.state != EntryState::AtRisk) continue;
    const pak::PakEntry& entry = change.record.directory[verdict.record];
    names.emplace_back(entry.name, pak::EntryNameLength(entry));
  }
  return names;
}

}  // namespace pakcli
