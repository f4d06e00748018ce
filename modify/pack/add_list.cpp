// The add list: what the host selected, turned into items with their archive
// names, and the existing entries they replace queued for removal.
#include "modify/pack/add_list.h"

#include <cstring>

#include "archive/heap_array.h"
#include "modify/pack/items_by_case_blind_name.h"
#include "modify/pack/pack_names.h"
#include "modify/pack/records_by_case_blind_name.h"
#include "hostapi/load_message.h"

namespace pak {

AddList::~AddList() {
  cursor = head;
  while (cursor != nullptr) {
    AddItem* item = cursor;
    cursor = item->next;
    if (item->source != INVALID_HANDLE_VALUE) CloseHandle(item->source);
    if (item->stagedPath[0] != '\0') DeleteFileA(item->stagedPath);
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

// Packing's stop for a failed allocation: its message comes before the
// progress display ends.
Outcome LowMemory() { return Outcome::Failure(MsgAddingCaption, MsgLowMemory).BeforeDisplayEnds(); }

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

// Queues every record of the name that a file replaces, unless the first of
// them is queued already: then an earlier file of the add list carries the
// name, and this one is a duplicate.
class QueueForItem : public RecordMatches {
 public:
  QueueForItem(PackWork* work, AddItem* item) : work_(work), item_(item) {}

  void Matched(std::uint32_t record) override {
    if (!matched_) {
      matched_ = true;
      duplicate_ = work_->removal.IsQueued(record);
    }
    if (duplicate_ || !work_->removal.Queue(record)) return;
    item_->replaces = true;
    work_->replacedBy[record] = work_->addList.count;  // where the item will stand
    work_->replacedTotal += static_cast<std::int32_t>(ArchiveEntry(work_->archive, record)->size.get());
  }
  bool Duplicate() const { return duplicate_; }

 private:
  PackWork* work_;
  AddItem* item_;
  bool matched_ = false;
  bool duplicate_ = false;
};

// Names the item, asks about a long name, and looks for the entries it
// replaces (every record shown under its name, queued then) or an item of
// the same name before it. *keep says whether the item goes into the add
// list.
Outcome Judge(PackWork* work, HostServices* host, const RecordsByCaseBlindName& entries,
              ItemsByCaseBlindName* added, AddItem* item, const char* name, bool* keep) {
  *keep = false;
  // A name that does not fit its field is too long as well; the question
  // starts with as much of it as fits.
  std::size_t length = 0;
  if (!BuildArchiveName(item->archiveName, work->prefix, name, &length) || work->prefixTooLong ||
      length > MaxPackedNameLength)
    return AskAboutLongName(host, item->archiveName) == AnswerNo ? Outcome::Stop(FALSE)
                                                                 : Outcome::GoOn();

  CharLowerBuffA(item->archiveName, static_cast<DWORD>(length));

  // A record is queued once, by its identity; a second file of the same
  // name, replacing entries or not, is left out.
  // A look-up that cannot be made (no memory, or a comparison the system
  // could not make) stops the call before anything changes: a guess could
  // store a second record of a name instead of replacing it.
  bool duplicate = false;
  bool failed = false;
  // One key serves both look-ups; without one, both walk.
  std::uint32_t key = 0;
  const std::uint32_t* hash = NameKeyHash(item->archiveName, length, &key) ? &key : nullptr;
  QueueForItem queue(work, item);
  if (entries.Find(work->archive, item->archiveName, hash, &queue, &failed)) {
    duplicate = queue.Duplicate();
  } else if (!failed) {
    duplicate = added->Contains(work->addList, item, hash, &failed);
  }
  if (failed) return LowMemory();
  if (duplicate) {
    NoticeDuplicate(host, item->archiveName);
    return Outcome::GoOn();
  }
  *keep = true;
  return Outcome::GoOn();
}

}  // namespace

Outcome CollectAddList(PackWork* work, HostServices* host, const char* sourceDirectory,
                       SourceEnumerator enumerator, EnumeratorContext context) {
  RecordsByCaseBlindName entries;
  ItemsByCaseBlindName added;  // items whose name no existing entry carries
  if (!entries.Build(work->archive, work->removal) || !added.Allocate() ||
      !work->replacedBy.Allocate(work->removal.RecordCount()))
    return LowMemory();

  for (;;) {
    DWORD unused = 0;
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator(1, &unused, &directoryFlag, &size, context);
    if (name == nullptr) return Outcome::GoOn();
    if (directoryFlag != 0) continue;

    HeapArray<AddItem> item;
    if (!item.Allocate(1)) return LowMemory();
    item->size = size;
    item->next = nullptr;
    item->replaces = false;
    item->source = INVALID_HANDLE_VALUE;
    item->copied = 0;
    item->stagedPath[0] = '\0';
    // A path that does not fit its field is refused when its file's turn
    // comes, as a source file that cannot be opened.
    item->pathTooLong = !BuildSourcePath(item->sourcePath, sourceDirectory, name);

    bool keep = false;
    const Outcome judged = Judge(work, host, entries, &added, item.get(), name, &keep);
    if (!judged.GoesOn()) return judged;
    if (keep) {
      work->addTotal += item->size;
      work->addList.Append(item.Take());
    }
  }
}

}  // namespace pak
