// The first phase of packing: the files to add, each with the name its entry
// will carry, and the existing entries they replace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/open_archive.h"
#include "modify/removal.h"
#include "plugin/host/host_interface.h"

// One file to add.
struct AddItem {
  char sourcePath[MAX_PATH];   // the source directory, '\', the name as enumerated
  char archiveName[MAX_PATH];  // prefix and converted name, lower case: the entry's name
  double size;                 // the size the enumerator reported
  AddItem* next;               // null in the last item
  bool pathTooLong;            // sourcePath or archiveName did not fit: its open fails
};

// The files to add, in the order of the enumeration.
struct AddList {
  AddItem* head;
  AddItem* tail;
  AddItem* cursor;
  std::uint32_t count;
};

void AppendAddItem(AddList* list, AddItem* item);
void DestroyAddList(AddList* list);

// Everything one call of packing works on, from the first phase to the second.
struct PackWork {
  OpenedArchive archive;
  AddList addList;
  RemovalList removal;       // the records that added files replace
  DataOrderList order;       // records 0 .. N-1 in data order
  char prefix[MAX_PATH];     // the current archive directory with its '/'
  std::size_t prefixLength;  // also the nameSkip of the removal's progress lines
  bool prefixTooLong;        // the current path did not fit: no name can be built
  double replacedTotal;      // data sizes of the queued records
  double addTotal;           // reported sizes of the items
};

// Frees the three lists, in this order: add list, removal list, data order.
void DestroyPackLists(PackWork* work);

// Results of CollectAddList.
enum CollectResult : int {
  CollectDone = 0,        // the enumeration ended
  CollectLowMemory = 1,   // an item or a table could not be allocated; nothing shown yet
  CollectRefused = 2,     // the user answered no to a long-name question
};

// Calls the enumerator until it returns null and builds the add list and the
// removal list, with the long-name question, the lower-case names, the
// look-up of existing entries and the duplicate notice. `work` holds the open
// archive, the prefix and the data order; the removal list is created here.
int CollectAddList(PackWork* work, HostServices* host, const char* sourceDirectory,
                   SourceEnumerator enumerator, EnumeratorContext context);
