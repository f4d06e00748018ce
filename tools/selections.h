// The selections handed to the plug-in: names inside the archive through a
// SelectionEnumerator, files on disk through a SourceEnumerator.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostapi/host_interface.h"
#include "hostlib/pausing_callbacks.h"
#include "tools/archive_contents.h"

// Yields the names of archive items, relative to one current path; Next and Context()
// hand it to the plug-in.
class ArchiveSelection : public PausingSelectionEnumerator {
 public:
  explicit ArchiveSelection(const std::vector<ArchiveItem>& items) : items_(items) {}

 protected:
  const char* OnNext(int zero, int* directoryFlag, double* size) override;

 private:
  const std::vector<ArchiveItem>& items_;
  std::size_t next_ = 0;
};

// One item on disk, named relative to its group's directory ('\' separators).
struct SourceItem {
  std::string name;
  bool directory;
  double size;
  std::string shown;  // the path as the user named it, for messages
};

// The items to add from one directory on disk (in host form).
struct SourceGroup {
  std::string directory;
  std::vector<SourceItem> items;
};

// Yields the items of one group, directories flagged; Next and Context() hand it to the
// plug-in.
class SourceGroupSelection : public PausingSourceEnumerator {
 public:
  explicit SourceGroupSelection(const SourceGroup& group);

  // The item handed over last; null before the first.
  const SourceItem* Last() const;
  // The file handed over under `name`; null when there is none.
  const SourceItem* Find(const std::string& name) const;
  // The first file that cannot be opened for reading, as packing opens its
  // sources; null when every one opens.
  const SourceItem* FirstNotOpening() const;

 protected:
  const char* OnNext(int one, DWORD* unused, int* directoryFlag, double* size) override;

 private:
  const SourceGroup& group_;
  // Built at the first Find: a quiet add that goes well never needs it.
  mutable std::unordered_map<std::string, std::size_t> byName_;
  mutable bool indexed_ = false;
  std::size_t next_ = 0;
};

class ConsoleHost;

enum class CollectSourcesResult { Collected, Failed, Interrupted };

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
// are neither files nor directories, and the archive itself, are left out
// with a notice. Failed, with *error set (in the terminal's form, see
// TerminalText), when a PATH does not exist or
// cannot be read, or a name cannot be written in the ANSI code page;
// Interrupted when a Ctrl-C stopped the walk.
CollectSourcesResult CollectSources(const SourceRequest& request, ConsoleHost& host,
                             std::vector<SourceGroup>* groups, std::string* error);
