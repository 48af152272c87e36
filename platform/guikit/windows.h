// Windows, panes, menus and text-editor windows.
// Uses: kit_types.h, kit_error.h.
//
// Every call that names an unknown window, pane or command sets the kit's
// error state and changes nothing.
#pragma once
#include <string>
#include <string_view>

namespace qv::guikit {

enum class Split { Left_Right, Top_Bottom };
// Listing: read-only, and a line longer than the pane's width goes on below
// (wrapped at the width) instead of running off to the right.
enum class Editor_Mode { Editable, Read_Only, Listing };

// The main window (handle 0), with the menu of a resource number (0 for
// none). A size of 0 takes two thirds of the screen.
bool open_main_window(std::string_view title, int width, int height, int menu = 0);
bool close_main_window();
// Splits the main window into panes 1 and 2 (the first takes `fraction` of
// the width or height); each pane is a drawing target and a message source.
bool split_main_window(Split split, double fraction = 0.5);

// A child window; returns its handle, or -1 (error set) on failure.
int open_child_window(std::string_view title, int width, int height);
// A child window with the menu of a resource number (0 for none) and,
// when asked, a status bar of one part (statusbar.h gives it more). Its
// menu commands arrive as Menu_Select messages of its handle.
int open_child_window(std::string_view title, int width, int height, int menu, bool status_bar);
bool close_child_window(int handle);
// Gives a child window a menu bar of its own from a menu resource (0 takes
// it away); its commands arrive as Menu_Select messages of that window.
bool set_window_menu(int handle, int menu);

// The current window and pane: the target of the editor calls, and the
// drawing target until a bitmap is selected.
bool select_window(int handle, int pane = 0);
int current_window();
int current_pane();
bool window_exists(int handle);
std::string window_title(int handle);
bool window_client_size(int handle, int pane, int& width, int& height);

// Menu items of the main window by command number.
bool set_menu_check(int command, bool checked);
bool menu_checked(int command);
bool set_menu_enabled(int command, bool enabled);
bool menu_enabled(int command);
std::string menu_help(int command);
// The same for the menu of any window (a child window's own menu).
bool set_window_menu_check(int window, int command, bool checked);
bool window_menu_checked(int window, int command);

// The text editor of the current window or pane, opened on no file ("") or
// on a file. Appends take amortised constant time: the text grows for the
// whole life of a program.
bool editor_open(std::string_view file, Editor_Mode mode);
bool editor_append(std::string_view text);
// The position of the last character (0 for an empty text).
long editor_end();
// Puts the text before the character at `position` (1-based); end + 1 appends.
bool editor_put_text(long position, std::string_view text);
bool editor_save(std::string_view path);
// The whole text of a window's editor, for tests and the transcript.
bool editor_text(int handle, int pane, std::string& text);
bool editor_is_open(int handle, int pane);
bool editor_editable(int handle, int pane);

}  // namespace guikit
