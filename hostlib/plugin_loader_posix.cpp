// LoadedPlugin where the plug-in is linked into the program.
#include "hostlib/plugin_loader.h"

LoadedPlugin::LoadedPlugin()
    : api_{&PAKDeleteFromArchive, &PAKListArchive,   &PAKPackToArchive,
           &PAKUnpackArchive,     &PAKUnpackOneFile, &PAKUnpackWholeArchive},
      loaded_(true) {}

LoadedPlugin::~LoadedPlugin() = default;

void* LoadedPlugin::ExportAt(unsigned) const { return nullptr; }
