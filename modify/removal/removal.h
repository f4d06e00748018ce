// In-place removal of directory records, shared by deletion and packing:
// preparing it (data order, queue, layout check, working copy of the
// directory), removing with one overlapping move per run of kept records,
// and writing the directory back. Beyond the removal's own progress lines
// and its question, the callers' runners show the messages and end the
// progress display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "archive/open_archive.h"
#include "archive/pak_format.h"
#include "hostapi/outcome.h"
#include "platform/platform.h"

namespace pak {

// What a stop of the user does to a removal.
enum class StopRule {
  // Deletion: the user is asked (MsgInterruptQuestion); a yes ends the
  // removal there, and the directory is written back.
  Interrupt,
  // Packing: nothing is asked, since what the question promises cannot be
  // kept (the files that replace the removed entries must still go in); the
  // stop is remembered and the removal goes on to its end.
  Finish,
};

// One removal over an archive opened read-write. The records are addressed
// by record number: 0 .. N-1 are the archive's whole records, N is the
// old-directory record, which stands for the old directory area and is
// always removed.
class Removal {
 public:
  Removal() = default;
  Removal(const Removal&) = delete;
  Removal& operator=(const Removal&) = delete;

  // ---- Preparing ----

  // Builds the data order of the archive's records and an empty queue, and
  // checks that the moves cannot damage the archive (LayoutAllowsRemoval).
  // The archive is not changed. Stops with FALSE under the operation's
  // `caption`: with `lowMemoryText` when out of memory (nothing is held),
  // with MsgCorruptedData when the moves could damage the archive.
  Outcome Prepare(const OpenedArchive& archive, MessageId caption, MessageId lowMemoryText);

  // Copies the archive's directory into the working copy, with room for
  // `extraRecords` records (at least the old-directory record) behind the
  // archive's records. False when out of memory.
  bool CopyDirectory(const OpenedArchive& archive, std::uint32_t extraRecords);

  // Queues `record` (below RecordCount()) by its identity, so two records
  // that share a data offset are both removable. False, changing nothing,
  // when it is queued already.
  bool Queue(std::uint32_t record);
  // Takes a queued `record` out of the queue again: its entry stays.
  void Unqueue(std::uint32_t record);
  bool IsQueued(std::uint32_t record) const { return queued_[record] != 0; }
  // Records queued, the old-directory record not counted.
  std::uint32_t QueuedCount() const { return queuedCount_; }

  // N, and the records in data order: ascending data offset as signed 32-bit
  // integers; at equal offsets records of size 0 first (they lie in front of
  // the data that starts there), then the others in record order.
  std::uint32_t RecordCount() const { return recordCount_; }
  const std::uint32_t* DataOrder() const { return dataOrder_.get(); }
  // N, or N + 1 once Remove has added the old-directory record.
  std::uint32_t DataOrderLength() const { return orderCount_; }

  // ---- Removing ----

  // Where the compacted data will end, and the length of the directory of
  // the kept records, once every queued record and the old directory area
  // are removed. Known before the removal runs; needs CopyDirectory.
  std::uint64_t PredictedDataEnd() const;
  std::uint32_t KeptDirectoryLength() const { return (recordCount_ - queuedCount_) * PakEntrySize; }

  // Adds the old-directory record and removes every queued record in data
  // order (RemoveEntries): for each, unless it is the old directory,
  // "deleting: " and its name behind the first `prefixLength` characters of
  // its key (StoredPositionBehind) as progress text; the run of kept records
  // up to the next queued one moves down over the space removed so far;
  // then, unless it is the old directory, a progress step of its size. A
  // step of 0 is handled by `rule`: under StopRule::Interrupt, with more to
  // go, the MsgInterruptQuestion, and a yes ends the removal there; under
  // StopRule::Finish it is remembered. An entry of size 0 holds no bytes: it
  // never widens a run, and a kept one keeps its place among the data (one
  // inside a removed area goes where that area's place ends up, one behind
  // every area or beyond the file goes to DataEnd() once the removal is
  // complete). Needs CopyDirectory. True when the user stopped: under
  // Interrupt the removal ended there (write the directory back), under
  // Finish it went on to the end.
  [[nodiscard]] bool Remove(const OpenedArchive& archive, HostServices* host,
                            std::size_t prefixLength, StopRule rule);

  // The end of the compacted data, where the new directory goes: set by Remove.
  std::uint32_t DataEnd() const { return dataEnd_; }
  bool IsRemoved(std::uint32_t record) const { return removed_[record] != 0; }

  // ---- Writing back ----

  // Drops the removed records of the working copy and moves the kept ones
  // together, in their order. Returns the new directory length. The marks
  // do not apply to the squeezed records; squeezing is the last use of them.
  std::uint32_t SqueezeDirectory();
  // The working copy: after SqueezeDirectory, the kept records.
  const PakEntry* Records() const { return reinterpret_cast<const PakEntry*>(copy_.get()); }

  // After a completed removal (deletion): squeezes the directory, copies it
  // into the view at DataEnd(), sets the header there and in `archive` to that
  // offset and length, frees the working copy, unmaps the view and closes
  // the mapping, and cuts the file behind the new directory. The file stays
  // open.
  void FinishCompleted(OpenedArchive* archive);

  // After an interrupted removal: squeezes the directory and writes it at the
  // old directory offset when the old directory area was not reached (only the
  // header's length changes), else at DataEnd(); the file keeps its size.
  // Frees the working copy.
  void WriteBackInterrupted(OpenedArchive* archive);

 private:
  PakEntry* WorkingRecords() const { return reinterpret_cast<PakEntry*>(copy_.get()); }
  void AddOldDirectoryRecord();
  // The old end of the last area that holds data: the directory or an entry
  // of nonzero size.
  std::uint64_t DataAreasEnd() const;
  void PlaceEmptyBeyondData(std::uint64_t areasEnd);

  std::uint32_t recordCount_ = 0;  // N: whole records of the archive's directory
  std::uint32_t dirOffset_ = 0;    // the archive's directory when prepared
  std::uint32_t dirLength_ = 0;
  HeapArray<std::uint32_t> dataOrder_;  // record numbers in data order, room for N + 1
  std::uint32_t orderCount_ = 0;
  HeapArray<BYTE> queued_;   // one mark per record 0 .. N: queued for removal
  std::uint32_t queuedCount_ = 0;
  HeapArray<BYTE> removed_;  // one mark per record 0 .. N: removed so far
  // The working copy: dirLength + 64 * extra bytes; record N behind the
  // archive's records is the old-directory record (the bytes of a partial
  // last record lie there: they are no entry and go with the old directory).
  HeapArray<BYTE> copy_;
  std::uint32_t dataEnd_ = 0;
};

}  // namespace pak
