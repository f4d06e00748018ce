// OpenArchive and CloseArchive.
#include "archive/open_archive.h"

#include "archive/layout_rules.h"
#include "hostapi/host_interface.h"
#include "hostapi/load_message.h"

namespace pak {

const OpenMode ReadOnlyMode = {GENERIC_READ, PAGE_READONLY, FILE_MAP_READ, false};
const OpenMode ReadWriteMode = {GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, FILE_MAP_WRITE, true};

OpenedArchive::~OpenedArchive() { CloseArchive(this); }

namespace {

// Every failure of the open: its message, then whatever was opened is closed.
OpenResult Fail(OpenedArchive* archive, HostServices* host, MessageId textId) {
  ReportMessage(host, MsgPakArchive, textId, StyleError);
  CloseArchive(archive);
  return OpenResult::Failed;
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

OpenResult OpenArchive(const char* archiveName, OpenedArchive* archive, HostServices* host,
                       const OpenMode& mode) {
  archive->fileHandle = CreateFileA(archiveName, mode.access, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (archive->fileHandle == INVALID_HANDLE_VALUE) return Fail(archive, host, MsgCannotOpenPak);

  if (!GetFileAttributesExA(archiveName, GetFileExInfoStandard, &archive->fileData))
    return Fail(archive, host, MsgCannotReadAttributes);

  // Compared as a double, which is exact for every file size.
  double size = static_cast<double>(archive->fileData.nFileSizeHigh) * 4294967296.0 +
                static_cast<double>(archive->fileData.nFileSizeLow);
  if (size == 0.0) {
    if (!mode.headerForEmptyFile) {
      CloseArchive(archive);
      return OpenResult::EmptyFile;
    }
    if (!WriteNewHeader(archive)) return Fail(archive, host, MsgCannotWriteHeader);
    size = PakHeaderSize;
  } else if (!HeaderFits(static_cast<std::uint64_t>(size))) {
    return Fail(archive, host, MsgIsntPakFile);
  }
  archive->size = static_cast<std::uint64_t>(size);

  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, mode.protection, 0, 0, nullptr);
  if (archive->mappingHandle == nullptr) return Fail(archive, host, MsgCannotCreateMapping);

  archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, mode.viewAccess, 0, 0, 0));
  if (archive->view == nullptr) return Fail(archive, host, MsgCannotMapView);

  // The header rules, in the order of HeaderVerdict, each with its message.
  if (!HasPakMagic(archive->view)) return Fail(archive, host, MsgIsntPakFile);
  archive->header = ReadPakHeader(archive->view);
  if (!DirectoryInsideFile(archive->header, archive->size)) return Fail(archive, host, MsgCorruptedData);
  return OpenResult::Opened;
}

void UnmapArchive(OpenedArchive* archive) {
  if (archive->view != nullptr) UnmapViewOfFile(archive->view);
  if (archive->mappingHandle != nullptr) CloseHandle(archive->mappingHandle);
  archive->view = nullptr;
  archive->mappingHandle = nullptr;
}

void CloseArchive(OpenedArchive* archive) {
  UnmapArchive(archive);
  if (archive->fileHandle != INVALID_HANDLE_VALUE) CloseHandle(archive->fileHandle);
  archive->fileHandle = INVALID_HANDLE_VALUE;
}

}  // namespace pak
