// The process's LoadedPlugin, loaded at first use and never unloaded.
#include "tests/support/plugin_api.h"

#include <cstdio>
#include <cstdlib>

#include "hostapi/load_message.h"

namespace {

const LoadedPlugin& Loaded() {
  // Kept to the end of the process: tests run until exit.
  static const LoadedPlugin* const plugin = new LoadedPlugin();
  if (plugin->api() == nullptr) {
    std::fprintf(stderr, "%s\n", plugin->error().c_str());
    std::exit(2);
  }
  return *plugin;
}

}  // namespace

const PluginApi& Plugin() { return *Loaded().api(); }

HINSTANCE PluginModule() { return Loaded().module(); }

void* PluginExportByOrdinal(unsigned ordinal) { return Loaded().ExportAt(ordinal); }

void UsePluginStringTable() { pak::ModuleInstance = PluginModule(); }
