// PackToArchive: the runner of packing. The first phase (the move question,
// opening the archive, the add list) and the steps of the second, which
// writes the files; one way out for every ending.
#include "modify/pack/pack_to_archive.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/open_archive.h"
#include "archive/shown_name.h"
#include "hostapi/load_message.h"
#include "hostapi/outcome.h"
#include "hostapi/progress_display.h"
#include "modify/pack/add_behind_the_end.h"
#include "modify/pack/add_list.h"
#include "modify/pack/write_into_archive.h"

namespace pak {

namespace {

// Moving is answered with copying; source files are never deleted. A no
// stops before anything is opened.
Outcome AskAboutMove(HostServices* host, int moveFlag) {
  if (moveFlag != 0 &&
      ReportMessage(host, MsgAddingCaption, MsgMoveNotSupported, StyleQuestion) == AnswerNo)
    return Outcome::Stop(FALSE);
  return Outcome::GoOn();
}

// The prefix, the prepared removal and the add list. Every stop of this
// phase leaves the archive unchanged and shows its message before the
// progress display ends.
Outcome CollectWork(PackWork* work, HostServices* host, const char* currentPath,
                    const char* sourceDirectory, SourceEnumerator enumerator,
                    EnumeratorContext context) {
  // As in every other operation, a null current path is the top level.
  const char* path = currentPath != nullptr ? currentPath : "";
  const ArchiveFormPath prefix = HostToArchivePath(path, std::strlen(path),
                                                   HostPathVariant::CurrentPath, work->prefix,
                                                   sizeof work->prefix);
  work->prefixTooLong = !prefix.fits;
  // The removal shows each replaced name behind the prefix as the listing
  // shows it.
  char prefixKey[MAX_PATH];
  work->prefixLength = prefix.fits ? ShownNameKey(work->prefix, prefix.length, prefixKey) : 0;

  const Outcome prepared = work->removal.Prepare(work->archive, MsgAddingCaption, MsgLowMemory);
  if (!prepared.GoesOn()) return prepared.BeforeDisplayEnds();
  return CollectAddList(work, host, sourceDirectory, enumerator, context);
}

// Nothing to add: the display is shown complete, the archive is unchanged,
// and the call ends with TRUE.
Outcome StopWhenNothingToAdd(const PackWork& work, HostServices* host) {
  if (work.addList.count != 0) return Outcome::GoOn();
  host->SetProgressTotal(1.0);
  host->StepProgress(1);
  return Outcome::Stop(TRUE);
}

}  // namespace

BOOL PackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                   int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                   EnumeratorContext context) {
  PackWork work;
  ProgressDisplay progress(host);
  Outcome outcome = AskAboutMove(host, moveFlag);
  if (outcome.GoesOn()) outcome = OpenArchive(archiveName, &work.archive, ReadWriteMode);
  if (outcome.GoesOn()) {
    progress.Begin(MsgAddingCaption);
    host->SetProgressText(LoadMessage(MsgCreatingFileList));
    outcome = CollectWork(&work, host, currentPath, sourceDirectory, enumerator, context);
  }
  if (outcome.GoesOn()) outcome = StopWhenNothingToAdd(work, host);

  // The second phase.
  if (outcome.GoesOn()) outcome = CheckRoom(&work, host, archiveName);
  if (outcome.GoesOn()) outcome = PrepareToWrite(&work);
  if (work.addsBeforeRemoving) {
    if (outcome.GoesOn()) outcome = AddBehindTheEnd(&work, host, sourceDirectory);
    if (outcome.GoesOn()) outcome = RemoveReplacedAndSettle(&work, host);
  } else {
    if (outcome.GoesOn()) outcome = RemoveReplaced(&work, host);
    if (outcome.GoesOn()) outcome = AddFiles(&work, host, sourceDirectory);
  }
  return Conclude(host, outcome, &progress);
}

}  // namespace pak
