// What the fault sweep and the fuzz targets share about a failing platform call: the
// error a real system gives for each function, and which functions give a resource back.
#pragma once

#include "platform/platform.h"
#include "platform/posix/fault_function.h"

// The error each function fails with: one a real system gives for it.
inline DWORD TypicalError(FaultFunction function) {
  using F = FaultFunction;
  switch (function) {
    case F::CreateFileA: return ERROR_SHARING_VIOLATION;           // another program holds the file
    case F::ReadFile: return ERROR_READ_FAULT;                     // a bad sector
    case F::WriteFile: return ERROR_DISK_FULL;                     // the disk filled up
    case F::SetFilePointer: return ERROR_NEGATIVE_SEEK;            // a distance out of range
    case F::SetEndOfFile: return ERROR_DISK_FULL;                  // no room to grow the file
    case F::CloseHandle: return ERROR_INVALID_HANDLE;              // the only error it has
    case F::CreateFileMappingA: return ERROR_NOT_ENOUGH_MEMORY;    // no room for the section
    case F::MapViewOfFile: return ERROR_NOT_ENOUGH_MEMORY;         // no room in the address space
    case F::HeapAlloc: return ERROR_NOT_ENOUGH_MEMORY;             // out of memory
    case F::LoadStringA: return ERROR_RESOURCE_NAME_NOT_FOUND;     // a damaged string table
    case F::LCMapStringA: return ERROR_INSUFFICIENT_BUFFER;        // a key longer than foreseen
    default: return ERROR_ACCESS_DENIED;  // no right to read, write or delete there
  }
}

// Functions that give a resource back: when one of them fails the resource
// stays, through no fault of the caller, so the release checks do not apply.
inline bool ReleasesResource(FaultFunction function) {
  return function == FaultFunction::CloseHandle || function == FaultFunction::UnmapViewOfFile ||
         function == FaultFunction::HeapFree;
}
