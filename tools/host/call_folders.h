// The folders of an extraction's calls, as the command that extracts keeps
// them: the host hands the plug-in's directory requests on and holds none
// of their state itself.
#pragma once

#include <string>

#include "hostapi/message_ids.h"

namespace pakcli {

// What the writer's failure at an entry comes to.
struct WriterFailure {
  // The entry is to be asked for again (its folder is one that Windows
  // writes under another name): the plug-in's message is held back.
  bool askAgain = false;
  // Why, behind the plug-in's message: " (...)", or empty.
  std::string reason;
};

class CallFolders {
 public:
  virtual ~CallFolders() = default;
  // A call of the plug-in begins, and one ends: what the call left is
  // removed, so that no temporary folder stays in the target.
  virtual void CallBegins() = 0;
  virtual void CallEnds() = 0;
  // The plug-in checks the free space of `directory` (host form), the
  // temporary folder it extracts into.
  virtual void TemporaryFolderIs(const std::string& directory) = 0;
  // That folder in this call; empty before the check.
  virtual const std::string& temporaryFolder() const = 0;
  // The plug-in asks for `directory` (host form); false when it is refused
  // or cannot be made.
  virtual bool MakeDirectory(const std::string& directory) = 0;
  // The plug-in removes a tree.
  virtual void TreeRemoved() = 0;
  // Before the plug-in's move of `source` into `target` (host form): true
  // when the source took the target's place whole; else *from says where
  // the files to move item by item are (the source, unless an attempt to
  // put it in the target's place left them elsewhere).
  virtual bool MovedInPlace(const std::string& source, const std::string& target, std::string* from) = 0;
  // The move of `source` failed: the call's end removes what stayed.
  virtual void MoveLeft(const std::string& source) = 0;
  // The writer could not create or write `entry` (its name in the archive,
  // from the current path) for the message `id`.
  virtual WriterFailure WriterFailed(pak::MessageId id, const std::string& entry) = 0;
};

}  // namespace pakcli
