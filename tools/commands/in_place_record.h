// The change record around each plug-in call that changes an archive in
// place: written and flushed before every call that removes or adds,
// kept current by the host's tracker during it, removed after it, when the
// plug-in has left the archive whole (done, stopped or refused).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/pak_format.h"
#include "tools/host/change_tracker.h"
#include "tools/host/console_host.h"
#include "tools/plan/change_plan.h"

namespace pakcli {

class InPlaceRecord {
 public:
  // `archive`: the archive's full path (ANSI code page); `shown` as the user
  // named it.
  InPlaceRecord(ConsoleHost& host, const std::string& archive, const std::string& shown);
  ~InPlaceRecord() { After(); }
  InPlaceRecord(const InPlaceRecord&) = delete;
  InPlaceRecord& operator=(const InPlaceRecord&) = delete;

  // The archive's records as they stand before the next call; false when
  // they cannot be read (then the plug-in's open says why, and nothing is
  // recorded since nothing can move).
  bool ReadArchive();
  const std::vector<pak::PakEntry>& records() const { return records_; }

  // Before a call that removes `plan` and adds its files: writes the record
  // unless the call changes nothing. False after saying why, when the change
  // must not begin.
  bool Before(ChangeKind kind, const ChangePlan& plan);
  // After the call: the record goes.
  void After();

 private:
  ConsoleHost& host_;
  std::string archive_;
  std::string shown_;
  bool read_ = false;
  FileIdentity identity_;
  pak::PakHeader header_{};
  std::vector<pak::PakEntry> records_;
  ChangeRecord record_;
  RecordFile file_;
  std::unique_ptr<ChangeTracker> tracker_;
};

}  // namespace pakcli
