// WriteEntryFile: convert the name, check where it lands, make its directory,
// create the file and write the data in one call from the view.
#include "extract/write_entry_file.h"

#include "archive/archive_view.h"
#include "archive/name_conversion.h"
#include "extract/target_path_check.h"
#include "hostapi/load_message.h"

namespace pak {

namespace {

void ShowUpdirWarning(void* host) {
  static_cast<HostServices*>(host)->SetProgressText(LoadMessage(MsgUpdirWarning));
}

}  // namespace

MessageId WriteEntryFile(const char* name, char* pathBuffer, std::size_t prefixLength,
                         const PakEntry* entry, HostServices* host, const BYTE* view,
                         std::uint64_t viewSize) {
  const BYTE* const data = EntryDataIn(view, viewSize, *entry);
  if (data == nullptr) return MsgCorruptedData;
  if (prefixLength == 0 || prefixLength >= MAX_PATH) return MsgCannotCreateTargetFile;

  // The host form of the name behind the prefix; each ".." component is
  // written as "__$UPDIR", with a warning line.
  char* const relative = pathBuffer + prefixLength;
  ArchiveToHostTrack track;
  const bool fits = ArchiveToHostPath(name, entry->name, entry->name + EntryNameLength(*entry),
                                      relative, MAX_PATH - prefixLength, ArchiveToHostCopy::Writer,
                                      &track, ShowUpdirWarning, host);
  if (!fits || !NameStaysBelow(relative) || !PathResolvesBelow(pathBuffer, prefixLength))
    return MsgCannotCreateTargetFile;

  // Only the deepest directory is asked for; the host makes the ones above.
  if (track.lastSeparator != nullptr) {
    *track.lastSeparator = '\0';
    const int made = host->MakeDirectory(pathBuffer, 1);
    *track.lastSeparator = '\\';
    if (made == 0) return MsgCannotCreateTargetDirectory;
  }

  // CREATE_NEW leaves a file that is already there untouched.
  HANDLE file = CreateFileA(pathBuffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return MsgCannotCreateTargetFile;

  // One write straight from the view.
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, data, entry->size.get(), &written, nullptr);
  CloseHandle(file);
  if (!wrote) return MsgCannotWriteTargetFile;
  return MsgNone;
}

}  // namespace pak
