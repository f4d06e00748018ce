// Finds the entry points: linked in natively, exported by pak.dll on Windows.
#include "tests/support/plugin_api.h"

#include <cstdio>
#include <cstdlib>

#include "plugin/host/load_message.h"
#include "tests/support/module.h"

namespace {

#ifdef _WIN32
template <typename F>
F Export(const char* name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(PluginModule()), name);
  if (address == nullptr) {
    std::fprintf(stderr, "pak.dll does not export %s (error %lu)\n", name, GetLastError());
    std::exit(2);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(address));
}
#define PAK_ENTRY(name) Export<decltype(&PAK##name)>("PAK" #name)
#else
#define PAK_ENTRY(name) &PAK##name
#endif

}  // namespace

const PluginApi& Plugin() {
  static const PluginApi api = {PAK_ENTRY(DeleteFromArchive), PAK_ENTRY(ListArchive),
                                PAK_ENTRY(PackToArchive),     PAK_ENTRY(UnpackArchive),
                                PAK_ENTRY(UnpackOneFile),     PAK_ENTRY(UnpackWholeArchive)};
  return api;
}

void* PluginExportByOrdinal(unsigned ordinal) {
#ifdef _WIN32
  FARPROC address = GetProcAddress(static_cast<HMODULE>(PluginModule()),
                                   reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
  return reinterpret_cast<void*>(address);
#else
  (void)ordinal;
  return nullptr;
#endif
}

void UsePluginStringTable() { ModuleInstance = PluginModule(); }
