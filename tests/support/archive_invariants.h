// The invariants every call of an entry point keeps, checked from outside on
// files and on the test host: the shape of a changed archive, handles and
// views released, nothing written outside the target, the host left tidy.
// Each check returns one line per violation; an empty list means it holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tests/support/archive_builder.h"

class TestHost;

// What a call may have done to an archive besides keeping every entry.
struct AllowedChange {
  // Entries listed before that the call may have removed or replaced; none
  // when empty.
  std::function<bool(const ParsedEntry&)> mayRemove;

  // Entries listed before that the call may have replaced: each is still
  // listed with its bytes, or an added file of its name (as `sameName` rates
  // names) is listed in its place; one such record stands for every replaced
  // entry of its name.
  std::function<bool(const ParsedEntry&)> mayReplace;

  // Files the call may have added: a new record names one of them (as
  // `sameName` rates names) and holds a prefix of its bytes, since a
  // source file may be shorter or longer than its reported size.
  struct File {
    std::string name;
    std::string data;
  };
  std::vector<File> added;
  std::function<bool(const std::string&, const std::string&)> sameName;

  // A replacement holds the whole bytes of its added file, not a prefix:
  // a replaced entry keeps its old bytes or gets its complete new ones.
  bool wholeReplacements = false;
};

// A name as the listing shows it, the tests' own statement of the rule: split
// at '/' and '\' alike, without empty components in front of the last one,
// joined by '/'.
std::string ShownForm(const std::string& name);

// Names as packing rates them when it looks for an entry to replace: as the
// listing shows them ('\' a separator like '/', no empty component), equal
// regardless of case (CompareStringA with NORM_IGNORECASE). It calls the
// platform: use it with the fault switch disarmed.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// The archive's bytes before and after a call. Unchanged bytes always pass.
// A changed file must open (magic, directory inside the file), hold whole
// records, keep every record's data (even those of size 0: their offset at
// most the file size) inside the file with no two non-empty
// entries sharing a byte or overlapping the header or the directory, still
// list every entry that was neither removed nor replaced with its bytes,
// and list nothing else than entries from before and allowed added files.
std::vector<std::string> CheckArchiveChange(std::string_view before, std::string_view after,
                                            const AllowedChange& allowed);

// No handle or view of the archive is left: it opens exclusively again and,
// on Linux, no descriptor or mapping of the process refers to it. A missing
// file passes. Call it with the fault switch disarmed: it opens the file.
std::vector<std::string> CheckReleased(const std::string& archivePath);

// No file descriptor of the process refers to a file below `root`: the
// sources, the extracted files and every temporary file of a call are closed
// again. Checks nothing where the system does not show descriptors (Windows).
std::vector<std::string> CheckNoDescriptorBelow(const std::string& root);

// Every file and directory below `root` is one of `allowed` (paths relative
// to `root`, '/'-separated), lies below one of them, or is a directory on the
// way to one of them.
std::vector<std::string> CheckNothingOutside(const std::string& root,
                                             const std::vector<std::string>& allowed);

// Every file below `target` holds the data of an entry of the archive, or a
// prefix of it (a write that failed part-way; an empty file always passes).
std::vector<std::string> CheckExtractedFiles(const std::string& target,
                                             const std::string& archiveBytes);

// The host after a call: every progress display that was opened was closed,
// no memory from AllocMemory is outstanding, at most one error was shown, and
// a FALSE came with a message unless `quietFalse` allows one.
std::vector<std::string> CheckHostAfterCall(const TestHost& host, BOOL result, bool quietFalse);

// The violations joined into one text, for a test's failure message.
std::string JoinViolations(const std::vector<std::string>& violations);
