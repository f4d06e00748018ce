// The module that holds the plug-in's string table: pak.dll on Windows; on
// other systems there is no module and the handle is null.
#pragma once

#include "platform/platform.h"

HINSTANCE PluginModule();
