// The system's part of a safe change of an archive: the archive held against
// other writers, a temporary file that this run holds so that other runs can
// tell it is in use, its flush to disk, and the rename that puts it in the
// archive's place. Paths are in the ANSI code page, as every name the
// console host keeps; they are converted where the system is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/base/step.h"

namespace pakcli {

// An existing archive, opened so that no other program writes it and no
// other run holds it until Release.
class ArchiveHold {
 public:
  ArchiveHold() = default;
  ~ArchiveHold() { Release(); }
  ArchiveHold(const ArchiveHold&) = delete;
  ArchiveHold& operator=(const ArchiveHold&) = delete;

  // Failed, with why, when the archive cannot be opened or another program
  // has it open.
  [[nodiscard]] Step Take(const std::string& path);
  void Release();
  // Reads `length` bytes from `offset` of the held archive; failed, with
  // why, when the file holds fewer or the read fails.
  [[nodiscard]] Step ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;

  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;  // the system's handle, -1 when none
};

// A file made and held by this run. While it is held, RemoveIfUnused in any
// other run leaves it alone.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { Release(); }  // the file stays
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Makes `path`, which must not exist yet, with the owner and permissions
  // of the file at `model` when there is one, and holds it. Each step below
  // fails with the system's reason.
  [[nodiscard]] Step Create(const std::string& path, const std::string& model);
  // Writes the whole of the held archive into the file; stopped as soon as
  // a Ctrl-C is pending.
  [[nodiscard]] Step CopyFrom(const ArchiveHold& archive);
  // Writes `length` bytes at the end of the file.
  [[nodiscard]] Step Append(const void* bytes, std::size_t length);
  // Writes what anyone wrote into the file through to the disk.
  [[nodiscard]] Step Flush();
  // Renames the file to `target`, which it replaces when `archive` holds
  // it; with no archive held, an existing `target` makes it fail. Releases
  // both holds. On Windows the file takes on the replaced archive's
  // attributes, owner and access rights, or the swap fails.
  [[nodiscard]] Step ReplaceAndRelease(const std::string& target, ArchiveHold* archive);
  // Where the replaced archive stays on Windows when it could not be removed
  // after the swap, or put back after a failed one; empty otherwise.
  const std::string& leftAside() const { return leftAside_; }
  // Why it could not be removed after the swap.
  const std::string& leftAsideWhy() const { return leftAsideWhy_; }
  // Removes the file and releases the hold.
  void RemoveAndRelease();

 private:
  void Release();

  std::intptr_t handle_ = -1;
  std::string path_;
  std::string leftAside_;
  std::string leftAsideWhy_;
};

// Writes the names in `folder` through to the disk where the system allows
// it: done, also where that is not possible; failed with the system's reason.
Step FlushFolder(const std::string& folder);

// Removes the file at `path` unless a run holds it; true when it was removed.
bool RemoveIfUnused(const std::string& path);

// The names of the files in `folder` that begin with `prefix`.
std::vector<std::string> FileNamesStartingWith(const std::string& folder, const std::string& prefix);

}  // namespace pakcli
