// In-place removal of directory records, shared by deletion and packing: the
// working copy of the directory, the data order, the removal queue, the
// compaction of the data and the two ways of writing the directory back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/open_archive.h"
#include "archive/pak_format.h"
#include "platform/platform.h"

struct HostServices;

// Every structure below starts zeroed (`= {}`); its Destroy/Free function may
// be called on a zeroed or a filled one, on every path, once.

// A heap copy of the archive's directory. Records 0 .. recordCount-1 are the
// archive's whole records; record recordCount, behind them, is the
// old-directory record (first name byte 1, offset and size of the old
// directory area). A record is marked as removed in `removed`, not in its
// name, so that an entry whose name is empty is not taken for a removed one.
// The bytes of a partial last record of the archive's directory lie where the
// old-directory record goes: they are no entry, and they are reclaimed with
// the old directory area.
struct WorkingDirectory {
  PakEntry* entries;          // the records, addressed by record number
  std::uint32_t recordCount;  // N: whole records of the archive's directory
  std::uint32_t dirOffset;    // the archive's directory offset when copied
  std::uint32_t dirLength;    // the archive's directory length when copied
  std::size_t bytes;          // bytes for records at `entries`, at least dirLength + 64
  BYTE* removed;              // one mark per record 0 .. recordCount, nonzero once removed
};

// The records in data order: ascending data offset compared as signed 32-bit
// integers. At equal offsets, records of size 0 come first (they lie in front
// of the data that starts there), then the others in record order; the
// old-directory record, once added, follows every record of its offset.
// An array sorted once replaces the list that is built by one walk per record.
struct DataOrderList {
  std::uint32_t* records;   // record numbers, in data order
  std::uint32_t count;      // records in the list
  std::uint32_t capacity;   // recordCount + 1: room for the old-directory record
};

// The records to remove, each at most once, by record number. They are
// removed in data order; a mark per record keeps the queue in the order of
// the DataOrderList without a walk to find each record's place.
struct RemovalList {
  BYTE* queued;             // nonzero for a queued record, indexed by record number
  std::uint32_t count;      // records queued (the old-directory record too, once added)
  std::uint32_t capacity;   // recordCount + 1
};

// ---- Preparing a removal ----

// Allocates a block of dirLength + 64 * extraRecords bytes (extraRecords >= 1:
// the old-directory record, plus whatever else the caller will write there)
// from the process heap and copies the archive's directory into it. False
// when the block cannot be allocated or its size does not fit; nothing is
// allocated then and the caller reports ID 3. The archive is not changed.
bool CreateWorkingDirectory(WorkingDirectory* working, const OpenedArchive& archive,
                            std::uint32_t extraRecords);
void FreeWorkingDirectory(WorkingDirectory* working);

// Builds the data order over `records` 0 .. recordCount-1: the mapped
// directory (ArchiveEntry(archive, 0)) before a working copy exists, or the
// copy itself; both give the same order. False, with nothing allocated, when
// the array cannot be allocated.
bool BuildDataOrder(DataOrderList* order, const PakEntry* records, std::uint32_t recordCount);
void DestroyDataOrder(DataOrderList* order);

// An empty removal queue for recordCount records and the old-directory
// record. False, with nothing allocated, when it cannot be allocated.
bool CreateRemovalList(RemovalList* removal, std::uint32_t recordCount);
void DestroyRemovalList(RemovalList* removal);

// Queues `record` (below recordCount) for removal. True when it was not
// queued before; false when it already was, and nothing changes. A record is
// found by its identity, so two records that share a data offset are both
// removable.
bool QueueForRemoval(RemovalList* removal, std::uint32_t record);

// True when the moves of a removal cannot damage the archive: over `order`
// (records 0 .. recordCount-1 of `records`, before the old-directory record
// joins) with the directory area of `header` taken as one more record at its
// place, every record lies inside the file of `fileSize` bytes, data offsets
// rise in the file in data order, no record of nonzero size shares bytes with
// the header, another record or the directory area, no record of size 0
// starts inside another's data, and the directory does not start inside the
// header. False: the caller reports ID 14 "Corrupted
// data format" with its caption, before anything has changed.
bool LayoutAllowsRemoval(const DataOrderList& order, const PakEntry* records,
                         const PakHeader& header, std::uint64_t fileSize);

// Fills record N of the working copy as the old-directory record, puts it
// into the data order behind every record of its offset, and queues it. The
// last step of preparing; `order` and `removal` must have been made for
// working->recordCount records.
void AddOldDirectoryRecord(WorkingDirectory* working, DataOrderList* order, RemovalList* removal);

// ---- Removing ----

// Results of RemoveEntries.
enum RemoveResult : int { RemoveInterrupted = 0, RemoveCompleted = 1 };

// Removes every queued record in data order: for each one, unless it is
// `silentIndex`, "deleting: " and its name from character `nameSkip` on go to
// SetProgressText; the record is marked; the run of kept records up to the
// next queued one moves down over the space removed so far, with one
// overlapping copy through `view`, and their offsets in `entries` follow;
// then, unless it is `silentIndex`, StepProgress(size), and on 0 with more
// records to go, the question ID 22 (caption ID 24, style 2), where yes
// interrupts. Data only moves toward the start of the file; gaps keep their
// size. *dataEnd is set in both results: the end of the compacted data, where
// the new directory goes. The layout must have passed LayoutAllowsRemoval.
int RemoveEntries(const RemovalList& removal, const DataOrderList& order,
                  WorkingDirectory* entries, BYTE* view, HostServices* host,
                  std::uint32_t* dataEnd, std::uint32_t silentIndex, std::uint32_t nameSkip);

// Drops the marked records of the working copy (records 0 .. N, the
// old-directory record included) and moves the kept ones down in their
// order. Returns the new directory length: 64 per kept record. The marks do
// not apply to the squeezed records; squeezing is the last use of them.
std::uint32_t SqueezeDirectory(WorkingDirectory* working);

// ---- Writing back ----

// After RemoveEntries completed (deletion): squeezes the directory, copies it
// to the view at dataEnd, sets the header in the view (and the copy in
// `archive`) to that offset and the new length, frees the working copy,
// unmaps the view, closes the mapping and cuts the file behind the new
// directory. The file handle stays open for the caller to close.
void FinishCompletedRemoval(WorkingDirectory* working, OpenedArchive* archive,
                            std::uint32_t dataEnd);

// After RemoveEntries was interrupted (deletion and packing): squeezes the
// directory and writes it at the old directory offset when the old directory
// has not been reached (only the header's length changes), else at dataEnd
// (offset and length change); the file keeps its size. Then frees the working
// copy, ends the progress display, shows ID 9 "User break" with `captionId`
// and style 0, and closes the archive. The caller returns TRUE.
void WriteBackAfterInterruption(WorkingDirectory* working, OpenedArchive* archive,
                                HostServices* host, std::uint32_t dataEnd, unsigned captionId);
