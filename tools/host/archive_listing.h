// The host's directory view that keeps a listing: what pak takes from
// PAKListArchive when it resolves PATHs or plans an update.
#pragma once

#include <vector>

#include "hostapi/host_interface.h"
#include "hostlib/pausing_callbacks.h"
#include "tools/plan/archive_items.h"

namespace pakcli {

// The host's directory view for PAKListArchive: keeps every record in
// directory order.
class ArchiveListing : public PausingHostDirectory {
 public:
  explicit ArchiveListing(HostServices& host) : host_(host) {}

  std::vector<ListedEntry> entries;

  // The slots of HostDirectory, through the pausing slots.
 protected:
  void OnClearListing() override;
  BOOL OnAddFileRecord(const char* directory, HostFileRecord* record) override;

 private:
  HostServices& host_;
};

}  // namespace pakcli
