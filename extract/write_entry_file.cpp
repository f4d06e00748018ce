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

// A failure of the writer, under the caption of extraction.
Outcome WriterFailure(MessageId text) { return Outcome::Failure(MsgExtractingCaption, text); }

}  // namespace

Outcome WriteEntryFile(HostServices* host, const OpenedArchive& archive, const PakEntry& entry,
                       const char* name, TargetPath* target) {
  const BYTE* const data = EntryDataIn(archive.view, archive.size, entry);
  const std::size_t prefixLength = target->prefixLength;
  char* const pathBuffer = target->text;
  if (data == nullptr) return WriterFailure(MsgCorruptedData);
  if (prefixLength == 0 || prefixLength >= MAX_PATH)
    return WriterFailure(MsgCannotCreateTargetFile);

  // The host form of the name behind the prefix; each ".." component is
  // written as "__$UPDIR", with a warning line.
  char* const relative = pathBuffer + prefixLength;
  ArchiveToHostTrack track;
  const StoredNamePart part{entry.name, name, entry.name + EntryNameLength(entry)};
  const ArchiveToHostRules rules{ShowUpdirWarning, host};
  const bool fits = ArchiveToHostPath(part, relative, MAX_PATH - prefixLength, rules, &track);
  if (!fits || !NameStaysBelow(relative) || !PathResolvesBelow(pathBuffer, prefixLength))
    return WriterFailure(MsgCannotCreateTargetFile);

  // Only the deepest directory is asked for; the host makes the ones above.
  if (track.lastSeparator != nullptr) {
    *track.lastSeparator = '\0';
    const int made = host->MakeDirectory(pathBuffer, 1);
    *track.lastSeparator = '\\';
    if (made == 0) return WriterFailure(MsgCannotCreateTargetDirectory);
  }

  // CREATE_NEW leaves a file that is already there untouched.
  HANDLE file = CreateFileA(pathBuffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return WriterFailure(MsgCannotCreateTargetFile);

  // One write straight from the view.
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, data, entry.size.get(), &written, nullptr);
  CloseHandle(file);
  if (!wrote) return WriterFailure(MsgCannotWriteTargetFile);
  return Outcome::GoOn();
}

}  // namespace pak
