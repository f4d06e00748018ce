// The enumerators of the console host: names inside the archive, files on disk.
#include "tools/host/selections.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "hostlib/path_forms.h"

namespace pakcli {

namespace fs = std::filesystem;

// Walks item lists owned by the caller, one item per call, until a null name ends the walk. The
// names returned point into those lists, which are held by reference and so must outlive the
// selection and stay unchanged. The source selection can also lead from the walk's position or a
// name back to its item.
const char* ArchiveSelection::OnNext(int, int* directoryFlag, double* size) {
  if (next_ >= items_.size()) return nullptr;
  const ArchiveItem& item = items_[next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}

SourceGroupSelection::SourceGroupSelection(const SourceGroup& group) : group_(group) {}

const char* SourceGroupSelection::OnNext(int, DWORD*, int* directoryFlag, double* size) {
  if (next_ >= group_.items.size()) return nullptr;
  const SourceItem& item = group_.items[next_++];
  *directoryFlag = item.directory ? 1 : 0;
  *size = item.size;
  return item.name.c_str();
}

const SourceItem* SourceGroupSelection::Last() const {
  // next_ already stands one past the item handed over; after the end this stays the final item.
  return next_ == 0 ? nullptr : &group_.items[next_ - 1];
}

const SourceItem* SourceGroupSelection::Find(const std::string& name) const {
  if (!indexed_) {
    // emplace keeps the first index when a name occurs twice.
    for (std::size_t i = 0; i < group_.items.size(); ++i)
      if (!group_.items[i].directory) byName_.emplace(group_.items[i].name, i);
    indexed_ = true;
  }
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &group_.items[found->second];
}

const SourceItem* SourceGroupSelection::FirstNotOpening() const {
  for (const SourceItem& item : group_.items) {
    if (item.directory) continue;
    const std::string path = group_.directory + "\\" + item.name;
    // Share mode 0 asks for exclusive access, so on Windows a file that another process holds open
    // fails here too.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return &item;
    CloseHandle(file);
  }
  return nullptr;
}

}  // namespace pakcli
