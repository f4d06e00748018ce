// DeleteFromArchive: removes the selected entries and directories in place
// and cuts the file behind the new directory.
#include "modify/delete_from_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "modify/removal.h"
#include "modify/select_for_removal.h"
#include "plugin/host/load_message.h"

namespace {

// What one deletion owns besides the archive; released together on every path.
struct DeletionLists {
  WorkingDirectory working = {};
  DataOrderList order = {};
  RemovalList removal = {};
  NameIndex names = {};

  ~DeletionLists() {
    DestroyNameIndex(&names);
    DestroyRemovalList(&removal);
    DestroyDataOrder(&order);
    FreeWorkingDirectory(&working);
  }
};

// Every allocation is made before anything is shown or changed.
bool Prepare(DeletionLists* lists, const OpenedArchive& archive) {
  return CreateWorkingDirectory(&lists->working, archive, 1) &&
         BuildDataOrder(&lists->order, lists->working.entries, lists->working.recordCount) &&
         CreateRemovalList(&lists->removal, lists->working.recordCount) &&
         BuildNameIndex(&lists->names, lists->order, lists->working.entries);
}

}  // namespace

BOOL DeleteFromArchive(HostServices* host, const char* archiveName, const char* currentPath,
                       SelectionEnumerator enumerator, EnumeratorContext context) {
  OpenedArchive archive;
  if (OpenArchive(archiveName, &archive, host, ReadWriteMode) != OpenDone) return FALSE;

  DeletionLists lists;
  if (!Prepare(&lists, archive)) {
    ReportMessage(host, MsgDeletingCaption, MsgNoMemoryForIndexes, StyleError);
    CloseArchive(&archive);
    return FALSE;
  }
  if (!LayoutAllowsRemoval(lists.order, lists.working.entries, archive.header, archive.size)) {
    ReportMessage(host, MsgDeletingCaption, MsgCorruptedData, StyleError);
    CloseArchive(&archive);
    return FALSE;
  }

  host->BeginProgress(LoadMessage(MsgDeletingCaption));
  host->SetProgressText(LoadMessage(MsgCreatingFileList));

  // The current directory prefix, and behind it each selected name. A path
  // that does not fit the buffer cannot name an entry: nothing is selected.
  char pattern[MAX_PATH];
  const char* path = currentPath ? currentPath : "";
  const int prefixLength =
      HostToArchivePath(path, std::strlen(path), HostPathVariant::CurrentPath, pattern, sizeof pattern);

  double total = 0.0;
  for (;;) {
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator(0, &directoryFlag, &size, context);
    if (name == nullptr) break;
    total += size;
    if (prefixLength < 0) continue;
    const int nameLength =
        HostToArchivePath(name, std::strlen(name), HostPathVariant::SelectedName,
                          pattern + prefixLength, sizeof pattern - prefixLength);
    if (nameLength < 0) continue;
    SelectForRemoval(pattern, static_cast<std::size_t>(prefixLength + nameLength), directoryFlag != 0,
                     lists.names, lists.working.entries, &lists.removal);
  }
  host->SetProgressTotal(total);

  AddOldDirectoryRecord(&lists.working, &lists.order, &lists.removal);
  std::uint32_t dataEnd = 0;
  const std::uint32_t skip = prefixLength > 0 ? static_cast<std::uint32_t>(prefixLength) : 0;
  if (RemoveEntries(lists.removal, lists.order, &lists.working, archive.view, host, &dataEnd,
                    lists.working.recordCount, skip) == RemoveCompleted) {
    FinishCompletedRemoval(&lists.working, &archive, dataEnd);
    host->EndProgress();
    CloseHandle(archive.fileHandle);
  } else {
    WriteBackAfterInterruption(&lists.working, &archive, host, dataEnd, MsgDeletingCaption);
  }
  return TRUE;
}
