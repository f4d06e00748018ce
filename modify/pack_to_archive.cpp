// PackToArchive: for now only the frame: open the archive and release it.
#include "modify/pack_to_archive.h"

#include "archive/open_archive.h"

BOOL PackToArchive(HostServices* host, const char* archiveName, const char*, int, const char*, SourceEnumerator, EnumeratorContext) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadWriteMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenDone) CloseArchive(&archive);
  return TRUE;
}
