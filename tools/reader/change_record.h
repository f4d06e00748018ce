// The change record: what pak writes beside an archive before the plug-in
// changes it in place, so that a change cut short by a kill or a crash is
// known afterwards, with the entries whose bytes it may have moved. Its
// format, written and read here; what it says about each entry is in
// change_verdicts.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/pak_format.h"
#include "tools/system/record_file.h"

namespace pakcli {

// The kind of plug-in call the record stands for.
enum class ChangeKind : std::uint32_t { Delete = 1, Add = 2 };

// Where the change was when pak last said so. The removal walks the records
// it removes in data order, the old directory area among them (ChangeRecord::
// RemovalOrder); `position` counts the removals whose run of kept data behind
// them has certainly reached its new place.
enum class ChangePhase : std::uint32_t {
  Prepared = 0,    // nothing has moved
  Copying = 1,     // new files go behind the archive's end; nothing has moved
  Removing = 2,    // the removal runs: see position and moving
  Whole = 3,       // the archive is whole as its own header says (the plug-in wrote it)
  Uncertain = 4,   // the plug-in did what the record did not foresee from position on
  // The call ended and left the archive whole; only the record could not be
  // removed then.
  Completed = 5,
};

struct ChangeProgress {
  ChangePhase phase = ChangePhase::Prepared;
  // Removals (in RemovalOrder) whose following run is in its new place.
  std::uint32_t position = 0;
  // The run behind removal `position` may be moving now, and that removed
  // record's space is being written over.
  bool moving = false;
  // An add stopped while copying: only the entries replaced by the first
  // `copiedFiles` added files are removed. ~0u: every planned one.
  std::uint32_t copiedFiles = 0xFFFFFFFFu;
  // `pak salvage` has written the intact entries into a new archive.
  bool salvaged = false;
};

struct ChangeRecord {
  ChangeKind kind = ChangeKind::Delete;
  std::int64_t started = 0;  // seconds since 1970
  std::uint32_t process = 0; // the pak that wrote it
  std::string boot;          // the system's boot, so a restart since is seen
  FileIdentity archive;      // the archive as it was found before the change
  pak::PakHeader header{};                 // the archive's header before the change
  std::vector<pak::PakEntry> directory;    // its whole records before the change
  // The records the change removes, each with the number of the added file
  // that replaces it (0 for a delete), in no particular order.
  std::vector<std::uint32_t> removed;
  std::vector<std::uint32_t> replacedBy;
  std::vector<std::string> added;          // the names an add stores, in its order
  ChangeProgress progress;

  // The removals in the order the plug-in makes them: the removed records
  // that `progress` leaves planned and the old directory area (record number
  // directory.size()), by data order.
  std::vector<std::uint32_t> RemovalOrder() const;
  // The same from a DataOrder() and RemovalMarks() made before.
  std::vector<std::uint32_t> RemovalOrder(const std::vector<std::uint32_t>& dataOrder,
                                          const std::vector<bool>& marks) const;
  // Records 0 .. N-1 and the old directory area N, in data order.
  std::vector<std::uint32_t> DataOrder() const;
  // For records 0 .. N: whether the change removes it as `progress` leaves
  // it planned; N, the old directory area, always.
  std::vector<bool> RemovalMarks() const;
};

// The record's bytes: the fixed part and the lists, under one checksum, then
// the progress block, which is rewritten in place as the change goes on.
std::string EncodeChangeRecord(const ChangeRecord& record);
// Where the progress block lies in the bytes of EncodeChangeRecord, and the
// block for `progress`.
std::uint64_t ProgressBlockOffset(const ChangeRecord& record);
std::string EncodeProgress(const ChangeProgress& progress);

// Reads a record; false, with *error telling what is wrong, for bytes that
// are no whole record of this format. Every field is checked against the
// bytes there are.
bool DecodeChangeRecord(const std::string& bytes, ChangeRecord* record, std::string* error);

// The record's name beside the archive `archiveName` (a name without its
// folder): ".NAME.pak-change".
std::string ChangeRecordName(const std::string& archiveName);

}  // namespace pakcli
