// The directory work a host does for the plug-in on the local file system:
// making, removing and moving a tree, and the free space. Paths in host form
// ('\' between components) or local form.
#pragma once

#include <string>

// Makes `path` and its missing parents; true when the directory exists afterwards.
bool MakeDirectoryTree(const std::string& path);

// Removes `path` with everything below it; a missing path is no error.
void RemoveTree(const std::string& path);

// Moves every file and directory below `source` into `target` (which may
// exist), merging directories and never overwriting a file that is already
// there: such files stay in `source`. True when everything was moved.
bool MoveTreeMerging(const std::string& source, const std::string& target);

// Free bytes on the file system that holds `path`, or -1 when unknown.
double FreeSpaceAt(const std::string& path);
