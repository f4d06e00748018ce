// File mappings and their views: CreateFileMappingA, MapViewOfFile, UnmapViewOfFile,
// and MoveMemory, which prepares the pages of a view that it is about to write.
#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
  bool writable;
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
  Views()[reinterpret_cast<std::uintptr_t>(base)] = View{length, mapping, write};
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

void posix_layer::UnmapEveryView() {
  while (!Views().empty()) UnmapViewOfFile(reinterpret_cast<LPCVOID>(Views().begin()->first));
}

namespace {

// The writable view that holds [address, address + length), or null.
const View* WritableViewHolding(std::uintptr_t address, std::size_t length) {
  std::map<std::uintptr_t, View>& views = Views();
  std::map<std::uintptr_t, View>::iterator found = views.upper_bound(address);
  if (found == views.begin()) return nullptr;
  --found;
  const std::size_t into = address - found->first;
  if (!found->second.writable || into > found->second.length ||
      length > found->second.length - into)
    return nullptr;
  return &found->second;
}

// Faults in, writable, every page of [address, address + length) in one
// call. The move writes into each of these pages anyway, so nothing is
// dirtied that it would not dirty; one call spares the move a write fault
// per page. Only a speed-up: where the kernel lacks it, the move faults as before.
void PrepareWrite(std::uintptr_t address, std::size_t length) {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = address / page * page;
  const std::uintptr_t end = (address + length + page - 1) / page * page;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace

void MoveMemory(void* destination, const void* source, SIZE_T length) {
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(destination);
  if (length == 0 || WritableViewHolding(to, length) == nullptr) {
    std::memmove(destination, source, length);
    return;
  }
  // In pieces, each prepared just before the move writes it: a prepared page
  // is dirty at once, and one that the system wrote back before the move
  // reached it would go to disk twice. Toward lower addresses the pieces go
  // up, toward higher ones down, so that no piece overwrites source bytes of
  // a later one.
  constexpr std::size_t Piece = 64 << 20;
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(source);
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(Piece, length - done);
    const std::size_t at = to <= from ? done : length - done - n;
    PrepareWrite(to + at, n);
    std::memmove(reinterpret_cast<void*>(to + at), reinterpret_cast<const void*>(from + at), n);
    done += n;
  }
}
