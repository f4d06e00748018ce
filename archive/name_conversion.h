// Conversion between entry names in archive form ('/' separators, ".."
// components) and paths in host form ('\' separators, "__$UPDIR").
#pragma once

#include <cstddef>

namespace pak {

// The name under which the host sees a ".." component.
extern const char UpdirName[];  // "__$UPDIR"
constexpr std::size_t UpdirLength = 8;

// ---- Archive form to host form ----

// Which copy of the conversion runs: the listing's sees only '/' as a
// separator; the entry writer's also takes a '\' stored in a name for one,
// for ".." components and for the directories it makes.
enum class ArchiveToHostCopy { Listing, Writer };

// What a caller learns while a name is converted.
struct ArchiveToHostTrack {
  char* lastSeparator;    // the '\' last written for a separator, or null when none
  std::size_t nameLength; // characters written since that separator
  char* dotEnd;           // just behind the last '.' written since it, or null
};

// Called once per ".." component written as "__$UPDIR".
typedef void (*UpdirReplaced)(void* context);

// Converts the name from `start` up to `nameEnd` (its terminator or the end of
// its field) into out[0 .. outSize), zero-terminated. `nameStart` is the start
// of the entry's whole name, for the component test. Returns false, with out
// holding as much as fitted, when the result and its terminator do not fit.
bool ArchiveToHostPath(const char* start, const char* nameStart, const char* nameEnd, char* out,
                       std::size_t outSize, ArchiveToHostCopy copy, ArchiveToHostTrack* track,
                       UpdirReplaced onReplace, void* context);

// ---- Host form to archive form ----

// The host strings that are converted, each with its own rules.
enum class HostPathVariant {
  CurrentPath,    // one leading '\' dropped, '\' to '/', "__$UPDIR" anywhere, '/' appended
  EntryPath,      // as CurrentPath, without the appended '/'
  MaskItem,       // nothing dropped, '\' to '/', "__$UPDIR" anywhere (see below)
  SelectedName,   // extraction and deletion: only a leading "__$UPDIR" converted, '\' kept
  PackedName,     // packing: '\' to '/', "__$UPDIR" anywhere, nothing dropped or appended
};

// Converts input[0 .. inputLength) into out[0 .. outSize), zero-terminated,
// and returns the number of characters written (the terminator not counted),
// or -1 when they do not fit (out then holds, terminated, what fitted). For MaskItem,
// `endIsListEnd` says whether the item ends the whole list: "__$UPDIR" at the
// end of an item becomes ".." only then. `lastSlash`, when given, receives the
// offset of the last '/' written (or -1); the '/' appended to a
// current path does not count.
int HostToArchivePath(const char* input, std::size_t inputLength, HostPathVariant variant,
                      char* out, std::size_t outSize, bool endIsListEnd = true,
                      int* lastSlash = nullptr);

}  // namespace pak
