// DeleteFromArchive: removes the selected entries and directories in place
// and cuts the file behind the new directory.
#include "modify/delete/delete_from_archive.h"

#include "archive/open_archive.h"
#include "archive/selected_names.h"
#include "modify/delete/select_for_removal.h"
#include "modify/removal/removal.h"
#include "hostapi/load_message.h"
#include "hostapi/progress_display.h"

namespace pak {

namespace {

// Every allocation is made, and the layout checked, before anything is shown
// or changed. MsgNone, or the message that refuses the deletion.
MessageId Prepare(Removal* removal, NameIndex* names, const OpenedArchive& archive) {
  switch (removal->Prepare(archive)) {
    case PrepareResult::LowMemory: return MsgNoMemoryForIndexes;
    case PrepareResult::BadLayout: return MsgCorruptedData;
    case PrepareResult::Ready: break;
  }
  if (!removal->CopyDirectory(archive, 1) || !names->Build(removal->RecordCount(), removal->Records()))
    return MsgNoMemoryForIndexes;
  return MsgNone;
}

}  // namespace

BOOL DeleteFromArchive(HostServices* host, const char* archiveName, const char* currentPath,
                       SelectionEnumerator enumerator, EnumeratorContext context) {
  OpenedArchive archive;
  if (OpenArchive(archiveName, &archive, host, ReadWriteMode) != OpenResult::Opened) return FALSE;

  Removal removal;
  NameIndex names;
  const MessageId refusal = Prepare(&removal, &names, archive);
  if (refusal != MsgNone) {
    ReportMessage(host, MsgDeletingCaption, refusal, StyleError);
    return FALSE;
  }

  ProgressDisplay progress(host, MsgDeletingCaption);
  host->SetProgressText(LoadMessage(MsgCreatingFileList));

  SelectedNames selection(currentPath, enumerator, context);
  for (SelectedName selected; selection.Next(&selected);)
    names.SelectForRemoval(selected.pattern, selected.length, selected.directory, &removal);
  host->SetProgressTotal(selection.Total());

  if (removal.Remove(archive, host, selection.PrefixLength(), StopRule::Interrupt) == RemoveResult::Completed) {
    removal.FinishCompleted(&archive);
  } else {
    removal.WriteBackInterrupted(&archive);
    progress.End();
    ReportMessage(host, MsgDeletingCaption, MsgUserBreak, StyleNotice);
  }
  return TRUE;
}

}  // namespace pak
