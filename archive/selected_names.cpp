// SelectedNames: the current directory prefix and each selected name behind it.
#include "archive/selected_names.h"

#include <cstring>

#include "archive/name_conversion.h"
#include "archive/shown_name.h"

namespace pak {

// Leaves the prefix's key at the front of pattern_, where it stays for the object's lifetime;
// Next() writes each name behind it.
SelectedNames::SelectedNames(const char* currentPath, SelectionEnumerator enumerator,
                             EnumeratorContext context)
    : enumerator_(enumerator), context_(context) {
  const char* path = currentPath != nullptr ? currentPath : "";
  const ArchiveFormPath prefix = HostToArchivePath(path, std::strlen(path),
                                                   HostPathVariant::CurrentPath, pattern_,
                                                   sizeof pattern_);
  prefixFits_ = prefix.fits;
  prefixLength_ = prefix.fits ? ShownNameKey(pattern_, prefix.length, pattern_) : 0;
}

// The yielded pattern points into pattern_, so the next call overwrites it. On false, `selected`
// is left as it was.
bool SelectedNames::Next(SelectedName* selected) {
  for (;;) {
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator_(0, &directoryFlag, &size, context_);
    if (name == nullptr) return false;
    total_ += size;
    // Goes on instead of returning, so that the enumerator still runs to its end and the total
    // covers every name.
    if (!prefixFits_) continue;
    const ArchiveFormPath converted =
        HostToArchivePath(name, std::strlen(name), HostPathVariant::SelectedName,
                          pattern_ + prefixLength_, sizeof pattern_ - prefixLength_);
    if (!converted.fits) continue;
    // Keys prefix and name together, in place. The prefix is already a key and comes out
    // unchanged, so prefixLength_ stays valid: "a/" and "b" give "a/b", length 3.
    const std::size_t length = ShownNameKey(pattern_, prefixLength_ + converted.length, pattern_);
    *selected = SelectedName{pattern_, length, directoryFlag != 0};
    return true;
  }
}

}  // namespace pak
