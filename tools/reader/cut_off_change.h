// The change record beside an archive, found and read: no record, a change
// under way in another run, a change that was cut off (with what it says
// about each entry), a record that cannot be read, or one left by a file
// that is no longer the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/change_record.h"
#include "tools/reader/change_verdicts.h"

namespace pakcli {

enum class FoundChange {
  None,        // no record
  UnderWay,    // a running pak holds it: its change goes on
  CutOff,      // the run that wrote it is gone, and it stands for this archive
  Unreadable,  // the run is gone, and the record cannot be read
  OtherFile,   // the run is gone, and the archive is no longer the file it stands for
  Completed,   // the record of a change that ended whole, left because it could not be removed
};

struct CutOffChange {
  FoundChange found = FoundChange::None;
  std::string recordPath;
  std::string error;  // Unreadable: why
  ChangeRecord record;
  bool restarted = false;  // the system started anew since the record was written
  ChangeVerdicts verdicts;  // CutOff
};

// The record's path beside `archive` (a full path in the ANSI code page).
std::string ChangeRecordPath(const std::string& archive);

// Looks for the record of `archive` and judges it.
CutOffChange FindCutOffChange(const std::string& archive);

// For a reader of the archive that must never hand out wrong bytes (pak
// mount): the stored names of the entries at risk by the record of a
// cut-off change beside `archive` (a full path in the ANSI code page);
// empty when none. *cutOff says whether such a change was found at all:
// then the archive's own header may still name the entries' old places, so
// only the verdicts of FindCutOffChange say where intact bytes lie. A record
// that cannot be read (*cutOff true, *error set) puts every entry at risk.
std::vector<std::string> EntriesAtRisk(const std::string& archive, bool* cutOff, std::string* error);

}  // namespace pakcli
