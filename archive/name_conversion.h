// Conversion between entry names in archive form ('/' separators, ".."
// components) and paths in host form ('\' separators, "__$UPDIR").
#pragma once

#include <cstddef>

namespace pak {

// The name under which the host sees a ".." component.
extern const char UpdirName[];  // "__$UPDIR"
constexpr std::size_t UpdirLength = 8;

// ---- Archive form to host form ----

// The listing and the entry writer convert alike: a '\' stored in a name
// separates like '/', for the split of the listing, for ".." components and
// for the directories the writer makes.

// What a caller learns while a name is converted.
struct ArchiveToHostTrack {
  char* lastSeparator;    // the '\' last written for a separator, or null when none
  std::size_t nameLength; // characters written since that separator
  char* dotEnd;           // just behind the last '.' written since it, or null
};

// Called once per ".." component written as "__$UPDIR".
typedef void (*UpdirReplaced)(void* context);

// The part of a stored name to convert: from `from` up to `end` (its
// terminator or the end of its field); `name` is the start of the entry's
// whole name, for the test whether `from` starts a component.
struct StoredNamePart {
  const char* name;
  const char* from;
  const char* end;
};

// Whom a conversion tells of each "__$UPDIR" it writes (no one when
// `onReplace` is null).
struct ArchiveToHostRules {
  UpdirReplaced onReplace = nullptr;
  void* context = nullptr;
};

// Converts `part` into out[0 .. outSize), zero-terminated, and tells `track`
// (when given) what it wrote. Returns false, with out holding as much as
// fitted, when the result and its terminator do not fit.
[[nodiscard]] bool ArchiveToHostPath(const StoredNamePart& part, char* out, std::size_t outSize,
                                     const ArchiveToHostRules& rules, ArchiveToHostTrack* track);

// ---- Host form to archive form ----

// The host strings that are converted, each with its own rules.
enum class HostPathVariant {
  CurrentPath,    // one leading '\' dropped, '\' to '/', "__$UPDIR" anywhere, '/' appended
  EntryPath,      // as CurrentPath, without the appended '/'
  MaskItem,       // nothing dropped, '\' to '/', "__$UPDIR" anywhere (see below)
  SelectedName,   // extraction and deletion: only a leading "__$UPDIR" converted, '\' kept
  PackedName,     // packing: '\' to '/', "__$UPDIR" anywhere, nothing dropped or appended
};

// What a conversion to archive form wrote.
struct ArchiveFormPath {
  bool fits;              // false: out holds, terminated, what fitted, and nothing below counts
  std::size_t length;     // characters written, the terminator not counted
  bool hasSlash;          // a '/' was written; the one appended to a current path does not count
  std::size_t lastSlash;  // where the last of them was written
};

// Converts input[0 .. inputLength) into out[0 .. outSize), zero-terminated.
// For MaskItem, `endIsListEnd` says whether the item ends the whole list:
// "__$UPDIR" at the end of an item becomes ".." only then.
[[nodiscard]] ArchiveFormPath HostToArchivePath(const char* input, std::size_t inputLength,
                                                HostPathVariant variant, char* out,
                                                std::size_t outSize, bool endIsListEnd = true);

}  // namespace pak
