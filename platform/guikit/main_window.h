// The main window opened with its toolbar, content dialog and status bar;
// the place, size, title and flags of windows; child windows split into a
// dialog pane and a graphics pane.
// Uses: windows.h, kit_error.h.
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/windows.h"

namespace qv::guikit {

struct Main_Window_Options {
  std::string title;
  int x = -1;  // screen pixels of the top-left corner; -1 the kit's default place
  int y = -1;
  // Client size in pixels; 0 takes 80 % of the screen's width or height (the
  // kit's default size). A client height of 1 leaves only the title, menu,
  // toolbar and status bar.
  int width = 0;
  int height = 0;
  int menu = 0;            // menu resource, 0 none
  int toolbar = 0;         // toolbar resource at the main place, 0 none
  int content_dialog = 0;  // dialog resource loaded and shown as the window's content, 0 none
  bool status_bar = false;
  bool always_on_top = false;
};

// Opens the main window (as open_main_window of windows.h, which it calls).
// Nothing opens when a resource it names does not exist; a toolbar whose
// bitmap cannot be read loads without images and the call returns false with
// the window open (toolbar_load).
bool open_main_window(const Main_Window_Options& options);

bool set_window_title(int handle, std::string_view title);
bool window_set_position(int handle, int x, int y);
bool window_position(int handle, int& x, int& y);
// Sets the client size (the program's own change: no resize message).
bool window_set_size(int handle, int width, int height);
bool window_always_on_top(int handle);

// Splits any window into panes 1 and 2 (the first takes `fraction` of the
// width or height); window_put_dialog (controls.h) puts a dialog in one.
bool split_window(int handle, Split split, double fraction = 0.5);

}  // namespace guikit
