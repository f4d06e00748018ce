// What the commands share: the exit status of a run, the archive's presence,
// and PATHs inside the archive resolved through a listing.
#pragma once

#include <string>
#include <vector>

#include "hostlib/plugin_loader.h"
#include "tools/base/step.h"
#include "tools/host/console_host.h"
#include "tools/commands/in_place_record.h"
#include "tools/commands/outcome_record.h"
#include "tools/plan/archive_items.h"
#include "tools/reader/archive_file.h"

namespace pakcli {

// How the plug-in's calls ended, from the result of the last one and what the
// host saw: a stop, or a failure that the result may not show.
Step AfterCalls(BOOL result, const OutcomeRecord& outcomes);

// Why pak's own reader could not read the archive at `path`, whose open or
// read failed for `callError`: as the file does not open now, else the
// system's words for the call that failed.
std::string WhyArchiveNotRead(const std::string& path, const std::string& callError);

// The plug-in turns a missing archive into a new empty file even when it only
// reads; a mistyped name must not leave such a file behind. Failed when the
// archive is missing.
Step ArchivePresent(const std::string& archive);

// Every entry of the archive as the plug-in lists it, in directory order;
// failed when the listing fails (the plug-in has said why).
Step ListInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                  const std::string& shownArchive, std::vector<ListedEntry>* entries);

// The PATHs inside the archive as selected items, from a listing of it.
// Failed for a PATH that names nothing, misused for one that names several
// entries or directories.
Step ResolveInArchive(const PluginApi& plugin, ConsoleHost& host, const std::string& archive,
                     const std::string& shownArchive, const std::vector<std::string>& paths,
                     std::vector<ArchiveItem>* items);

// Failed, naming `given` and PathTooLong, when its full path is longer than
// PluginPathMost.
Step PathFitsPlugin(const std::string& given);

// What a command says when its masks choose no entry.
Step NoEntryMatches(const std::string& archive, const std::string& masks);

// An item as pak shows names: '/' between components.
std::string ShownPath(const std::string& hostPath);

// `text` in double quotes, as the lines under --verbose name arguments.
std::string Quoted(const std::string& text);

// Deletes `items` from the archive `target` (host form) in as few calls as
// their names allow (one, unless a name holds "__$UPDIR" inside): add
// --delete-missing and delete. `record` keeps the change record of each call
// in place; null when the target is a --safe copy.
BOOL DeleteItems(const PluginApi& plugin, ConsoleHost& host, const std::string& target,
                 const std::string& shownArchive, const std::vector<ArchiveItem>& items,
                 InPlaceRecord* record);

}  // namespace pakcli
