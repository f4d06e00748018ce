// OpenPositions: the positions of an index that no selection has taken yet,
// so that a name selected again passes over what it took before at once.
#pragma once

#include <cstdint>

#include "archive/heap_array.h"

namespace pak {

// Positions 0 .. count-1, each open until taken; a taken position links
// onward to the next one that may be open (with the links shortened as they
// are followed), so every position is passed over a bounded number of times
// however often the selections that took it come again.
class OpenPositions {
 public:
  // All `count` positions open. False when out of memory.
  bool Allocate(std::uint32_t count) {
    if (!next_.Allocate(std::uint64_t{count} + 1)) return false;
    for (std::uint32_t p = 0; p <= count; ++p) next_[p] = p;
    return true;
  }

  // The first open position from `position` on; count when none is left.
  std::uint32_t From(std::uint32_t position) {
    std::uint32_t open = position;
    while (next_[open] != open) open = next_[open];
    while (next_[position] != open) {
      const std::uint32_t onward = next_[position];
      next_[position] = open;
      position = onward;
    }
    return open;
  }

  // Takes an open position (below count).
  void Take(std::uint32_t position) { next_[position] = position + 1; }

 private:
  HeapArray<std::uint32_t> next_;  // count + 1 links; the last is the end
};

}  // namespace pak
