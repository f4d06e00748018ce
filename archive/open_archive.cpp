// OpenArchive and CloseArchive.
#include "archive/open_archive.h"

#include "archive/layout_rules.h"

namespace pak {

const OpenMode ReadOnlyMode = {GENERIC_READ, PAGE_READONLY, FILE_MAP_READ, false};
const OpenMode ReadWriteMode = {GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, FILE_MAP_WRITE, true};

OpenedArchive::~OpenedArchive() { CloseArchive(this); }

namespace {

// Every failure of the open: its message under the caption of opening. What
// was opened is closed by the archive's owner once the message is shown.
Outcome Fail(MessageId textId) { return Outcome::Failure(MsgPakArchive, textId); }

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

Outcome OpenArchive(const char* archiveName, OpenedArchive* archive, const OpenMode& mode) {
  archive->fileHandle = CreateFileA(archiveName, mode.access, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (archive->fileHandle == INVALID_HANDLE_VALUE) return Fail(MsgCannotOpenPak);

  if (!GetFileAttributesExA(archiveName, GetFileExInfoStandard, &archive->fileData))
    return Fail(MsgCannotReadAttributes);

  // Compared as a double, which is exact for every file size.
  double size = static_cast<double>(archive->fileData.nFileSizeHigh) * 4294967296.0 +
                static_cast<double>(archive->fileData.nFileSizeLow);
  if (size == 0.0) {
    if (!mode.headerForEmptyFile) {
      CloseArchive(archive);
      return Outcome::Stop(TRUE);
    }
    if (!WriteNewHeader(archive)) return Fail(MsgCannotWriteHeader);
    size = PakHeaderSize;
  } else if (!HeaderFits(static_cast<std::uint64_t>(size))) {
    return Fail(MsgIsntPakFile);
  }
  archive->size = static_cast<std::uint64_t>(size);

  archive->mappingHandle =
      CreateFileMappingA(archive->fileHandle, nullptr, mode.protection, 0, 0, nullptr);
  if (archive->mappingHandle == nullptr) return Fail(MsgCannotCreateMapping);

  archive->view = static_cast<BYTE*>(MapViewOfFile(archive->mappingHandle, mode.viewAccess, 0, 0, 0));
  if (archive->view == nullptr) return Fail(MsgCannotMapView);

  // The header rules, in the order of HeaderVerdict, each with its message.
  if (!HasPakMagic(archive->view)) return Fail(MsgIsntPakFile);
  archive->header = ReadPakHeader(archive->view);
  if (!DirectoryInsideFile(archive->header, archive->size)) return Fail(MsgCorruptedData);
  return Outcome::GoOn();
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
