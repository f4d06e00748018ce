// LoadedPlugin where the plug-in is linked into the program: attaching it hands DllMain the
// module's instance handle, as LoadLibrary does with a DLL's.
#include "hostlib/plugin_loader.h"

#include "plugin/module_posix.h"

LoadedPlugin::LoadedPlugin()
    : api_{&PAKDeleteFromArchive, &PAKListArchive,   &PAKPackToArchive,
           &PAKUnpackArchive,     &PAKUnpackOneFile, &PAKUnpackWholeArchive},
      loaded_(true),
      module_(PluginModuleInstance()) {
  DllMain(module_, DLL_PROCESS_ATTACH, nullptr);
}

LoadedPlugin::~LoadedPlugin() = default;

void* LoadedPlugin::ExportAt(unsigned) const { return nullptr; }
