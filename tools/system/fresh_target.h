// The move of an extraction into a target folder that pak made for it.
#pragma once

#include <string>

namespace pakcli {

// What MoveInPlaceOfTarget did.
struct InPlaceMove {
  bool moved = false;  // the source took the target's place
  // When it did not: where the files to move item by item are (host form),
  // the source unless a rename failed half way and the way back failed too:
  // then the source stands below `aside`, the target's folder renamed
  // beside it, and the target is gone until the move item by item makes it.
  std::string from;
  // That folder beside the target, to remove with what stays in it; or the
  // one left empty after a move that took the target's place but could not
  // remove it. Empty when there is none.
  std::string aside;
};

// Puts `source`, the temporary folder of an extraction directly inside
// `target` (both in host form), in the place of `target` when `target` holds
// nothing else: three renames, however many files it holds, where a move item
// by item renames each one, which costs as much as writing it. The folder
// itself is replaced, so this is only for a target that pak made in this
// command. Not moved, with everything as it was (but see InPlaceMove::from),
// when it cannot be done; the caller then moves item by item.
InPlaceMove MoveInPlaceOfTarget(const std::string& source, const std::string& target);

}  // namespace pakcli
