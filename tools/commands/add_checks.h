// What add looks at around the plug-in's calls: the sources that cannot be
// read, which are left out so that the others still go in, and the names
// that Windows cannot hold.
#pragma once

#include <string>
#include <vector>

#include "tools/host/console_host.h"
#include "tools/host/selections.h"
#include "tools/plan/update_plan.h"

namespace pakcli {

// Leaves out every file of `group` whose path, as packing builds it from the
// group's folder and the file's name, is longer than the plug-in takes.
void LeaveOutLongPaths(ConsoleHost& host, SourceGroup* group);

// Leaves out every file of `group` that does not open for reading as
// packing opens its sources, naming each; the command then fails.
void LeaveOutUnreadable(ConsoleHost& host, SourceGroup* group);

// Names `failed`, a file of `group` at which packing stopped because it did
// not open or read at its turn, as left out; the command then fails.
void LeaveOutFailed(ConsoleHost& host, const SourceGroup& group, const FailedSource& failed);

// Names a file that add --update could not read to compare with its entry:
// it is left out, and its entry stays as it was.
void LeaveOutUncompared(ConsoleHost& host, const UnreadSource& source);

// Says once for each name to be stored (`into` and the items' names, host
// form) that Windows cannot hold it, and why.
void SayWindowsNames(ConsoleHost& host, const std::string& into, const std::vector<SourceGroup>& groups);

}  // namespace pakcli
