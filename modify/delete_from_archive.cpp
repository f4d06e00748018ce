// DeleteFromArchive: for now only the frame: open the archive and release it.
#include "modify/delete_from_archive.h"

#include "archive/open_archive.h"

BOOL DeleteFromArchive(HostServices* host, const char* archiveName, const char*, SelectionEnumerator, EnumeratorContext) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadWriteMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenDone) CloseArchive(&archive);
  return TRUE;
}
