// What a command keeps count of from the plug-in's calls: the host reports
// each step that finished a file or an entry, each file left out and each
// message it says, and keeps no count itself.
#pragma once

#include <set>
#include <string>

#include "hostapi/message_ids.h"
#include "tools/host/message_event.h"
#include "tools/plan/source_items.h"

namespace pakcli {

// Why add left a file out before the plug-in saw it.
enum class SkipKind {
  NotRegular,     // neither a file nor a folder, or a link to a folder
  Unreadable,     // does not open or read
  NotInCodePage,  // the ANSI code page cannot hold its name
  Backslash,      // its name holds a '\', a separator to the archive
  Duplicate,      // an earlier file of the add has its name regardless of case
  PathTooLong,    // its path is longer than the plug-in takes
  NotAdded,       // a failure stopped the add before it was in
  TooLong         // the plug-in left it out for its long name
};

// A source at which packing stopped: it did not open (MsgCannotOpenSource)
// or read (MsgCannotReadSource) when its turn came.
struct FailedSource {
  SourceItem item;
  pak::MessageId message;
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // A call of the plug-in begins.
  virtual void CallBegins() {}
  // A message about the call was said (a question is asked, not told).
  virtual void Told(const MessageEvent&) {}
  // Add: the file handed over under `name` is in the archive.
  virtual void Added(const std::string&) {}
  // Add: an entry was removed, one that an added file replaces or a deletion.
  virtual void Removed(bool) {}
  // Add: `shown` is left out, for `kind`.
  virtual void LeftOut(const std::string&, SkipKind) {}
  // Add: packing stopped at `failed`; true when the command names it, so
  // that the plug-in's message is held back.
  virtual bool SourceFailed(const FailedSource&) { return false; }
  // Add: true unless the note `id` (a long name, a duplicate) about `shown`
  // was said in an earlier call of the command, which hands later files
  // again after a failed source.
  virtual bool FirstNote(pak::MessageId, const std::string&) { return true; }

  // Extraction: the entry shown as `shown` was written below the temporary
  // folder as `written` (host form, relative to it).
  virtual void Written(const std::string& /*written*/, const std::string& /*shown*/) {}
  // Extraction: what the call wrote was moved into `target` (host form), all
  // but `stayed` (relative paths).
  virtual void Moved(const std::string& /*target*/, const std::set<std::string>& /*stayed*/) {}
  // Extraction: the entry that an earlier call of the command delivered to
  // `path` (host form); null when none did.
  virtual const std::string* DeliveredAt(const std::string&) const { return nullptr; }
};

}  // namespace pakcli
