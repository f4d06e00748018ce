// The walk of pak add: the files and whole directories that its PATHs name.
#pragma once

#include <string>
#include <vector>

#include "tools/base/step.h"
#include "tools/plan/source_items.h"

namespace pakcli {

class ConsoleHost;

// What `pak add` is to take from disk.
struct SourceRequest {
  std::vector<std::string> paths;  // as given
  bool hasBase = false;            // -C DIR: the PATHs lie inside DIR and keep their paths
  std::string base;
  std::string archivePath;         // the archive, in host form; left out of the walk
};

// Collects the files and whole directories named by the PATHs, every
// directory's contents in name order. Without a base, a PATH is stored under
// its own name and grouped by the directory that holds it, and a PATH whose
// last component is "." stands for what is inside that directory. With a
// base, every PATH keeps its path below the base, in one group. Items that
// are neither files nor directories, names that the ANSI code page cannot
// hold or that hold a '\' (natively), and the archive itself, are left out
// with a notice. Failed, after saying why, when a PATH does not exist or
// cannot be read; stopped when a Ctrl-C stopped the walk.
Step CollectSources(const SourceRequest& request, ConsoleHost& host, std::vector<SourceGroup>* groups);

}  // namespace pakcli
