// The selections handed to the plug-in: names inside the archive through a
// SelectionEnumerator, files on disk through a SourceEnumerator.
#pragma once

#include <string>
#include <vector>

#include "plugin/host/host_interface.h"
#include "tools/archive_contents.h"

// Yields the names of one group of archive items (one parent directory).
class ArchiveSelection {
 public:
  explicit ArchiveSelection(const std::vector<ArchiveItem>& items) : items_(items) {}

  static const char* WINAPI Next(int zero, int* directoryFlag, double* size,
                                 EnumeratorContext context);
  EnumeratorContext context() { return reinterpret_cast<EnumeratorContext>(this); }

 private:
  const std::vector<ArchiveItem>& items_;
  std::size_t next_ = 0;
};

// One item on disk, named relative to its group's directory ('\' separators).
struct SourceItem {
  std::string name;
  bool directory;
  double size;
};

// The items to add from one directory on disk (in host form).
struct SourceGroup {
  std::string directory;
  std::vector<SourceItem> items;
};

// Yields the items of one group, directories flagged.
class SourceGroupSelection {
 public:
  explicit SourceGroupSelection(const SourceGroup& group) : group_(group) {}

  static const char* WINAPI Next(int one, DWORD* unused, int* directoryFlag, double* size,
                                 EnumeratorContext context);
  EnumeratorContext context() { return reinterpret_cast<EnumeratorContext>(this); }

 private:
  const SourceGroup& group_;
  std::size_t next_ = 0;
};

class ConsoleHost;

enum class CollectSourcesResult { Collected, Failed, Interrupted };

// Collects the files and whole directories named by `paths`, grouped by the
// directory that holds each PATH, every directory's contents in name order.
// Items that are neither files nor directories, and the archive itself, are
// left out with a notice. Failed, with *error set, when a PATH does not exist
// or cannot be read; Interrupted when a Ctrl-C stopped the walk.
CollectSourcesResult CollectSources(const std::vector<std::string>& paths,
                                    const std::string& archivePath, ConsoleHost& host,
                                    std::vector<SourceGroup>* groups, std::string* error);
