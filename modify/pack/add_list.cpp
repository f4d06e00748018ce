// The add list: what the host selected, turned into items with their archive
// names, and the existing entries they replace queued for removal.
#include "modify/pack/add_list.h"

#include <cstring>

#include "archive/heap_array.h"
#include "modify/pack/name_index.h"
#include "modify/pack/pack_names.h"
#include "hostapi/load_message.h"

namespace pak {

AddList::~AddList() {
  cursor = head;
  while (cursor != nullptr) {
    AddItem* item = cursor;
    cursor = item->next;
    HeapFree(GetProcessHeap(), 0, item);
  }
}

void AddList::Append(AddItem* item) {
  item->next = nullptr;
  if (tail == nullptr) head = item;
  else tail->next = item;
  tail = item;
  ++count;
}

namespace {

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

// The names of the items that replace no entry, by their key. Where a key
// cannot be made, the whole add list is compared name by name instead.
class AddedNames {
 public:
  bool Allocate() { return table_.Allocate(0); }

  // True when an item already in `list` carries the name of `item`; else
  // `item` is remembered. False in *lowMemory when the table could not grow.
  bool Contains(const AddList& list, AddItem* item, std::size_t length, bool* lowMemory) {
    std::uint32_t hash = 0;
    if (indexed_ && !NameKeyHash(item->archiveName, length, &hash)) indexed_ = false;
    if (!indexed_) {
      for (const AddItem* other = list.head; other != nullptr; other = other->next)
        if (SamePackedName(other->archiveName, item->archiveName)) return true;
      return false;
    }
    NameTable::Walk walk = table_.First(hash);
    std::uintptr_t value = 0;
    while (walk.Next(&value))
      if (SamePackedName(reinterpret_cast<const AddItem*>(value)->archiveName, item->archiveName))
        return true;
    *lowMemory = !table_.Insert(hash, reinterpret_cast<std::uintptr_t>(item));
    return false;
  }

 private:
  NameTable table_;
  bool indexed_ = true;
};

// What one selected file comes to.
enum class Verdict { Keep, LeaveOut, Refused, LowMemory };

// Names the item, asks about a long name, and looks for the entry it
// replaces (queued then) or an item of the same name before it.
Verdict Judge(PackWork* work, HostServices* host, const EntryIndex& entries, AddedNames* added,
              AddItem* item, const char* name) {
  // A name that does not fit its field is too long as well; the question
  // starts with as much of it as fits.
  const int length = BuildArchiveName(item->archiveName, work->prefix, name);
  if (length < 0 || work->prefixTooLong || static_cast<std::size_t>(length) > MaxPackedNameLength)
    return AskAboutLongName(host, item->archiveName) == AnswerNo ? Verdict::Refused : Verdict::LeaveOut;

  CharLowerBuffA(item->archiveName, static_cast<DWORD>(length));

  // A record is queued once, by its identity; a second file of the same
  // name, replacing an entry or not, is left out.
  bool duplicate = false;
  const std::int64_t record = entries.Find(work->archive, item->archiveName, static_cast<std::size_t>(length));
  if (record >= 0) {
    const std::uint32_t number = static_cast<std::uint32_t>(record);
    duplicate = !work->removal.Queue(number);
    if (!duplicate) {
      item->replaces = true;
      work->replacedTotal += static_cast<std::int32_t>(ArchiveEntry(work->archive, number)->size.get());
    }
  } else {
    bool lowMemory = false;
    duplicate = added->Contains(work->addList, item, static_cast<std::size_t>(length), &lowMemory);
    if (lowMemory) return Verdict::LowMemory;
  }
  if (duplicate) {
    NoticeDuplicate(host, item->archiveName);
    return Verdict::LeaveOut;
  }
  return Verdict::Keep;
}

}  // namespace

CollectResult CollectAddList(PackWork* work, HostServices* host, const char* sourceDirectory,
                             SourceEnumerator enumerator, EnumeratorContext context) {
  EntryIndex entries;
  AddedNames added;  // items whose name no existing entry carries
  if (!entries.Build(work->archive, work->removal) || !added.Allocate())
    return CollectResult::LowMemory;

  for (;;) {
    DWORD unused = 0;
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator(1, &unused, &directoryFlag, &size, context);
    if (name == nullptr) return CollectResult::Done;
    if (directoryFlag != 0) continue;

    HeapArray<AddItem> item;
    if (!item.Allocate(1)) return CollectResult::LowMemory;
    item->size = size;
    item->next = nullptr;
    item->replaces = false;
    // A path that does not fit its field is refused when its file's turn
    // comes, as a source file that cannot be opened.
    item->pathTooLong = !BuildSourcePath(item->sourcePath, sourceDirectory, name);

    switch (Judge(work, host, entries, &added, item.get(), name)) {
      case Verdict::Keep:
        work->addTotal += item->size;
        work->addList.Append(item.Take());
        break;
      case Verdict::LeaveOut:
        break;
      case Verdict::Refused:
        return CollectResult::Refused;
      case Verdict::LowMemory:
        return CollectResult::LowMemory;
    }
  }
}

}  // namespace pak
