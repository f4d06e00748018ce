// ParseMaskList: count, allocate, convert and prepare each mask.
#include "extract/parse_mask_list.h"

#include <climits>
#include <cstring>

#include "archive/name_conversion.h"

namespace pak {

Outcome ParseMaskList(MaskTable* table, const char* masks, HostServices* host) {
  std::uint64_t count = 1;
  for (const char* p = masks; *p != '\0'; ++p)
    if (*p == ';') ++count;
  if (count > INT_MAX || !table->slots_.Allocate(count * MaskTableSlotSize))
    return Outcome::Failure(MsgPakArchive, MsgLowMemory);
  table->count_ = static_cast<std::size_t>(count);

  const char* item = masks;
  for (std::size_t k = 0;; ++k) {
    const char* end = std::strchr(item, ';');
    const bool endsList = end == nullptr;
    if (endsList) end = item + std::strlen(item);
    // A mask too long for the buffer is left empty: it could match no entry
    // name anyway.
    char work[MAX_PATH];
    const ArchiveFormPath mask = HostToArchivePath(item, static_cast<std::size_t>(end - item),
                                                   HostPathVariant::MaskItem, work, sizeof work,
                                                   endsList);
    if (!mask.fits) work[0] = '\0';
    host->CompileMask(table->slots_.get() + MaskTableSlotSize * k, work);
    if (endsList) break;
    item = end + 1;
  }
  return Outcome::GoOn();
}

}  // namespace pak
