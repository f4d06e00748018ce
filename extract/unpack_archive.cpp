// UnpackArchive: for now only the frame: open the archive and release it.
#include "extract/unpack_archive.h"

#include "archive/open_archive.h"

BOOL UnpackArchive(HostServices* host, const char* archiveName, const char*, const char*, SelectionEnumerator, EnumeratorContext) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadOnlyMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenDone) CloseArchive(&archive);
  return TRUE;
}
