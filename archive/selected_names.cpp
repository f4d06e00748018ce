// SelectedNames: the current directory prefix and each selected name behind it.
#include "archive/selected_names.h"

#include <cstring>

#include "archive/name_conversion.h"

namespace pak {

SelectedNames::SelectedNames(const char* currentPath, SelectionEnumerator enumerator,
                             EnumeratorContext context)
    : enumerator_(enumerator), context_(context) {
  const char* path = currentPath != nullptr ? currentPath : "";
  prefixLength_ = HostToArchivePath(path, std::strlen(path), HostPathVariant::CurrentPath, pattern_,
                                    sizeof pattern_);
}

bool SelectedNames::Next(SelectedName* selected) {
  for (;;) {
    int directoryFlag = 0;
    double size = 0.0;
    const char* name = enumerator_(0, &directoryFlag, &size, context_);
    if (name == nullptr) return false;
    total_ += size;
    if (prefixLength_ < 0) continue;
    const std::size_t prefix = static_cast<std::size_t>(prefixLength_);
    const int nameLength = HostToArchivePath(name, std::strlen(name), HostPathVariant::SelectedName,
                                             pattern_ + prefix, sizeof pattern_ - prefix);
    if (nameLength < 0) continue;
    *selected = SelectedName{pattern_, prefix + static_cast<std::size_t>(nameLength), directoryFlag != 0};
    return true;
  }
}

}  // namespace pak
