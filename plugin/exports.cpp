// The exported entry points: each passes its arguments on to its operation.
#include "plugin/exports.h"

#include "extract/unpack_archive.h"
#include "extract/unpack_one_file.h"
#include "extract/unpack_whole_archive.h"
#include "listing/list_archive.h"
#include "modify/delete/delete_from_archive.h"
#include "modify/pack/pack_to_archive.h"

// Forwards each host call unchanged to the operation of the same name in namespace pak and returns
// that operation's BOOL as its own. Nothing is checked, copied or converted on the way and no
// state is kept between calls, so the result the host sees for a bad argument is decided in the
// operation.
BOOL WINAPI PAKDeleteFromArchive(HostServices* host, const char* archiveName,
                                 const char* currentPath, SelectionEnumerator enumerator,
                                 EnumeratorContext context) {
  return pak::DeleteFromArchive(host, archiveName, currentPath, enumerator, context);
}

BOOL WINAPI PAKListArchive(HostServices* host, const char* archiveName, HostDirectory* listing) {
  return pak::ListArchive(host, archiveName, listing);
}

// The int moveFlag goes through as it came, without being reduced to 0 or 1.
BOOL WINAPI PAKPackToArchive(HostServices* host, const char* archiveName, const char* currentPath,
                             int moveFlag, const char* sourceDirectory, SourceEnumerator enumerator,
                             EnumeratorContext context) {
  return pak::PackToArchive(host, archiveName, currentPath, moveFlag, sourceDirectory, enumerator,
                       context);
}

// targetDirectory comes before currentPath here, while packing takes currentPath first. Both are
// const char*, so a swapped pair would compile without a warning.
BOOL WINAPI PAKUnpackArchive(HostServices* host, const char* archiveName,
                             const char* targetDirectory, const char* currentPath,
                             SelectionEnumerator enumerator, EnumeratorContext context) {
  return pak::UnpackArchive(host, archiveName, targetDirectory, currentPath, enumerator, context);
}

BOOL WINAPI PAKUnpackOneFile(HostServices* host, const char* archiveName, const char* entryPath,
                             const char* targetDirectory) {
  return pak::UnpackOneFile(host, archiveName, entryPath, targetDirectory);
}

// The masks precede the target directory; the same silent swap is possible here.
BOOL WINAPI PAKUnpackWholeArchive(HostServices* host, const char* archiveName, const char* masks,
                                  const char* targetDirectory) {
  return pak::UnpackWholeArchive(host, archiveName, masks, targetDirectory);
}
