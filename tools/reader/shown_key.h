// The key of a stored name for pak's own readings of an archive: the name as
// the listing shows it, '/' between its components, under which the plug-in
// looks names up (archive/shown_name.h).
#pragma once

#include <string>

#include "archive/shown_name.h"

namespace pakcli {

inline std::string ShownKey(const std::string& name) {
  std::string key(name);
  key.resize(pak::ShownNameKey(name.data(), name.size(), &key[0]));
  return key;
}

}  // namespace pakcli
