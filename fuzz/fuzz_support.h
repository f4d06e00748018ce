// What the fuzz targets share: a place on disk for each input, names in host
// form, the oracle's own reading of selected names, and the stop at the first
// violated invariant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/archive_builder.h"

// A directory tree made once per process: root / a chain of guard
// directories deeper than any entry name can climb / work, and in work the
// archive, the target and the source directory. An extraction that escapes
// its target lands inside the chain, where CheckOutside sees it.
class FuzzWorkspace {
 public:
  FuzzWorkspace();
  ~FuzzWorkspace();
  FuzzWorkspace(const FuzzWorkspace&) = delete;
  FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

  // Writes the archive and leaves target and source empty.
  void Reset(const std::string& archiveBytes);
  // Empties the target directory.
  void ClearTarget();
  // Stops the process unless everything below the root is the archive, or
  // lies in the target or the source directory.
  void CheckOutside(const char* call) const;
  // The archive's bytes now ("" when it is missing).
  std::string ArchiveBytes() const;

  // Paths on the local file system.
  std::string root;
  std::string archive;
  std::string target;
  std::string source;
  // The same paths as the host passes them, with '\' between components.
  std::string hostArchive;
  std::string hostTarget;
  std::string hostSource;

 private:
  std::string work_;  // relative to root
};

// Stops the process with the call's name and the violations, if any.
void Require(const char* call, const std::vector<std::string>& violations);

// An entry name in the form the host shows it: '\' between components and
// "__$UPDIR" for a ".." component.
std::string HostForm(const std::string& archiveName);

// The components of an entry name, split at '/'.
std::vector<std::string> Components(const std::string& archiveName);

// How a host string may turn into archive form. The rules differ in one
// corner ("__$UPDIR" behind another '_'), so the oracle accepts both readings.
enum class HostString { CurrentPath, SelectedName, PackedName };
std::vector<std::string> ArchiveForms(const std::string& host, HostString kind);

// An input's parameter bytes, taken one at a time from its end, so that the
// rest of the input, from its start, stays the archive; 0 once it is used up.
class InputTail {
 public:
  InputTail(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return size_ == 0 ? 0 : data_[--size_]; }
  // The bytes not taken as parameters.
  std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
