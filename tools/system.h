// What differs between the two systems the console host runs on: how it
// reaches the entry points, the terminal, Ctrl-C and the form of disk paths.
#pragma once

#include <string>

#include "plugin/entry/exports.h"

// The six entry points: linked in natively, found in pak.dll beside pak.exe
// on Windows.
struct EntryPoints {
  decltype(&PAKDeleteFromArchive) DeleteFromArchive;
  decltype(&PAKListArchive) ListArchive;
  decltype(&PAKPackToArchive) PackToArchive;
  decltype(&PAKUnpackArchive) UnpackArchive;
  decltype(&PAKUnpackOneFile) UnpackOneFile;
  decltype(&PAKUnpackWholeArchive) UnpackWholeArchive;
};

// Holds the plug-in for the life of the object.
class Plugin {
 public:
  Plugin();
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Null, with error() telling why, when the plug-in cannot be loaded.
  const EntryPoints* entryPoints() const { return loaded_ ? &entryPoints_ : nullptr; }
  const std::string& error() const { return error_; }

 private:
  EntryPoints entryPoints_{};
  bool loaded_ = false;
  std::string error_;
  void* module_ = nullptr;
};

bool StdinIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when unknown.
int StderrColumns();

// Ctrl-C sets a stop request instead of ending the process; a second Ctrl-C
// while the first is still pending ends it at once with status 130.
void CatchInterrupts();
// True once, for each Ctrl-C: reading it takes the request.
bool TakeInterrupt();
// True while a Ctrl-C is waiting to be taken.
bool InterruptPending();

// `path` as a full path in the form the plug-in takes disk paths: '\'
// separators (our POSIX layer accepts them), no trailing separator.
std::string HostDiskPath(const std::string& path);
