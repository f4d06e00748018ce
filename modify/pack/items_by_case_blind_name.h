// ItemsByCaseBlindName: the files of the add list that replace no entry, by
// their archive name regardless of case, for the duplicate check.
#pragma once

#include <cstddef>

#include "modify/pack/add_list.h"
#include "modify/pack/name_hash_table.h"

namespace pak {

// The items by the hash of their case-blind key. Where a key cannot be made,
// the whole add list is compared name by name instead.
class ItemsByCaseBlindName {
 public:
  bool Allocate() { return table_.Allocate(0); }

  // True when an item already in `list` carries the name of `item` (its
  // archiveName, whose NameKeyHash is `hash`, null when it could not be
  // made); else `item` is remembered. *failed is set when the look-up could
  // not be made: the table could not grow, or the system could not compare
  // two names.
  bool Contains(const AddList& list, AddItem* item, const std::uint32_t* hash, bool* failed);

 private:
  NameHashTable table_;
  bool indexed_ = true;
};

}  // namespace pak
