// The module entry: records the instance handle that the string table is loaded from.
#include "plugin/exports.h"
#include "hostapi/load_message.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) pak::ModuleInstance = instance;
  return TRUE;
}
