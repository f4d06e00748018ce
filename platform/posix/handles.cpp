// HANDLEs: the table of live file and mapping objects, Win32's sharing rules, CloseHandle.
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

namespace posix_layer {

namespace {

// Every handle that is open now. A handle is the address of its object, so a closed or
// foreign value is told apart by looking it up here.
std::set<HandleObject*>& OpenHandles() {
  static std::set<HandleObject*> handles;
  return handles;
}

// Every OpenFile still alive: with its handle open, or kept by a mapping.
std::vector<OpenFile*>& LiveFiles() {
  static std::vector<OpenFile*> files;
  return files;
}

void DestroyFile(OpenFile* file) {
  std::vector<OpenFile*>& files = LiveFiles();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
  close(file->fd);
  delete file;
}

void DestroyFileIfUnused(OpenFile* file) {
  if (!file->handleOpen && file->mappings == 0) DestroyFile(file);
}

}  // namespace

HandleObject* FindHandle(HANDLE handle) {
  HandleObject* object = static_cast<HandleObject*>(handle);
  return OpenHandles().count(object) != 0 ? object : nullptr;
}

OpenFile* FindFile(HANDLE handle) {
  HandleObject* object = FindHandle(handle);
  return object != nullptr && object->kind == HandleKind::File ? static_cast<OpenFile*>(object)
                                                               : nullptr;
}

Mapping* FindMapping(HANDLE handle) {
  HandleObject* object = FindHandle(handle);
  return object != nullptr && object->kind == HandleKind::Mapping ? static_cast<Mapping*>(object)
                                                                  : nullptr;
}

void RegisterFile(OpenFile* file) {
  file->kind = HandleKind::File;
  file->handleOpen = true;
  LiveFiles().push_back(file);
  OpenHandles().insert(file);
}

void RegisterMapping(Mapping* mapping) {
  mapping->kind = HandleKind::Mapping;
  mapping->handleOpen = true;
  ++mapping->file->mappings;
  if (mapping->writable) ++mapping->file->writableMappings;
  OpenHandles().insert(mapping);
}

bool SharingConflict(dev_t device, ino_t inode, bool canRead, bool canWrite, DWORD shareMode) {
  // An open without read or write access takes no part in sharing, either way (as in NT).
  if (!canRead && !canWrite) return false;
  for (const OpenFile* other : LiveFiles()) {
    if (other->device != device || other->inode != inode) continue;
    bool otherReads = other->canRead, otherWrites = other->canWrite;
    DWORD otherShares = other->shareMode;
    if (!other->handleOpen) {
      if (other->writableMappings == 0) continue;
      otherReads = otherWrites = true;
      otherShares = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    if (!otherReads && !otherWrites) continue;
    if (canRead && (otherShares & FILE_SHARE_READ) == 0) return true;
    if (canWrite && (otherShares & FILE_SHARE_WRITE) == 0) return true;
    if (otherReads && (shareMode & FILE_SHARE_READ) == 0) return true;
    if (otherWrites && (shareMode & FILE_SHARE_WRITE) == 0) return true;
  }
  return false;
}

bool FileHasMapping(dev_t device, ino_t inode) {
  for (const OpenFile* file : LiveFiles()) {
    if (file->device == device && file->inode == inode && file->mappings > 0) return true;
  }
  return false;
}

void ReleaseMappingIfUnused(Mapping* mapping) {
  if (mapping->handleOpen || mapping->views > 0) return;
  OpenFile* file = mapping->file;
  --file->mappings;
  if (mapping->writable) --file->writableMappings;
  delete mapping;
  if (!file->handleOpen && file->writableMappings == 0 && file->locked) {
    flock(file->fd, LOCK_UN);
    file->locked = false;
  }
  DestroyFileIfUnused(file);
}

}  // namespace posix_layer

using namespace posix_layer;

BOOL CloseHandle(HANDLE object) {
  if (FaultHit(FaultFunction::CloseHandle)) return FALSE;
  // Win32 takes INVALID_HANDLE_VALUE as the current process's pseudo-handle: nothing to close.
  if (object == INVALID_HANDLE_VALUE) return TRUE;
  HandleObject* found = FindHandle(object);
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  OpenHandles().erase(found);
  found->handleOpen = false;
  if (found->kind == HandleKind::File) {
    OpenFile* file = static_cast<OpenFile*>(found);
    // The handle's sharing ends with it, even while a mapping keeps the descriptor; a
    // read-write mapping goes on as a sharing reader and writer (measured on Wine).
    if (file->locked) {
      if (file->writableMappings > 0) {
        flock(file->fd, LOCK_SH | LOCK_NB);
      } else {
        // Without a mapping the descriptor is closed below, which releases
        // its lock: one system call less for every file.
        if (file->mappings > 0) flock(file->fd, LOCK_UN);
        file->locked = false;
      }
    }
    DestroyFileIfUnused(file);
  } else {
    ReleaseMappingIfUnused(static_cast<Mapping*>(found));
  }
  return TRUE;
}

void posix_layer::CloseEveryHandle() {
  while (!OpenHandles().empty()) CloseHandle(*OpenHandles().begin());
}
