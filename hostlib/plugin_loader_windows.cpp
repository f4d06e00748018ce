// LoadedPlugin on Windows: pak.dll from the folder of the running program.
#include "hostlib/plugin_loader.h"

namespace {

// F is deduced from the PluginApi field that `entry` points to. The lookup goes by name only, so a
// DLL with a different signature under that name is not noticed. On failure `*entry` stays as it
// was.
template <typename F>
bool FindExport(HMODULE module, const char* name, F* entry, std::string* error) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    *error = std::string("pak.dll does not export ") + name + " (error " +
             std::to_string(GetLastError()) + ")";
    return false;
  }
  *entry = reinterpret_cast<F>(reinterpret_cast<void*>(address));
  return true;
}

// The reason in words why LoadLibraryA failed with `error`.
std::string WhyNotLoaded(DWORD error) {
  switch (error) {
    case ERROR_MOD_NOT_FOUND:
      return "the file is missing (it belongs beside pak.exe), or a DLL that it needs is";
    case ERROR_BAD_EXE_FORMAT:
      return "it is no 32-bit Windows DLL";
    case ERROR_ACCESS_DENIED:
      return "no permission to read it";
    case ERROR_DLL_INIT_FAILED:
      return "it failed to start";
    default:
      return "error " + std::to_string(error);
  }
}

}  // namespace

LoadedPlugin::LoadedPlugin() {
  char self[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // Zero means the call failed; a result equal to the buffer size means the path was cut off.
  if (length == 0 || length >= sizeof self) {
    error_ = "cannot find the folder of the running program";
    return;
  }
  std::string path(self, length);
  const std::string::size_type slash = path.find_last_of("\\/");
  // The separator is kept: "C:\tools\pak.exe" has its last one at 8, so the first 9 characters
  // give "C:\tools\pak.dll".
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "pak.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    error_ = "cannot load " + path + ": " + WhyNotLoaded(GetLastError());
    return;
  }
  // Stored before the exports are looked up, so the destructor frees the DLL even when one is
  // missing.
  module_ = module;
  PluginApi& e = api_;
  // The chain stops at the first missing export, and error_ names that one.
  loaded_ = FindExport(module, "PAKDeleteFromArchive", &e.DeleteFromArchive, &error_) &&
            FindExport(module, "PAKListArchive", &e.ListArchive, &error_) &&
            FindExport(module, "PAKPackToArchive", &e.PackToArchive, &error_) &&
            FindExport(module, "PAKUnpackArchive", &e.UnpackArchive, &error_) &&
            FindExport(module, "PAKUnpackOneFile", &e.UnpackOneFile, &error_) &&
            FindExport(module, "PAKUnpackWholeArchive", &e.UnpackWholeArchive, &error_);
}

// Pointers obtained through api() or ExportAt() must not be used after this.
LoadedPlugin::~LoadedPlugin() {
  if (module_ != nullptr) FreeLibrary(module_);
}

void* LoadedPlugin::ExportAt(unsigned ordinal) const {
  if (module_ == nullptr) return nullptr;
  // GetProcAddress takes an ordinal in the low 16 bits of the name pointer, so `ordinal` must not
  // exceed 65535.
  FARPROC address =
      GetProcAddress(module_, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
  return reinterpret_cast<void*>(address);
}
