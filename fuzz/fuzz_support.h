// What the fuzz targets share: a place on disk for each input, names in host
// form, the oracle's own reading of selected names, and the stop at the first
// violated invariant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/fault_function.h"
#include "tests/support/archive_builder.h"

class TestHost;
class TestListing;

// A directory tree made once per process: root / a chain of guard
// directories deeper than any entry name can climb / work, and in work the
// archive, the target and the source directory. An extraction that escapes
// its target lands inside the chain, where CheckOutside sees it.
class FuzzWorkspace {
 public:
  FuzzWorkspace();
  ~FuzzWorkspace();
  FuzzWorkspace(const FuzzWorkspace&) = delete;
  FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

  // Writes the archive and leaves target and source empty.
  void Reset(const std::string& archiveBytes);
  // Empties the target directory.
  void ClearTarget();
  // Stops the process unless everything below the root is the archive, or
  // lies in the target or the source directory, and no descriptor of the
  // process is still open on a file below the root.
  void CheckOutside(const char* call) const;
  // A folder below `directory` (target or source, local form) whose host
  // path is `length` characters long, made when missing; `directory` itself
  // when its path is that long already. Paths near MAX_PATH reach the
  // plug-in's limits, the same on every machine whatever the root.
  std::string FolderOfLength(const std::string& directory, std::size_t length) const;

  // The archive's bytes now ("" when it is missing).
  std::string ArchiveBytes() const;

  // Paths on the local file system.
  std::string root;
  std::string archive;
  std::string target;
  std::string source;
  // The same paths as the host passes them, with '\' between components.
  std::string hostArchive;
  std::string hostTarget;
  std::string hostSource;

 private:
  std::string work_;  // relative to root
};

// A file's bytes, mapped rather than read: an archive that an add grew to
// 2 GiB costs only the pages that are looked at. Empty when the file is
// missing or empty.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return {static_cast<const char*>(base_), size_}; }

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// Stops the process with the call's name and the violations, if any, and
// with what the input planned (see FaultPlan).
void NotePlan(const std::string& description);
// The host whose calls the report lists (null: none); a NotedHost names it
// while it lives.
void NoteHost(const TestHost* host);
struct NotedHost {
  explicit NotedHost(const TestHost& host) { NoteHost(&host); }
  ~NotedHost() { NoteHost(nullptr); }
  NotedHost(const NotedHost&) = delete;
  NotedHost& operator=(const NotedHost&) = delete;
};
void Require(const char* call, const std::vector<std::string>& violations);

// An entry name in the form the host shows it: '\' between components and
// "__$UPDIR" for a ".." component.
std::string HostForm(const std::string& archiveName);

// The components of an entry name, split at '/'.
std::vector<std::string> Components(const std::string& archiveName);

// How a host string may turn into archive form. The rules differ in one
// corner ("__$UPDIR" behind another '_'), so the oracle accepts both readings.
enum class HostString { CurrentPath, SelectedName, PackedName };
std::vector<std::string> ArchiveForms(const std::string& host, HostString kind);

// An input's parameter bytes, taken one at a time from its end, so that the
// rest of the input, from its start, stays the archive; 0 once it is used up.
class InputTail {
 public:
  InputTail(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return size_ == 0 ? 0 : data_[--size_]; }
  // The bytes not taken as parameters.
  std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// What an input asks of the platform and of the host besides its call, as the
// fault sweep does it: one function of the fault switch whose nth counted call
// fails, once or with every call from it on, with the error a system gives for
// it or another one; and the host's refusals: no free space, a refused move,
// a directory it does not make, memory it does not give, a listing record it
// refuses, and a stop at a progress step. A plan of zero bytes (an input used
// up) arms nothing and refuses nothing.
//
// Bytes, read from the input's end: the function (0 none, else 1 + its index
// in kFaultFunctions, modulo 32: the values past the list arm nothing), the
// call (1 + the byte below 192, further apart above), bit 0 persisting and
// bits 1-2 the error, then the host byte (bit 0 free space refused, bit 1
// move refused, bits 2-3 the MakeDirectory call that fails, bits 4-5 the
// AllocMemory call that fails, bits 6-7 the listing record refused), then the
// step that stops (0 none).
struct FaultPlan {
  bool armed = false;
  FaultFunction function = FaultFunction::LoadStringA;
  unsigned nth = 0;
  bool persisting = false;
  unsigned long error = 0;
  bool refuseFreeSpace = false;
  bool refuseMove = false;
  unsigned failMakeDirectoryAt = 0;
  unsigned failAllocAt = 0;
  unsigned refuseRecordAt = 0;
  unsigned stopAtStep = 0;

  // The plan in words, for the report of a violated invariant.
  std::string Describe() const;

  // Gives the host (and a listing) the plan's answers.
  void ApplyTo(TestHost& host) const;
  void ApplyTo(TestListing& listing) const;
};

FaultPlan ReadFaultPlan(InputTail& tail);

// One call of an entry point under a plan: the switch is reset and armed when
// it begins and reset when it ends. A failed release (CloseHandle,
// UnmapViewOfFile, HeapFree) leaves what it should have given back: that
// memory is not reported as a leak, and the handles and views are reclaimed
// when the call ends, so that the next input starts as the first one did.
class PlannedCall {
 public:
  explicit PlannedCall(const FaultPlan& plan);
  ~PlannedCall();
  PlannedCall(const PlannedCall&) = delete;
  PlannedCall& operator=(const PlannedCall&) = delete;
  // Ends the planned part (the destructor does it too); from then on the
  // oracle may call the platform. Returns the number of calls the switch failed.
  unsigned End();
  // Whether a call was failed, and whether a failed one gives a resource back.
  bool Faulted() const { return failures_ != 0; }
  bool ReleaseFaulted() const { return failures_ != 0 && releases_; }

 private:
  bool releases_ = false;
  bool ended_ = false;
  unsigned failures_ = 0;
};
