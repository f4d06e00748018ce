// Internals shared by the files of the POSIX layer: handle objects, errno mapping, paths.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/posix/win32_subset.h"

namespace posix_layer {

// What a failed system call was doing, where Win32 gives different codes for one errno.
enum class Doing { Other, Read, Write, CreateFile, CreateDirectory, RemoveDirectory };

// The Win32 code for errno `error`; `path` (native form) tells ERROR_FILE_NOT_FOUND from
// ERROR_PATH_NOT_FOUND: a missing file whose parent directory is missing too is a missing path.
DWORD Win32Error(int error, Doing doing, const std::string& path = std::string());

// SetLastError(Win32Error(errno, ...)).
void SetLastErrorFromErrno(Doing doing, const std::string& path = std::string());

// An ANSI name with '/' for every '\'. Nothing else of Win32 path syntax is applied.
std::string ForwardSlashes(const char* name);

// The name as the system calls take it: ForwardSlashes, in UTF-8.
std::string NativePath(const char* name);

enum class HandleKind { File, Mapping };

struct HandleObject {
  HandleKind kind;
  bool handleOpen = true;  // false once CloseHandle ran; the object may live on for a mapping
};

// An opened file, the counterpart of an NT file object. Its sharing record and lock live
// while its handle is open; the descriptor lives on while mappings of it exist.
struct OpenFile : HandleObject {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  bool canRead = false;
  bool canWrite = false;
  DWORD shareMode = 0;
  bool locked = false;  // holds a flock (opens with read or write access do)
  int mappings = 0;     // live Mapping objects made from this handle
  // Live read-write mappings: after the handle is closed they still count as a reader and
  // writer that shares reading and writing (measured on Wine; read-only ones do not count).
  int writableMappings = 0;
};

// A file mapping: its handle, or any of its views, keeps it alive.
struct Mapping : HandleObject {
  OpenFile* file = nullptr;
  std::size_t size = 0;
  bool writable = false;
  int views = 0;
};

// The object behind a handle, or null when `handle` is none of ours or is closed.
HandleObject* FindHandle(HANDLE handle);
OpenFile* FindFile(HANDLE handle);
Mapping* FindMapping(HANDLE handle);

// Starts tracking a new object as an open handle.
void RegisterFile(OpenFile* file);
void RegisterMapping(Mapping* mapping);

// True when a live open of the same file (by device and inode) conflicts, by Win32's
// sharing rules, with a new open for `canRead`/`canWrite` sharing `shareMode`.
bool SharingConflict(dev_t device, ino_t inode, bool canRead, bool canWrite, DWORD shareMode);

// True while a mapping of the file exists (through any handle of it).
bool FileHasMapping(dev_t device, ino_t inode);

// Called when a view goes away: destroys the mapping once its handle is closed and it has
// no views left, and the file with it when nothing else holds it.
void ReleaseMappingIfUnused(Mapping* mapping);

// For FaultReclaimLeftovers: unmaps every view, then closes every open handle.
void UnmapEveryView();
void CloseEveryHandle();

}  // namespace posix_layer
