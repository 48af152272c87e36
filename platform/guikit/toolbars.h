// Toolbars of the main window and of child windows, from toolbar resources.
// Uses: kit_types.h, kit_error.h, resources.h.
//
// The main window has two toolbar places: the main place (1) and a second
// place (4). A button sends its command as a menu command does (a
// Menu_Select message). A button and a menu item of the same command share
// one state: greying or checking the menu item (windows.h) greys or checks
// the button, and the calls below act on the menu item too. A checkable
// button flips its check when pressed. A button's tooltip is its own text
// in the resource, else the string resource of its command.
#pragma once
#include <string>

namespace qv::guikit {

constexpr int Toolbar_Main = 1;
constexpr int Toolbar_Second = 4;

// Loads a toolbar resource at a place (0 removes the toolbar there). A
// toolbar whose bitmap cannot be read loads without images and sets the
// error state.
bool toolbar_load(int toolbar, int place = Toolbar_Main);
// The same for any window: a child window's buttons send their commands as
// Menu_Select messages of that window and share the state of the items of
// its own menu (windows.h set_window_menu). The calls below that take no
// window act on the main window's toolbars.
bool window_toolbar_load(int window, int toolbar, int place = Toolbar_Main);
std::string window_toolbar_tooltip(int window, int command);
// The toolbar resource at a place, 0 none.
int toolbar_at(int place);
bool toolbar_has(int command);  // a button of a loaded toolbar sends it
bool toolbar_set_check(int command, bool checked);
bool toolbar_checked(int command);
bool toolbar_set_enabled(int command, bool enabled);
bool toolbar_enabled(int command);
std::string toolbar_tooltip(int command);
// The slice (from 1) of the toolbar's bitmap that the button shows, 0 none.
int toolbar_image(int command);

// A child window's toolbar at the main place (the main window: its main
// place), 0 none; its buttons' states when the window has no menu item of
// theirs.
int window_toolbar(int window);
bool window_toolbar_set_enabled(int window, int command, bool enabled);
bool window_toolbar_enabled(int window, int command);
// The check marks of a child window's checkable buttons (and of its own
// menu item of the command, when it has one).
bool window_toolbar_set_check(int window, int command, bool checked);
bool window_toolbar_checked(int window, int command);

}  // namespace guikit
