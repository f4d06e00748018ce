// File mappings and their views: CreateFileMappingA, MapViewOfFile, UnmapViewOfFile.
#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>

#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

using namespace posix_layer;

namespace {

// Views start at multiples of Win32's allocation granularity.
const std::uint64_t kAllocationGranularity = 65536;

struct View {
  std::size_t length;
  Mapping* mapping;
};

// Every mapped view by its base address, so that UnmapViewOfFile knows its length.
std::map<std::uintptr_t, View>& Views() {
  static std::map<std::uintptr_t, View> views;
  return views;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE handle, LPSECURITY_ATTRIBUTES, DWORD protection,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR) {
  if (FaultHit(FaultFunction::CreateFileMappingA)) return nullptr;
  // Mappings backed by the paging file (INVALID_HANDLE_VALUE) are not part of the subset.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (protection != PAGE_READONLY && protection != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool writable = protection == PAGE_READWRITE;
  // A read-only mapping needs read access; a read-write one needs read and write access.
  if (!file->canRead || (writable && !file->canWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info;
  if (fstat(file->fd, &info) != 0) {
    SetLastErrorFromErrno(Doing::Other);
    return nullptr;
  }
  std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0) {
    size = fileSize;
    if (size == 0) {
      SetLastError(ERROR_FILE_INVALID);  // nothing to map in an empty file
      return nullptr;
    }
  } else if (size > fileSize) {
    // A larger read-write mapping grows the file to its size; a read-only one cannot.
    if (!writable) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
      SetLastErrorFromErrno(Doing::Write);
      return nullptr;
    }
  }
  if (static_cast<std::uint64_t>(static_cast<std::size_t>(size)) != size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Mapping* mapping = new Mapping;
  mapping->file = file;
  mapping->size = static_cast<std::size_t>(size);
  mapping->writable = writable;
  RegisterMapping(mapping);
  SetLastError(ERROR_SUCCESS);  // Win32 says ERROR_ALREADY_EXISTS only for named mappings
  return mapping;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  if (FaultHit(FaultFunction::MapViewOfFile)) return nullptr;
  Mapping* mapping = FindMapping(handle);
  if (mapping == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Any access with FILE_MAP_WRITE (FILE_MAP_ALL_ACCESS too) is a read-write view; 0 and
  // FILE_MAP_READ a read-only one.
  bool write = (access & FILE_MAP_WRITE) != 0;
  if ((access & ~static_cast<DWORD>(FILE_MAP_READ | FILE_MAP_WRITE)) != 0 && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);  // copy-on-write: not in the subset
    return nullptr;
  }
  if (write && !mapping->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= mapping->size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::size_t available = mapping->size - static_cast<std::size_t>(offset);
  std::size_t length = bytes == 0 ? available : bytes;
  if (length > available) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int protect = write ? PROT_READ | PROT_WRITE : PROT_READ;
  void* base = mmap(nullptr, length, protect, MAP_SHARED, mapping->file->fd,
                    static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Views()[reinterpret_cast<std::uintptr_t>(base)] = View{length, mapping};
  ++mapping->views;
  return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  if (FaultHit(FaultFunction::UnmapViewOfFile)) return FALSE;
  // Win32 takes any address inside a view as naming that view.
  std::map<std::uintptr_t, View>& views = Views();
  std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
  std::map<std::uintptr_t, View>::iterator found = views.upper_bound(address);
  if (found == views.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --found;
  if (address - found->first >= found->second.length) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  View view = found->second;
  munmap(reinterpret_cast<void*>(found->first), view.length);
  views.erase(found);
  --view.mapping->views;
  ReleaseMappingIfUnused(view.mapping);
  return TRUE;
}
