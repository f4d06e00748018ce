// The module's resources where the plug-in is linked into its host: the counterpart of the
// STRINGTABLE of pak.rc, from the same list, reached through the module's instance handle.
#include "plugin/module_posix.h"

#include "platform/posix/module_resources.h"

namespace {

const StringTableEntry kStringTable[] = {
#define PAK_MESSAGE(id, name, text) {id, text},
#include "hostapi/messages.h"
#undef PAK_MESSAGE
};

const ModuleResources kResources = {kStringTable, sizeof kStringTable / sizeof kStringTable[0]};

}  // namespace

HINSTANCE PluginModuleInstance() { return ModuleInstanceOf(&kResources); }
