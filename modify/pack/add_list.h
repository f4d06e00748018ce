// The first phase of packing: the files to add, each with the name its entry
// will carry, and the existing entries they replace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/heap_array.h"
#include "archive/open_archive.h"
#include "modify/removal/removal.h"
#include "hostapi/host_interface.h"
#include "hostapi/outcome.h"

namespace pak {

// One file to add.
struct AddItem {
  char sourcePath[MAX_PATH];   // the source directory, '\', the name as enumerated
  char archiveName[MAX_PATH];  // prefix and converted name, lower case: the entry's name
  double size;                 // the size the enumerator reported
  AddItem* next;               // null in the last item
  bool pathTooLong;            // sourcePath did not fit: its open fails
  bool replaces;               // existing entries were queued for it: it must be added
  HANDLE source;               // held open from the check until its copy, else INVALID_HANDLE_VALUE
  DWORD copied;                // the bytes its copy read, once copied
  // The temporary file that holds its bytes in the remove-first order
  // (`source` then reads it), deleted with the list; else empty.
  char stagedPath[MAX_PATH];
};

// The files to add, in the order of the enumeration. The list owns its
// items: each is a block of the process heap, freed with the list, which
// closes a source still held open and deletes a temporary copy.
class AddList {
 public:
  AddList() = default;
  ~AddList();
  AddList(const AddList&) = delete;
  AddList& operator=(const AddList&) = delete;

  // Appends `item`, whose block the list now owns.
  void Append(AddItem* item);

  AddItem* head = nullptr;
  AddItem* tail = nullptr;
  AddItem* cursor = nullptr;
  std::uint32_t count = 0;
};

// Everything one call of packing works on, from the first phase to the
// second. The archive is released before the lists.
struct PackWork {
  AddList addList;
  Removal removal;             // the data order, and the records that added files replace
  OpenedArchive archive;
  char prefix[MAX_PATH] = {};  // the current archive directory with its '/', or what fitted of it
  std::size_t prefixLength = 0;  // of the prefix's key; 0 when it did not fit
  bool prefixTooLong = false;  // every name built on it is too long
  double replacedTotal = 0.0;  // data sizes of the queued records
  // For each queued record, the position in the add list of the file that
  // replaces it: every record shown under the file's name.
  HeapArray<std::uint32_t> replacedBy;
  double addTotal = 0.0;       // reported sizes of the items
  std::uint64_t newSize = 0;   // the archive's size once every file is in
  std::uint64_t reserved = 0;  // bytes reserved for the new data in front of the directory
  bool stopped = false;        // the user stopped while the files were copied behind the end
  // The user stopped during the removal of the remove-first order: the files
  // that replace nothing are left out.
  bool stoppedInRemoval = false;
  // A replacing add whose largest size stays below 2 GiB copies the new data
  // behind the end of the file before anything is removed.
  bool addsBeforeRemoving = false;
  std::uint64_t oldSize = 0;   // the archive's size before the pack: where that new data start
  char archiveDirectory[MAX_PATH] = {};  // the archive's folder: where temporary copies go
  std::uint32_t copiedCount = 0;  // items copied behind the end, from the head of the list
};

// Calls the enumerator until it returns null and builds the add list and the
// removal queue, with the long-name question, the lower-case names, the
// look-up of existing entries and the duplicate notice. `work` holds the open
// archive, the prefix and the prepared removal. Stops with FALSE when an item
// or a table cannot be allocated (MsgLowMemory, shown before the progress
// display ends), and without a message when the user answers no to a
// long-name question.
Outcome CollectAddList(PackWork* work, HostServices* host, const char* sourceDirectory,
                       SourceEnumerator enumerator, EnumeratorContext context);

}  // namespace pak
