// The add list: what the host selected, turned into items with their archive
// names, and the existing entries they replace queued for removal.
#include "modify/pack_add_list.h"

#include <cstring>

#include "modify/pack_name_index.h"
#include "modify/pack_names.h"
#include "plugin/host/load_message.h"

void AppendAddItem(AddList* list, AddItem* item) {
  item->next = nullptr;
  if (list->tail == nullptr) list->head = item;
  else list->tail->next = item;
  list->tail = item;
  ++list->count;
}

void DestroyAddList(AddList* list) {
  list->cursor = list->head;
  while (list->cursor != nullptr) {
    AddItem* item = list->cursor;
    list->cursor = item->next;
    HeapFree(GetProcessHeap(), 0, item);
  }
  *list = AddList{};
}

void DestroyPackLists(PackWork* work) {
  DestroyAddList(&work->addList);
  DestroyRemovalList(&work->removal);
  DestroyDataOrder(&work->order);
}

namespace {

void FreeItem(AddItem* item) { HeapFree(GetProcessHeap(), 0, item); }

// The answer to the question about a name longer than the limit.
int AskAboutLongName(HostServices* host, const char* archiveName) {
  const char* caption = LoadMessage(MsgAddingCaption);
  char text[NameMessageSize];
  JoinText(text, sizeof text, archiveName, LoadMessage(MsgNameTooLong));
  return host->ShowMessage(text, caption, StyleQuestion);
}

void NoticeDuplicate(HostServices* host, const char* archiveName) {
  const char* caption = LoadMessage(MsgAddingCaption);
  char text[NameMessageSize];
  JoinText(text, sizeof text, archiveName, LoadMessage(MsgDuplicateName));
  host->ShowMessage(text, caption, StyleNotice);
}

// True when an item already in the add list carries the same name.
bool NameAlreadyAdded(const NameTable& added, std::uint32_t hash, const char* archiveName) {
  NameTableWalk walk = WalkHash(added, hash);
  std::uintptr_t value = 0;
  while (NextValue(&walk, &value)) {
    if (SamePackedName(reinterpret_cast<const AddItem*>(value)->archiveName, archiveName))
      return true;
  }
  return false;
}

}  // namespace

int CollectAddList(PackWork* work, HostServices* host, const char* sourceDirectory,
                   SourceEnumerator enumerator, EnumeratorContext context) {
  const NameFolder folder;
  EntryIndex entries = {};
  NameTable added = {};  // items whose name no existing entry carries
  int result = CollectDone;
  if (!CreateRemovalList(&work->removal, work->order.count) ||
      !CreateEntryIndex(&entries, work->archive, work->order, folder) ||
      !CreateNameTable(&added, 0)) {
    result = CollectLowMemory;
  }

  while (result == CollectDone) {
    DWORD unused = 0;
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator(1, &unused, &directoryFlag, &size, context);
    if (name == nullptr) break;
    if (directoryFlag != 0) continue;

    AddItem* item = static_cast<AddItem*>(HeapAlloc(GetProcessHeap(), 0, sizeof(AddItem)));
    if (item == nullptr) {
      result = CollectLowMemory;
      break;
    }
    item->size = size;
    item->next = nullptr;
    // A path that does not fit its field is refused when its file's turn
    // comes, as a source file that cannot be opened.
    item->pathTooLong = !BuildSourcePath(item->sourcePath, sourceDirectory, name);
    const int length = work->prefixTooLong
                           ? -1
                           : BuildArchiveName(item->archiveName, work->prefix,
                                              work->prefixLength, name);
    if (length < 0) {
      item->archiveName[0] = '\0';
      item->pathTooLong = true;
      AppendAddItem(&work->addList, item);
      work->addTotal += item->size;
      continue;
    }

    if (static_cast<std::size_t>(length) > MaxPackedNameLength) {
      const int answer = AskAboutLongName(host, item->archiveName);
      FreeItem(item);
      if (answer == AnswerNo) result = CollectRefused;
      continue;
    }

    CharLowerBuffA(item->archiveName, static_cast<DWORD>(length));

    // A record is queued once, by its identity; a second file of the same
    // name, replacing an entry or not, is left out.
    bool duplicate = false;
    const std::int64_t record =
        FindEntry(entries, work->archive, folder, item->archiveName, length);
    if (record >= 0) {
      const std::uint32_t number = static_cast<std::uint32_t>(record);
      duplicate = !QueueForRemoval(&work->removal, number);
      if (!duplicate) {
        const PakEntry& entry = *ArchiveEntry(work->archive, number);
        work->replacedTotal += static_cast<std::int32_t>(entry.size.get());
      }
    } else {
      const std::uint32_t hash = folder.Hash(item->archiveName, length);
      duplicate = NameAlreadyAdded(added, hash, item->archiveName);
      if (!duplicate && !InsertName(&added, hash, reinterpret_cast<std::uintptr_t>(item))) {
        FreeItem(item);
        result = CollectLowMemory;
        break;
      }
    }
    if (duplicate) {
      NoticeDuplicate(host, item->archiveName);
      FreeItem(item);
      continue;
    }

    AppendAddItem(&work->addList, item);
    work->addTotal += item->size;
  }

  DestroyNameTable(&added);
  DestroyEntryIndex(&entries);
  return result;
}
