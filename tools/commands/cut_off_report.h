// What every command on an archive says first about a change of it that was
// cut off (the change record beside it), and what it then does: a reading
// command goes on with a warning, a changing one refuses until the archive
// is salvaged or --force is given.
#pragma once

#include <string>

#include "tools/base/step.h"
#include "tools/host/console_host.h"
#include "tools/reader/cut_off_change.h"

namespace pakcli {

enum class ArchiveUse { Read, Change };

// The record beside `archive` (a full path in the ANSI code page; `shown` as
// the user named it), said before anything else. Done to go on, else how
// the command ends. *found receives what was found when not null.
Step FaceCutOffChange(ConsoleHost& host, const std::string& archive, const std::string& shown,
                     ArchiveUse use, bool force, CutOffChange* found = nullptr);

// What a command other than add checks of its archive before it works on it:
// that the archive is there, then FaceCutOffChange; a reading command then
// names the leftovers of killed runs beside it. `shown` as the user named it.
Step FaceArchive(ConsoleHost& host, const std::string& shown, ArchiveUse use, bool force);

// What is said of the record of a change of `shown` that completed:
// `removed` by this command, or left for the next change.
std::string CompletedRecordText(const std::string& shown, bool removed);

// One line on a cut-off change: its kind, when, by which run.
std::string CutOffSummary(const CutOffChange& change);

// The stored name of a record of the old directory.
std::string RecordName(const ChangeRecord& record, std::uint32_t index);

}  // namespace pakcli
