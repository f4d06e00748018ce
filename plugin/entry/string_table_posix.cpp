// The module's message strings for the POSIX layer's LoadStringA: the counterpart of the
// STRINGTABLE of pak.rc, from the same list.
#include "platform/posix/string_table.h"

const StringTableEntry kStringTable[] = {
#define PAK_MESSAGE(id, name, text) {id, text},
#include "plugin/host/messages.h"
#undef PAK_MESSAGE
};

const std::size_t kStringTableSize = sizeof kStringTable / sizeof kStringTable[0];
