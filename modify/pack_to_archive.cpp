// PackToArchive: the first phase (the move question, opening the archive,
// the add list) and the hand-over to the second, which writes the files.
#include "modify/pack_to_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "modify/pack_add_list.h"
#include "modify/pack_write.h"
#include "plugin/host/load_message.h"

namespace {

// A stop of the first phase after the progress display opened: the archive
// is unchanged.
BOOL StopUnchanged(PackWork* work, HostServices* host, unsigned messageId) {
  if (messageId != 0) ReportMessage(host, MsgAddingCaption, messageId, StyleError);
  host->EndProgress();
  CloseArchive(&work->archive);
  DestroyPackLists(work);
  return FALSE;
}

}  // namespace

BOOL PackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                   int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                   EnumeratorContext context) {
  // Moving is answered with copying; source files are never deleted.
  if (moveFlag != 0 &&
      ReportMessage(host, MsgAddingCaption, MsgMoveNotSupported, StyleQuestion) == AnswerNo)
    return FALSE;

  PackWork work = {};
  if (OpenArchive(archiveName, &work.archive, host, ReadWriteMode) != OpenDone) {
    DestroyPackLists(&work);
    return FALSE;
  }

  host->BeginProgress(LoadMessage(MsgAddingCaption));
  host->SetProgressText(LoadMessage(MsgCreatingFileList));

  const int prefixLength = HostToArchivePath(currentPath, std::strlen(currentPath),
                                             HostPathVariant::CurrentPath, work.prefix,
                                             sizeof work.prefix);
  work.prefixTooLong = prefixLength < 0;
  work.prefixLength = work.prefixTooLong ? 0 : static_cast<std::size_t>(prefixLength);

  const PakEntry* records = ArchiveEntry(work.archive, 0);
  const std::uint32_t recordCount = EntryCount(work.archive.header);
  if (!BuildDataOrder(&work.order, records, recordCount))
    return StopUnchanged(&work, host, MsgLowMemory);
  // Moving data over records that overlap would damage them.
  if (!LayoutAllowsRemoval(work.order, records, work.archive.header, work.archive.size))
    return StopUnchanged(&work, host, MsgCorruptedData);

  switch (CollectAddList(&work, host, sourceDirectory, enumerator, context)) {
    case CollectLowMemory:
      return StopUnchanged(&work, host, MsgLowMemory);
    case CollectRefused:
      return StopUnchanged(&work, host, 0);
    default:
      break;
  }

  if (work.addList.count == 0) {
    host->SetProgressTotal(1.0);
    host->StepProgress(1);
    host->EndProgress();
    CloseArchive(&work.archive);
    DestroyPackLists(&work);
    return TRUE;
  }
  return WriteIntoArchive(&work, host, archiveName, sourceDirectory);
}
