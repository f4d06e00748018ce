// UnpackWholeArchive: for now only the frame: open the archive and release it.
#include "extract/unpack_whole_archive.h"

#include "archive/open_archive.h"

BOOL UnpackWholeArchive(HostServices* host, const char* archiveName, const char*, const char*) {
  OpenedArchive archive;
  const int opened = OpenArchive(archiveName, &archive, host, ReadOnlyMode);
  if (opened == OpenFailed) return FALSE;
  if (opened == OpenDone) CloseArchive(&archive);
  return TRUE;
}
