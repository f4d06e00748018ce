// The plug-in's instance handle where it is linked into its host (POSIX builds only): the
// loader hands it to DllMain on attach, as LoadLibrary does with a DLL's.
#pragma once

#include "hostapi/host_interface.h"

HINSTANCE PluginModuleInstance();
