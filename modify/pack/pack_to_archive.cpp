// PackToArchive: the first phase (the move question, opening the archive,
// the add list) and the hand-over to the second, which writes the files.
#include "modify/pack/pack_to_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "modify/pack/add_list.h"
#include "modify/pack/write_into_archive.h"
#include "hostapi/load_message.h"
#include "hostapi/progress_display.h"

namespace pak {

namespace {

// How the first phase ends.
enum class Collected { Ready, Refused, LowMemory, BadLayout };

// The prefix, the prepared removal and the add list.
Collected CollectWork(PackWork* work, HostServices* host, const char* currentPath,
                      const char* sourceDirectory, SourceEnumerator enumerator,
                      EnumeratorContext context) {
  // As in every other operation, a null current path is the top level.
  const char* path = currentPath != nullptr ? currentPath : "";
  const int prefixLength = HostToArchivePath(path, std::strlen(path), HostPathVariant::CurrentPath,
                                             work->prefix, sizeof work->prefix);
  work->prefixTooLong = prefixLength < 0;
  work->prefixLength = work->prefixTooLong ? 0 : static_cast<std::size_t>(prefixLength);

  switch (work->removal.Prepare(work->archive)) {
    case PrepareResult::LowMemory: return Collected::LowMemory;
    case PrepareResult::BadLayout: return Collected::BadLayout;
    case PrepareResult::Ready: break;
  }
  switch (CollectAddList(work, host, sourceDirectory, enumerator, context)) {
    case CollectResult::LowMemory: return Collected::LowMemory;
    case CollectResult::Refused: return Collected::Refused;
    case CollectResult::Done: break;
  }
  return Collected::Ready;
}

}  // namespace

BOOL PackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                   int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                   EnumeratorContext context) {
  // Moving is answered with copying; source files are never deleted.
  if (moveFlag != 0 &&
      ReportMessage(host, MsgAddingCaption, MsgMoveNotSupported, StyleQuestion) == AnswerNo)
    return FALSE;

  PackWork work;
  if (OpenArchive(archiveName, &work.archive, host, ReadWriteMode) != OpenResult::Opened) return FALSE;

  ProgressDisplay progress(host, MsgAddingCaption);
  host->SetProgressText(LoadMessage(MsgCreatingFileList));

  // Every exit of this phase leaves the archive unchanged.
  switch (CollectWork(&work, host, currentPath, sourceDirectory, enumerator, context)) {
    case Collected::LowMemory:
      ReportMessage(host, MsgAddingCaption, MsgLowMemory, StyleError);
      return FALSE;
    case Collected::BadLayout:
      ReportMessage(host, MsgAddingCaption, MsgCorruptedData, StyleError);
      return FALSE;
    case Collected::Refused:
      return FALSE;
    case Collected::Ready:
      break;
  }

  if (work.addList.count == 0) {
    // Nothing to add: the display is shown complete; the archive is unchanged.
    host->SetProgressTotal(1.0);
    host->StepProgress(1);
    return TRUE;
  }
  return WriteIntoArchive(&work, host, &progress, archiveName, sourceDirectory);
}

}  // namespace pak
