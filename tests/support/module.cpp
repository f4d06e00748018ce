// Loads pak.dll beside the test binary on Windows.
#include "tests/support/module.h"

#include <cstdio>
#include <cstdlib>

HINSTANCE PluginModule() {
#ifdef _WIN32
  static HMODULE module = LoadLibraryA("pak.dll");
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load pak.dll (error %lu)\n", GetLastError());
    std::exit(2);
  }
  return module;
#else
  return nullptr;
#endif
}
