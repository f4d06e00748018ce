// InPlaceRecord: the archive's header and directory read straight from the
// file (the plug-in has not opened it yet), the record written whole under a
// name of its own and renamed into place, the tracker handed to the host.
#include "tools/commands/in_place_record.h"

#include <ctime>
#include <utility>

#include "tools/reader/archive_file.h"
#include "tools/reader/cut_off_change.h"
#include "tools/system/failure_reasons.h"

namespace pakcli {

InPlaceRecord::InPlaceRecord(ConsoleHost& host, const std::string& archive, const std::string& shown)
    : host_(host), archive_(archive), shown_(shown) {}

bool InPlaceRecord::ReadArchive() {
  read_ = false;
  unreadable_.clear();
  records_.clear();
  // No file yet: the plug-in makes the archive, and nothing can move.
  if (!IdentityOf(archive_, &identity_)) return false;
  ArchiveFile file;
  if (const Step opened = file.Open(archive_); !opened.done()) {
    // A file that is there but does not read cannot be recorded: Before
    // stops the change.
    unreadable_ = opened.say();
    return true;
  }
  // A header the plug-in refuses: its open says so, and nothing changes.
  if (file.headerVerdict() != pak::LayoutVerdict::Sound) return false;
  header_ = file.header();
  records_ = file.TakeRecords();
  // An empty file is made an archive by the plug-in: nothing to move.
  read_ = identity_.size != 0;
  return read_;
}

bool InPlaceRecord::Before(ChangeKind kind, const ChangePlan& plan) {
  if (!unreadable_.empty()) {
    // One the plug-in cannot open for the change is refused by its open,
    // with that reason, before anything changes.
    if (!WhyFileDoesNotOpen(archive_).empty()) return true;
    host_.SayAbout(shown_, "not changed: it cannot be read for its change record: " + unreadable_);
    host_.Failed();
    return false;
  }
  if (!read_) return true;
  // A call that removes nothing and adds nothing leaves the archive as it
  // is. Every other one writes over bytes that the old header names before
  // it writes the new header: a deletion puts the new directory where the
  // removed data or the old one lay, an add puts its new directory (or, when
  // it replaces, its new data) over them. Even where no kept data move, a
  // kill among those writes leaves the old header naming bytes that are no
  // longer what it says, so every such call is recorded.
  if (!plan.unknown && plan.removed.empty() && plan.added.empty()) return true;
  record_ = ChangeRecord{};
  record_.kind = kind;
  record_.started = static_cast<std::int64_t>(std::time(nullptr));
  record_.process = ThisProcess();
  record_.boot = BootIdentity();
  record_.archive = identity_;
  record_.header = header_;
  // The records are read again before the next call.
  record_.directory = std::move(records_);
  records_.clear();
  read_ = false;
  record_.removed = plan.removed;
  record_.replacedBy = plan.replacedBy;
  record_.added = plan.added;
  if (plan.unknown) record_.progress.phase = ChangePhase::Uncertain;
  // The one flush of the call: the record is on the disk before any byte of
  // the archive moves.
  if (!file_.Create(ChangeRecordPath(archive_), EncodeChangeRecord(record_))) {
    // An archive that cannot be opened for the change is refused by the
    // plug-in's open, with that reason, before anything changes.
    if (!WhyFileDoesNotOpen(archive_).empty()) return true;
    // The archive opens for the change, and only its folder refuses the
    // record (a full disk is where a delete is made to free room): the change
    // goes on, said to be unrecorded.
    if (file_.folderRefused()) {
      host_.SayAbout(shown_, "warning: the change record cannot be written beside it (" + file_.error() +
                                 "); changing it unrecorded: a kill or a power loss during the change would "
                                 "leave damage that pak cannot name afterwards");
      return true;
    }
    host_.SayAbout(shown_, "not changed: the change record cannot be written beside it (" + file_.error() +
                               "); a change in place needs it, or give --safe");
    host_.Failed();
    return false;
  }
  tracker_ = std::make_unique<ChangeTracker>(&record_, &file_);
  host_.TrackChange(tracker_.get());
  return true;
}

void InPlaceRecord::After() {
  if (!file_.held()) return;
  host_.TrackChange(nullptr);
  tracker_.reset();
  if (file_.RemoveAndRelease()) return;
  // The call has ended with the archive whole: a record that stays says so,
  // so that no later command takes the change for cut off.
  const std::string why = file_.error();
  ChangeRecord completed = record_;
  completed.progress.phase = ChangePhase::Completed;
  std::string error;
  if (WriteIntoFile(ChangeRecordPath(archive_), ProgressBlockOffset(completed), EncodeProgress(completed.progress),
                    &error)) {
    host_.SayAbout(shown_, "the change record beside it cannot be removed (" + why +
                               "); it is marked as of a change that completed, and the next change removes it");
  } else {
    host_.SayAbout(shown_, "the change record beside it cannot be removed (" + why +
                               "); the next command will take the change for cut off");
  }
  host_.Failed();
}

}  // namespace pakcli
