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

  // The archive's records as they stand before the next call. False when
  // there is no file yet, or one whose header the plug-in refuses (its open
  // says why): nothing is recorded since nothing can move. A file that is
  // there but does not read is true here, and Before refuses the change.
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
  // Why a file that is there could not be read for the record; the change
  // must not begin then.
  std::string unreadable_;
  FileIdentity identity_;
  pak::PakHeader header_{};
  std::vector<pak::PakEntry> records_;
  ChangeRecord record_;
  RecordFile file_;
  std::unique_ptr<ChangeTracker> tracker_;
};

}  // namespace pakcli
