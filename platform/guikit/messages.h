// The message queue: one process-wide queue that the program polls.
// Uses: kit_types.h.
#pragma once
#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// Waits for the next message. Headless, each wait takes the next steps of
// the script; an exhausted script (or none) gives a close request for the
// main window, and the session aborts 100 waits later, so nothing hangs.
Message next_message();
// The next queued message, or one of kind None (-1) when there is none.
Message peek_message();

// Mouse-up and mouse-move messages are delivered only once switched on.
void enable_messages(Message_Kind kind, bool on);

}  // namespace guikit
