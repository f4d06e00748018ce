// What an archive holds, as its listing shows it, and the PATHs a user names
// inside it resolved to the selections a file manager would make.
#pragma once

#include <string>
#include <vector>

#include "plugin/host/host_interface.h"

// One listed entry: its path in host form ('\' separators) and its size.
struct ListedEntry {
  std::string path;
  DWORD size;
};

// The host's directory view for PAKListArchive: keeps every record in
// directory order.
class ArchiveListing : public HostDirectory {
 public:
  explicit ArchiveListing(HostServices& host) : host_(host) {}

  std::vector<ListedEntry> entries;

  void WINAPI ClearListing() override;
  BOOL WINAPI AddFileRecord(const char* directory, HostFileRecord* record) override;

 private:
  HostServices& host_;
};

// A selected item inside the archive: a name in the directory `parent`, both
// in host form, as the selection of a file manager showing that directory.
struct ArchiveItem {
  std::string parent;
  std::string name;
  bool directory;
  double size;  // the file's size, or the sum of the sizes below the directory
};

// `path` without the separators at its end: a PATH inside the archive names
// a file or directory the same with or without them.
std::string WithoutTrailingSeparators(std::string path);

// Resolves each PATH against the listing, in the given order and without
// repeats. False, with the first PATH that names nothing in *missing, when
// one is not in the archive.
bool ResolveArchivePaths(const std::vector<ListedEntry>& entries,
                         const std::vector<std::string>& paths, std::vector<ArchiveItem>* items,
                         std::string* missing);

// The items grouped by parent directory, the groups in the order in which
// their first item was named.
std::vector<std::vector<ArchiveItem>> GroupByParent(const std::vector<ArchiveItem>& items);
