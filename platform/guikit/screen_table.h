// The seam between the kit's model and an on-screen backend: what the model
// tells the screen between two waits for a message. The session table
// (session_table.h) plays the user; this one only shows. Without an
// installed table, and after reset, nothing is shown.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::guikit {

struct Screen_Table {
  // What a person sees changed while the program is busy (a bitmap copied
  // into a pane, a text put into an editor, a field or a status-bar part,
  // a command waited for): show it now, processing repaints only and no
  // user input.
  // Called often; a backend keeps it cheap.
  void (*refresh)();
};

const Screen_Table& no_screen();
// Installs `table` until the next install or reset of the kit.
void install_screen(const Screen_Table& table);

}  // namespace qv::guikit
