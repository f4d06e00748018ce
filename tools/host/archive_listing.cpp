// ArchiveListing: every record of a listing, in directory order.
#include "tools/host/archive_listing.h"

namespace pakcli {

void ArchiveListing::OnClearListing() {
  entries.clear();
}

BOOL ArchiveListing::OnAddFileRecord(const char* directory, HostFileRecord* record) {
  entries.push_back(ListedEntry{ListedPath(directory, record->name), record->size});
  // The name memory is the host's once the record is accepted.
  host_.FreeMemory(record->name);
  return TRUE;
}

}  // namespace pakcli
