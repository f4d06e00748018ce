// The names that a SelectionEnumerator yields, each joined to the current
// directory prefix in archive form and given as the key the listing shows
// (ShownNameKey): the walk that extraction of a selection and deletion share.
#pragma once

#include <cstddef>

#include "hostapi/host_interface.h"

namespace pak {

struct SelectedName {
  const char* pattern;  // the key of the prefix and the name, zero-terminated
  std::size_t length;   // of the pattern
  bool directory;       // the host's directory flag
};

// Converts the current path (null or empty: the top level) to the prefix,
// then calls the enumerator until it returns null.
class SelectedNames {
 public:
  SelectedNames(const char* currentPath, SelectionEnumerator enumerator, EnumeratorContext context);
  SelectedNames(const SelectedNames&) = delete;
  SelectedNames& operator=(const SelectedNames&) = delete;

  // The next selected name; false once the enumerator returns null. A prefix
  // and name that do not fit the buffer are longer than any entry name and
  // are passed over; their reported size still counts.
  bool Next(SelectedName* selected);

  // Characters of the prefix's key, its '/' included, with which every
  // pattern begins; 0 at the top level and when the prefix does not fit
  // (then no name is yielded).
  std::size_t PrefixLength() const { return prefixLength_; }
  // The sum of the sizes the host reported so far.
  double Total() const { return total_; }

 private:
  SelectionEnumerator enumerator_;
  EnumeratorContext context_;
  char pattern_[MAX_PATH];
  bool prefixFits_ = false;
  std::size_t prefixLength_ = 0;  // 0 when the prefix does not fit
  double total_ = 0.0;
};

}  // namespace pak
