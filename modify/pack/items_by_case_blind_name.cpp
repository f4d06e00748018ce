// ItemsByCaseBlindName: the look-up of an item's name, remembering it when new.
#include "modify/pack/items_by_case_blind_name.h"

#include <cstdint>

#include "modify/pack/pack_names.h"

namespace pak {

// Looks for the name among earlier items, by hash while the table is complete, else along the
// list, which must not hold `item` yet or it would match itself.
bool ItemsByCaseBlindName::Contains(const AddList& list, AddItem* item, const std::uint32_t* hash,
                                    bool* failed) {
  // An item without a hash is missing from the table, so later calls must walk too.
  if (hash == nullptr) indexed_ = false;
  if (!indexed_) {
    for (const AddItem* other = list.head; other != nullptr; other = other->next)
      if (SamePackedName(other->archiveName, item->archiveName, failed)) return true;
    return false;
  }
  NameHashTable::Walk walk = table_.First(*hash);
  std::uintptr_t value = 0;
  while (walk.Next(&value))
    if (SamePackedName(reinterpret_cast<const AddItem*>(value)->archiveName, item->archiveName, failed))
      return true;
  // After a failed insert the false result proves nothing; callers check *failed first.
  if (!table_.Insert(*hash, reinterpret_cast<std::uintptr_t>(item))) *failed = true;
  return false;
}

}  // namespace pak
