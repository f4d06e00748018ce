// RecordsByCaseBlindName: the index in data order and the look-up of the
// first record of a name.
#include "modify/pack/records_by_case_blind_name.h"

#include <cstring>

#include "archive/data_order.h"
#include "modify/pack/pack_names.h"

namespace pak {

bool RecordsByCaseBlindName::Build(const OpenedArchive& archive, const Removal& removal) {
  removal_ = &removal;
  const std::uint32_t count = removal.RecordCount();
  if (!table_.Allocate(count)) return false;
  const std::uint32_t* order = removal.DataOrder();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = order[i];
    const PakEntry& entry = *ArchiveEntry(archive, record);
    std::uint32_t hash = 0;
    if (!NameKeyHash(entry.name, EntryNameLength(entry), &hash)) return true;  // walk instead
    // Never grows: room was made for every record.
    table_.Insert(hash, record);
  }
  indexed_ = true;
  return true;
}

namespace {

bool NameEquals(const PakEntry& entry, const char* name, bool* failed) {
  char recordName[PakNameSize + 1];
  const std::size_t length = EntryNameLength(entry);
  std::memcpy(recordName, entry.name, length);
  recordName[length] = '\0';
  return SamePackedName(recordName, name, failed);
}

// Of the records offered in data order, the first whose name equals `name`;
// of equal names at one offset, the lowest record number.
class FirstMatch {
 public:
  FirstMatch(const char* name, bool* failed) : name_(name), failed_(failed) {}

  // False once no later record can be the match.
  bool Offer(const OpenedArchive& archive, std::uint32_t record) {
    const PakEntry& entry = *ArchiveEntry(archive, record);
    const std::int32_t offset = DataOrderKey(entry.offset.get());
    if (found_) {
      if (offset != foundOffset_) return false;
      if (record > record_) return true;
    }
    if (NameEquals(entry, name_, failed_)) {
      found_ = true;
      record_ = record;
      foundOffset_ = offset;
    }
    return true;
  }
  // False when no record matched or a comparison failed; else the match in
  // *record.
  bool Found(std::uint32_t* record) const {
    if (found_) *record = record_;
    return found_ && !*failed_;
  }

 private:
  const char* name_;
  bool* failed_;
  bool found_ = false;
  std::uint32_t record_ = 0;
  std::int32_t foundOffset_ = 0;
};

}  // namespace

bool RecordsByCaseBlindName::Walk(const OpenedArchive& archive, const char* name,
                                  std::uint32_t* record, bool* failed) const {
  FirstMatch match(name, failed);
  const std::uint32_t* order = removal_->DataOrder();
  const std::uint32_t count = removal_->RecordCount();
  for (std::uint32_t i = 0; i < count && match.Offer(archive, order[i]); ++i) {
  }
  return match.Found(record);
}

bool RecordsByCaseBlindName::Find(const OpenedArchive& archive, const char* name,
                                  const std::uint32_t* hash, std::uint32_t* record, bool* failed) const {
  if (!indexed_ || hash == nullptr) return Walk(archive, name, record, failed);
  // Candidates of one hash come in data order, as they were inserted.
  FirstMatch match(name, failed);
  NameHashTable::Walk walk = table_.First(*hash);
  std::uintptr_t value = 0;
  while (walk.Next(&value) && match.Offer(archive, static_cast<std::uint32_t>(value))) {
  }
  return match.Found(record);
}

}  // namespace pak
