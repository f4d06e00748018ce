// RecordsByCaseBlindName: the index in data order and the look-up of every
// record of a name.
#include "modify/pack/records_by_case_blind_name.h"

#include <cstring>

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

// Hands every record offered whose name equals `name` to `matches`.
// Candidates come in data order, from the walk and from one hash alike.
class AllMatches {
 public:
  AllMatches(const char* name, RecordMatches* matches, bool* failed)
      : name_(name), matches_(matches), failed_(failed) {}

  void Offer(const OpenedArchive& archive, std::uint32_t record) {
    if (*failed_) return;
    if (NameEquals(*ArchiveEntry(archive, record), name_, failed_) && !*failed_) {
      found_ = true;
      matches_->Matched(record);
    }
  }
  bool Found() const { return found_ && !*failed_; }

 private:
  const char* name_;
  RecordMatches* matches_;
  bool* failed_;
  bool found_ = false;
};

}  // namespace

bool RecordsByCaseBlindName::Walk(const OpenedArchive& archive, const char* name,
                                  RecordMatches* matches, bool* failed) const {
  AllMatches match(name, matches, failed);
  const std::uint32_t* order = removal_->DataOrder();
  const std::uint32_t count = removal_->RecordCount();
  for (std::uint32_t i = 0; i < count; ++i) match.Offer(archive, order[i]);
  return match.Found();
}

bool RecordsByCaseBlindName::Find(const OpenedArchive& archive, const char* name,
                                  const std::uint32_t* hash, RecordMatches* matches,
                                  bool* failed) const {
  if (!indexed_ || hash == nullptr) return Walk(archive, name, matches, failed);
  // Candidates of one hash come in data order, as they were inserted.
  AllMatches match(name, matches, failed);
  NameHashTable::Walk walk = table_.First(*hash);
  std::uintptr_t value = 0;
  while (walk.Next(&value)) match.Offer(archive, static_cast<std::uint32_t>(value));
  return match.Found();
}

}  // namespace pak
