// The move of an extraction into a target folder that pak made for it.
#pragma once

#include <string>

namespace pakcli {

// Puts `source`, the temporary folder of an extraction directly inside
// `target` (both in host form), in the place of `target` when `target` holds
// nothing else: three renames, however many files it holds, where a move item
// by item renames each one, which costs as much as writing it. The folder
// itself is replaced, so this is only for a target that pak made in this
// command. False, with everything as it was, when it cannot be done; the
// caller then moves item by item.
bool MoveInPlaceOfTarget(const std::string& source, const std::string& target);

}  // namespace pakcli
