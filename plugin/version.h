// The module's version, shown in the DLL's properties.
#pragma once
#define PAK_VERSION_NUMBERS 1, 0, 0, 0
#define PAK_VERSION_TEXT "1.0.0.0"
