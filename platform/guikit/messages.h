// The message queue: one process-wide queue that the program polls.
// Uses: kit_types.h.
#pragma once
#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// Waits for the next message. With nothing queued the installed session
// (session_table.h) acts as the user (the headless session takes the next
// steps of its script); when nothing comes, the wait gives a close request
// for the main window, and 100 such waits later the session aborts (the
// unattended kit stops the program), so nothing hangs.
Message next_message();
// The next queued message, or one of kind None (-1) when there is none.
Message peek_message();
// Puts a message taken by an inner loop back at the head of the queue, for
// the loop around it to take next (a viewer's wait that meets Exit).
void put_back_message(const Message& m);

// Switches the delivery of one kind of message. Mouse-up, mouse-move,
// field-changed and tab-changed messages are delivered only once switched
// on; mouse-down and timer messages until switched off. Menu, push-button,
// expose, resize and close messages are always delivered. A message of a
// kind switched off is dropped when it would arise, not held back.
void enable_messages(Message_Kind kind, bool on);

}  // namespace guikit
