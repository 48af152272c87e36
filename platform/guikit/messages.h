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

// Switches the delivery of one kind of message. Mouse-up, mouse-move,
// field-changed and tab-changed messages are delivered only once switched
// on; mouse-down and timer messages until switched off. Menu, push-button,
// expose, resize and close messages are always delivered. A message of a
// kind switched off is dropped when it would arise, not held back.
void enable_messages(Message_Kind kind, bool on);

}  // namespace guikit
