// Numbers of the module's message strings, named after their texts.
#pragma once

enum MessageId : unsigned {
#define PAK_MESSAGE(id, name, text) Msg##name = id,
#include "plugin/host/messages.h"
#undef PAK_MESSAGE
};
