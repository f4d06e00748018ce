// The plug-in as the tests reach it: one LoadedPlugin for the whole process.
#pragma once

#include "hostlib/plugin_loader.h"

// The entry points; the process stops with a message when pak.dll or one of
// its exports cannot be found.
const PluginApi& Plugin();

// The module that holds the plug-in's string table: pak.dll on Windows; null
// on other systems, where there is no module.
HINSTANCE PluginModule();

// The address of the export at `ordinal` (1 to 6) of pak.dll; null natively,
// where there is no DLL.
void* PluginExportByOrdinal(unsigned ordinal);

// Points the test binary's own copy of the message code at the string table
// of the plug-in (pak.dll on Windows), for tests of LoadMessage.
void UsePluginStringTable();
