// Numbers of the module's message strings, named after their texts, and
// MsgNone for "no message".
#pragma once

namespace pak {

enum MessageId : unsigned {
  MsgNone = 0,  // no string has this number
#define PAK_MESSAGE(id, name, text) Msg##name = id,
#include "hostapi/messages.h"
#undef PAK_MESSAGE
};

}  // namespace pak
