// DeleteFromArchive: removes the selected entries and directories in place
// and cuts the file behind the new directory.
#include "modify/delete/delete_from_archive.h"

#include "archive/open_archive.h"
#include "archive/selected_names.h"
#include "hostapi/load_message.h"
#include "hostapi/outcome.h"
#include "hostapi/progress_display.h"
#include "modify/delete/select_for_removal.h"
#include "modify/removal/removal.h"

namespace pak {

namespace {

// Every allocation is made, and the layout checked, before anything is shown
// or changed.
Outcome PrepareDeletion(Removal* removal, RecordsByShownName* names, OpenPositions* open,
                        const OpenedArchive& archive) {
  const Outcome prepared = removal->Prepare(archive, MsgDeletingCaption, MsgNoMemoryForIndexes);
  if (!prepared.GoesOn()) return prepared;
  if (!removal->CopyDirectory(archive, 1) ||
      !names->Build(removal->RecordCount(), removal->Records(), AmongEqualNames::DataOrder) ||
      !open->Allocate(names->Count()))
    return Outcome::Failure(MsgDeletingCaption, MsgNoMemoryForIndexes);
  return Outcome::GoOn();
}

// Removes the queued records. A completed removal writes the new directory
// and cuts the file; a stop that the user confirmed writes the directory back
// and ends the call with TRUE and MsgUserBreak.
Outcome RemoveQueued(Removal* removal, OpenedArchive* archive, HostServices* host,
                     std::size_t prefixLength) {
  if (!removal->Remove(*archive, host, prefixLength, StopRule::Interrupt)) {
    removal->FinishCompleted(archive);
    return Outcome::GoOn();
  }
  removal->WriteBackInterrupted(archive);
  return Outcome::Stop(TRUE, MsgDeletingCaption, MsgUserBreak, StyleNotice);
}

}  // namespace

BOOL DeleteFromArchive(HostServices* host, const char* archiveName, const char* currentPath,
                       SelectionEnumerator enumerator, EnumeratorContext context) {
  OpenedArchive archive;
  Removal removal;
  RecordsByShownName names;
  OpenPositions open;  // the positions of names not queued yet
  ProgressDisplay progress(host);
  Outcome outcome = OpenArchive(archiveName, &archive, ReadWriteMode);
  if (outcome.GoesOn()) outcome = PrepareDeletion(&removal, &names, &open, archive);
  if (outcome.GoesOn()) {
    progress.Begin(MsgDeletingCaption);
    host->SetProgressText(LoadMessage(MsgCreatingFileList));

    SelectedNames selection(currentPath, enumerator, context);
    for (SelectedName selected; selection.Next(&selected);)
      SelectForRemoval(names, &open, selected.pattern, selected.length, selected.directory,
                       &removal);
    host->SetProgressTotal(selection.Total());

    outcome = RemoveQueued(&removal, &archive, host, selection.PrefixLength());
  }
  return Conclude(host, outcome, &progress);
}

}  // namespace pak
