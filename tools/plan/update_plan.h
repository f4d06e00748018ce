// pak add --update: which files the plug-in is to add because their entries
// differ from them, and, with --delete-missing, which entries below the
// added folders have no file on disk any more.
#pragma once

#include <string>
#include <vector>

#include "tools/plan/source_items.h"
#include "tools/base/step.h"
#include "tools/plan/archive_items.h"
#include "tools/reader/archive_file.h"

namespace pakcli {

// The archive as it stands before the update: its listing (names as the host
// shows them) and its directory records, one for each listed entry.
struct ArchiveState {
  std::vector<ListedEntry> listed;
  ArchiveFile file;
};

// A file that could not be read to compare with its entry.
struct UnreadSource {
  std::string shown;
  std::string path;    // as the add opens it
  bool opened = false;  // it opened, and a read failed
  std::string why;     // the system's words
};

struct UpdatePlan {
  unsigned unchanged = 0;             // files left out: their entries hold their bytes
  std::vector<ArchiveItem> deletions; // entries whose files are gone (--delete-missing)
  // Files taken out as duplicates (shown): an earlier file of the add has
  // their stored name, and a plain add keeps only the first of a name.
  std::vector<std::string> duplicates;
  // Files left out because they could not be read to compare: their
  // entries stay as they are, and are not called unchanged.
  std::vector<UnreadSource> unread;
};

// Takes out of `groups` every file whose entry (the one the plug-in would
// replace: the first of that name regardless of case, in data order) has the
// file's size and bytes, and every file whose stored name an earlier file
// of the groups has: the first file of a name stands for it, whether it
// goes in or is unchanged, so that an update of an unchanged tree changes
// nothing. A file that cannot be read to compare goes to `unread`. `into` is
// the current path of the add in stored form, with '/' behind it unless
// empty; `folders` are the added folders in stored form below it ("" for a
// folder's contents at the top). Failed, with what to say about the
// archive, when its listing and its directory disagree or an entry to
// compare cannot be read.
Step PlanUpdate(const ArchiveState& archive, const std::string& into,
                const std::vector<std::string>& folders, bool deleteMissing,
                std::vector<SourceGroup>* groups, UpdatePlan* plan);

// The added folders of a walk in stored form: each directory item, and ""
// when a PATH stood for the contents of a folder.
std::vector<std::string> AddedFolders(const std::vector<SourceGroup>& groups, bool contents);

}  // namespace pakcli
