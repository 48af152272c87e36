// Menu items of the main window at run time: captions and inserted items.
// (Checks, greying and help texts: windows.h.)
// Uses: kit_error.h.
//
// Popups with a number are menu items too: greying one greys everything
// under it, and the user picks an item only when it and every popup above
// it are enabled.
#pragma once
#include <string>
#include <string_view>

namespace qv::guikit {

bool set_menu_caption(int command, std::string_view caption);
std::string menu_caption(int command);  // "" for an unknown command
bool menu_has(int command);
// Inserts an enabled, unchecked item directly after the item (or after the
// whole popup) `after`, at the same depth. The command must be new to the menu.
bool insert_menu_item(int after, int command, std::string_view caption, std::string_view help = {});

}  // namespace guikit
