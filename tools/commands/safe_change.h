// How add and delete change an archive: in place by default; with --safe on
// a copy beside it, which takes the archive's place only when the command
// succeeded, so that a crash at any moment leaves the old or the new archive
// whole. Both ways remove the copies that stopped --safe runs left behind.
#pragma once

#include <cstdint>
#include <string>

#include "tools/base/step.h"
#include "tools/host/console_host.h"
#include "tools/system/held_file.h"

namespace pakcli {

// How a command changes the archive: in place, through the copy of --safe,
// or through the copy that compact writes.
enum class ChangeWay { InPlace, SafeCopy, Compaction };

class SafeChange {
 public:
  // `archive` is the archive as the user named it (ANSI code page). Removes
  // the copies of it that stopped --safe runs left behind, and says so.
  SafeChange(ConsoleHost& host, const std::string& archive, ChangeWay way);
  ~SafeChange();  // removes a copy that did not take the archive's place
  SafeChange(const SafeChange&) = delete;
  SafeChange& operator=(const SafeChange&) = delete;

  // With a copy: holds the archive against other writers until Finish and
  // makes the copy when the disk can hold it. An archive that the change in
  // place could not open for writing (read-only, no permission, held) is
  // refused for the same reason. Done, or how the command ends before
  // anything changed.
  Step Begin();
  // Begin for a command that writes the new archive itself: holds the
  // archive and makes an empty copy when the disk can hold `bytes`.
  Step BeginEmpty(std::uint64_t bytes);
  // The held archive, from a Begin with --safe until Finish.
  ArchiveHold& hold() { return archiveHold_; }
  // The archive the plug-in is to change, in host form: the copy or the
  // archive itself.
  const std::string& target() const { return target_; }
  // The copy as the system writes paths; empty while there is none.
  const std::string& copy() const { return copy_; }
  // Ends the change after the command's `outcome`: with a copy, the copy
  // takes the archive's place when it is done, or when `whole` says that it
  // holds all the command changes although the outcome failed (files left
  // out by name, the others in), and is removed otherwise. Returns how the
  // command ends.
  Step Finish(const Step& outcome, bool whole = false);
  // After Finish: a copy was made and did not take the archive's place, so
  // that nothing of the change is in the archive.
  bool discarded() const { return discarded_; }

 private:
  void RemoveLeftovers();
  Step MakeCopy(bool copyContents, std::uint64_t bytes);

  ConsoleHost& host_;
  ChangeWay way_;
  bool safe_;
  std::string shown_;    // as the user named it
  std::string archive_;  // a link resolved to its file
  std::string folder_;
  std::string name_;
  std::string copy_;     // empty while there is none
  bool discarded_ = false;
  std::string target_;
  bool archiveExists_ = false;
  ArchiveHold archiveHold_;
  HeldFile held_;
};

}  // namespace pakcli
