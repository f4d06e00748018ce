// The one way a host reaches the plug-in: its six entry points, linked in on
// POSIX systems, found in pak.dll beside the running program on Windows.
#pragma once

#include <string>

#include "plugin/exports.h"

struct PluginApi {
  decltype(&PAKDeleteFromArchive) DeleteFromArchive;
  decltype(&PAKListArchive) ListArchive;
  decltype(&PAKPackToArchive) PackToArchive;
  decltype(&PAKUnpackArchive) UnpackArchive;
  decltype(&PAKUnpackOneFile) UnpackOneFile;
  decltype(&PAKUnpackWholeArchive) UnpackWholeArchive;
};

// Holds the plug-in for the life of the object.
class LoadedPlugin {
 public:
  LoadedPlugin();
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // Null, with error() telling why, when the plug-in or one of its entry
  // points cannot be found.
  const PluginApi* api() const { return loaded_ ? &api_ : nullptr; }
  const std::string& error() const { return error_; }
  // The module that holds the plug-in's resources.
  HINSTANCE module() const { return module_; }
  // The address of the export at `ordinal`; null where the plug-in is
  // linked in, or when the DLL has no such export.
  void* ExportAt(unsigned ordinal) const;

 private:
  PluginApi api_{};
  bool loaded_ = false;
  std::string error_;
  HINSTANCE module_ = nullptr;
};
