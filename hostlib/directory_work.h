// The directory work a host does for the plug-in on the local file system:
// making, removing and moving a tree, and the free space. Paths in host form
// ('\' between components) or local form.
#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

// Makes `path` and its missing parents; true when the directory exists
// afterwards, else false with the failed call's error in *why.
bool MakeDirectoryTree(const std::string& path, std::error_code* why = nullptr);

// Removes `path` with everything below it; a missing path is no error. The
// first failure's error, when something stays.
std::error_code RemoveTree(const std::string& path);

// What a merging move does with a file whose name is already taken in the target.
enum class ExistingFile { Keep, Replace };

// A file that a merging move leaves where it is, because the other kind
// takes its place or the place of one of its folders in the target.
struct BlockedItem {
  std::string relative;  // the file
  bool folderInTheWay;   // a folder has the file's name; else a file has a folder's
  std::string inTheWay;  // what is in the way
};

// What a merging move did. Paths are relative to the source, in host form.
struct MoveReport {
  std::vector<std::string> kept;      // already in the target, left as they were
  std::vector<std::string> replaced;  // already in the target, replaced
  std::vector<std::string> failed;    // could not be moved
  std::vector<std::string> failedWhy; // for each of them, the system's reason
  std::vector<BlockedItem> blocked;   // every file that the other kind keeps out
};

// Moves every file and directory below `source` into `target` (which may
// exist), merging directories, in name order. For a file whose name is taken
// by a file in the target, `decide` (given the relative path) says whether it
// replaces that file; a file never replaces a directory, nor a directory a
// file. What is not moved stays below `source`. True when nothing failed.
bool MoveTreeInto(const std::string& source, const std::string& target,
                  const std::function<ExistingFile(const std::string&)>& decide,
                  MoveReport* report);

// MoveTreeInto that never replaces a file: true when everything was moved.
bool MoveTreeMerging(const std::string& source, const std::string& target);

// Free bytes on the file system that holds `path`, or -1 when unknown.
double FreeSpaceAt(const std::string& path);
