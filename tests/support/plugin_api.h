// The six entry points as the tests reach them: natively the linked functions,
// on Windows the exports of pak.dll found with GetProcAddress.
#pragma once

#include "plugin/entry/exports.h"

struct PluginApi {
  decltype(&PAKDeleteFromArchive) DeleteFromArchive;
  decltype(&PAKListArchive) ListArchive;
  decltype(&PAKPackToArchive) PackToArchive;
  decltype(&PAKUnpackArchive) UnpackArchive;
  decltype(&PAKUnpackOneFile) UnpackOneFile;
  decltype(&PAKUnpackWholeArchive) UnpackWholeArchive;
};

// The entry points; the process stops with a message when pak.dll or one of
// its exports cannot be found.
const PluginApi& Plugin();

// The address of the export at `ordinal` (1 to 6) of pak.dll; null natively,
// where there is no DLL.
void* PluginExportByOrdinal(unsigned ordinal);

// Points the test binary's own copy of the message code at the string table
// of the plug-in (pak.dll on Windows), for tests of LoadMessage.
void UsePluginStringTable();
