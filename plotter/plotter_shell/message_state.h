// The message being dispatched: the loop stores it, the handlers read it
// ("the kit's current message").
// Uses: the kit's message record.
#pragma once
#include "platform/guikit/kit_types.h"

namespace qv::plotter_shell {

inline guikit::Message Current_Message;

}  // namespace qv::plotter_shell
