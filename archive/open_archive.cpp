// OpenArchive and CloseArchive.
#include "archive/open_archive.h"

#include "plugin/host/host_interface.h"
#include "plugin/host/load_message.h"

const OpenMode ReadOnlyMode = {GENERIC_READ, PAGE_READONLY, FILE_MAP_READ};
const OpenMode ReadWriteMode = {GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, FILE_MAP_WRITE};

namespace {

void Report(HostServices* host, unsigned textId) {
  ReportMessage(host, MsgPakArchive, textId, StyleError);
}

// Gives an empty file opened for writing the header of an archive without entries.
bool WriteNewHeader(OpenedArchive* archive) {
  archive->header = PakHeader{PakMagic, PakHeaderSize, 0};
  BYTE bytes[PakHeaderSize];
  WritePakHeader(bytes, archive->header);
  DWORD written = 0;
  if (!WriteFile(archive->fileHandle, bytes, PakHeaderSize, &written, nullptr)) return false;
  return SetEndOfFile(archive->fileHandle) != FALSE;
}

}  // namespace

int OpenArchive(const char* archiveName, OpenedArchive* archive, HostServices* host,
                const OpenMode& mode) {
  archive->fileHandle = CreateFileA(archiveName, mode.access, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  archive->mappingHandle = nullptr;
  archive->view = nullptr;
  if (archive->fileHandle == INVALID_HANDLE_VALUE) {
    Report(host, MsgCannotOpenPak);
    return OpenFailed;
  }

  if (!GetFileAttributesExA(archiveName, GetFileExInfoStandard, &archive->fileData)) {
    Report(host, MsgCannotReadAttributes);
    CloseHandle(archive->fileHandle);
    return OpenFailed;
  }

  // Compared as a double, which is exact for every file size.
  double size = static_cast<double>(archive->fileData.nFileSizeHigh) * 4294967296.0 +
                static_cast<double>(archive->fileData.nFileSizeLow);
  if (size == 0.0) {
    if (&mode != &ReadWriteMode) {
      CloseHandle(archive->fileHandle);
      return OpenEmptyFile;
    }
    if (!WriteNewHeader(archive)) {
      Report(host, MsgCannotWriteHeader);
      CloseHandle(archive->fileHandle);
      return OpenFailed;
    }
    size = PakHeaderSize;
  } else if (size < PakHeaderSize) {
    Report(host, MsgIsntPakFile);
    CloseHandle(archive->fileHandle);
    return OpenFailed;
  }
  archive->size = static_cast<std::uint64_t>(size);

  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, mode.protection, 0, 0, nullptr);
  if (archive->mappingHandle == nullptr) {
    Report(host, MsgCannotCreateMapping);
    CloseHandle(archive->fileHandle);
    return OpenFailed;
  }

  archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, mode.viewAccess, 0, 0, 0));
  if (archive->view == nullptr) {
    Report(host, MsgCannotMapView);
    CloseHandle(archive->mappingHandle);
    CloseHandle(archive->fileHandle);
    return OpenFailed;
  }

  if (LoadU32(archive->view) != PakMagic) {
    Report(host, MsgIsntPakFile);
    CloseArchive(archive);
    return OpenFailed;
  }
  archive->header = ReadPakHeader(archive->view);

  const std::uint64_t dirEnd =
      static_cast<std::uint64_t>(archive->header.dirOffset) + archive->header.dirLength;
  if (dirEnd > archive->size) {
    Report(host, MsgCorruptedData);
    CloseArchive(archive);
    return OpenFailed;
  }
  return OpenDone;
}

void CloseArchive(OpenedArchive* archive) {
  UnmapViewOfFile(archive->view);
  CloseHandle(archive->mappingHandle);
  CloseHandle(archive->fileHandle);
  archive->view = nullptr;
  archive->mappingHandle = nullptr;
  archive->fileHandle = INVALID_HANDLE_VALUE;
}
