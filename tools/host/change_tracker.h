// Keeps a change record's progress current from what the plug-in shows
// while it changes an archive: its progress texts and steps are the only
// signs of where its removal is, so each is held against the removals the
// record foresaw, and the progress block is written before the callback
// returns, that is before the plug-in moves anything further.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/change_record.h"
#include "tools/system/record_file.h"

namespace pakcli {

class ChangeTracker {
 public:
  // `record` was written to `file` in full; both outlive the tracker.
  ChangeTracker(ChangeRecord* record, RecordFile* file);
  ChangeTracker(const ChangeTracker&) = delete;
  ChangeTracker& operator=(const ChangeTracker&) = delete;

  // The progress total is set: a deletion's removal, or the remove-first
  // order of an add, begins right behind it.
  void TotalSet();
  // "deleting files which will be overwritten ...": the removal begins.
  void RemovalAnnounced();
  // "adding files ...": the copy behind the end begins, or, after the
  // removal, the plug-in has written the archive whole with its new header.
  void AddingFiles();
  // "deleting: NAME" and "adding: NAME", the name as the text has it.
  void Deleting(const std::string& name);
  void Adding(const std::string& name);
  // A progress step of `amount`; `stopping`: the host answers it with a stop.
  void Step(std::uint32_t amount, bool stopping);
  // A deletion's stop was confirmed: its removal ends, nothing more moves.
  void StopConfirmed();

  // A write of the progress failed: the record no longer says where the
  // change is, so the change must stop. The reason in error().
  bool broken() const { return broken_; }
  const std::string& error() const { return error_; }
  const ChangeProgress& progress() const { return record_->progress; }

 private:
  // The removal walk starts at its first removal, which moves at once
  // when it is the old directory area.
  void RemovalBegins();
  // The removals and, for each, whether the run behind it holds data.
  void Plan();
  bool Silent(std::uint32_t index) const;
  bool RunMoves(std::uint32_t index) const;
  // The progress is no longer what the record foresaw: from here on every
  // run that has not been confirmed is at risk.
  void Unforeseen();
  void Save();

  ChangeRecord* record_;
  RecordFile* file_;
  std::uint64_t blockOffset_;
  std::vector<std::uint32_t> dataOrder_;  // the record's DataOrder, made once
  std::vector<std::uint32_t> order_;  // the removals, as RemovalOrder
  std::vector<bool> runHoldsData_;    // by removal: kept data lie behind it
  std::uint32_t confirmed_ = 0;       // runs in front of this removal are confirmed
  std::uint32_t copied_ = 0;          // files copied behind the end so far
  bool removalTextSeen_ = false;
  bool broken_ = false;
  std::string error_;
};

}  // namespace pakcli
