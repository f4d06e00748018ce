// PlanUpdate: sizes first, then bytes, for each file that has an entry.
#include "tools/plan/update_plan.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "hostlib/path_forms.h"
#include "tools/plan/name_order.h"
#include "tools/system/read_only_file.h"

namespace pakcli {

namespace {

// Decides what an update has to add and delete by matching files on disk to directory records
// through one normal form of the name, StoredName. PlanUpdate first indexes the records by that
// name, then filters each group in place, using Compare only where an entry has the file's size,
// and last collects the entries below the added folders that no file of the groups matched. The
// set of names seen on disk links the two halves: the first fills it and the second reads it, so
// the deletions can only be worked out once every group has been walked.
std::string StoredRecordName(const pak::PakEntry& record) {
  return StoredName(std::string(record.name, pak::EntryNameLength(record)));
}

// How a file compares with its entry.
enum class Comparison { Same, Differs, SourceNotOpened, SourceNotRead, ArchiveNotRead };

// Whether the file at `path` holds exactly the `size` bytes of the entry at
// `offset`; *why says why a read failed.
Comparison Compare(const ArchiveFile& file, std::uint64_t offset, std::uint64_t size, const std::string& path,
                   std::vector<char>& mine, std::vector<char>& theirs, std::string* why) {
  ReadOnlyFile in;
  if (!in.Open(path)) {
    *why = in.error();
    return Comparison::SourceNotOpened;
  }
  // The file must end there too.
  if (in.size() != size) return Comparison::Differs;
  // The size of the first buffer sets the step, so the second must be at least as large and
  // neither may be empty. With 4 MiB buffers a 10 MiB entry is read as 4, 4 and 2 MiB; an entry of
  // size 0 skips the loop and is the same.
  const std::size_t Chunk = mine.size();
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size - done));
    if (!in.ReadAt(done, mine.data(), n)) {
      *why = in.error();
      return Comparison::SourceNotRead;
    }
    if (!file.ReadAt(offset + done, theirs.data(), n)) {
      *why = file.readError();
      return Comparison::ArchiveNotRead;
    }
    if (std::memcmp(mine.data(), theirs.data(), n) != 0) return Comparison::Differs;
    done += n;
  }
  return Comparison::Same;
}

// A plain prefix test, which relies on the '/' at the folder's end: "maps/" takes in "maps/a" but
// not "mapsold/a".
bool Below(const std::string& name, const std::string& folder) {
  return folder.empty() || name.compare(0, folder.size(), folder) == 0;
}

}  // namespace

std::vector<std::string> AddedFolders(const std::vector<SourceGroup>& groups, bool contents) {
  std::vector<std::string> folders;
  if (contents) folders.push_back(std::string());
  for (const SourceGroup& group : groups)
    for (const SourceItem& item : group.items)
      if (item.directory) folders.push_back(StoredName(item.name) + "/");
  return folders;
}

Step PlanUpdate(const ArchiveState& archive, const std::string& into,
                const std::vector<std::string>& folders, bool deleteMissing,
                std::vector<SourceGroup>* groups, UpdatePlan* plan) {
  const std::vector<pak::PakEntry>& records = archive.file.records();
  // Each stored name once: the record a replacing add takes, the first in
  // data order.
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto found = byName.emplace(StoredRecordName(records[i]), i);
    // With several records of one name the lowest offset wins; at equal offsets the earlier record
    // stays.
    if (!found.second && records[i].offset.get() < records[found.first->second].offset.get())
      found.first->second = i;
  }
  std::unordered_set<std::string> onDisk;
  // One pair of buffers for every comparison.
  std::vector<char> mine(4 << 20), theirs(4 << 20);
  for (SourceGroup& group : *groups) {
    std::vector<SourceItem> kept;
    for (SourceItem& item : group.items) {
      // Folders are passed on without a comparison and stay out of onDisk, which holds the names
      // of files only.
      if (item.directory) {
        kept.push_back(std::move(item));
        continue;
      }
      const std::string name = into + StoredName(item.name);
      // The name is noted before the comparison, so a file that turns out unchanged or unreadable
      // still counts as on disk, and its entry is kept out of the deletions below.
      if (!onDisk.insert(name).second) {
        plan->duplicates.push_back(item.shown);
        continue;
      }
      const auto found = byName.find(name);
      if (found != byName.end()) {
        const pak::PakEntry& record = records[found->second];
        const std::uint64_t offset = record.offset.get(), size = record.size.get();
        // Sizes first: only an entry of the file's size is read.
        if (static_cast<double>(size) == item.size && pak::RangeInside(archive.file.size(), offset, size)) {
          const std::string path = group.directory + "\\" + item.name;
          std::string why;
          const Comparison comparison = Compare(archive.file, offset, size, path, mine, theirs, &why);
          switch (comparison) {
            case Comparison::Same:
              ++plan->unchanged;
              // This continue goes on with the next item, leaving this one out of kept; the break
              // for Differs leaves only the switch and reaches the push_back below.
              continue;
            case Comparison::Differs:
              break;
            // Neither unchanged nor to be added: what it holds is not known.
            case Comparison::SourceNotOpened:
            case Comparison::SourceNotRead:
              plan->unread.push_back(UnreadSource{item.shown, path, comparison == Comparison::SourceNotRead, why});
              continue;
            case Comparison::ArchiveNotRead:
              return Step::Failed("cannot read the entry " + name + " to compare it with " + item.shown +
                                  (why.empty() ? std::string() : " (" + why + ")") + "; nothing was changed");
          }
        }
      }
      kept.push_back(std::move(item));
    }
    group.items = std::move(kept);
  }
  if (!deleteMissing) return Step::Done();
  // The loop below pairs listed[i] with records[i] by position, so differing counts could delete
  // the wrong entry.
  if (archive.listed.size() != records.size())
    return Step::Failed("the listing and the directory of the archive disagree");
  std::vector<std::string> under;
  for (const std::string& folder : folders) under.push_back(into + folder);
  std::unordered_set<std::string> chosen;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string name = StoredRecordName(records[i]);
    if (onDisk.count(name) != 0) continue;
    bool inFolder = false;
    for (const std::string& folder : under) inFolder = inFolder || Below(name, folder);
    const std::string& path = archive.listed[i].path;
    // Several records can share one listed path; the set lets it be deleted once. A path
    // "maps\a.bsp" then splits into parent "maps" and name "a.bsp", and one without '\' gets an
    // empty parent.
    if (!inFolder || !chosen.insert(path).second) continue;
    const std::size_t slash = path.rfind('\\');
    ArchiveItem item;
    item.parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    item.name = slash == std::string::npos ? path : path.substr(slash + 1);
    item.directory = false;
    item.size = archive.listed[i].size;
    plan->deletions.push_back(item);
  }
  return Step::Done();
}

}  // namespace pakcli
