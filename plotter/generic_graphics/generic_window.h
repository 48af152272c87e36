// The generic-graphics window of keyword data files and sequential
// summaries: a child window of 1000 x 600 pixels with menu 30004 and its
// own message loop, which runs until the user leaves the mode; its toolbar
// 30108 (Open, Close, Reload, Print, Exit) with the tooltips of the string
// table.
// Uses: the generic data and its readers, the drawings, print and export,
// the plotter's configuration texts, the preferences dialog, and the kit's
// windows and messages.
#pragma once
#include <functional>
#include <optional>

namespace qv::generic_graphics {

// The kit's handle of the window while it is open, -1 otherwise.
inline int Generic_Window = -1;

// The preferences dialog, given the window that owns it; empty: the
// plotter's own (plot_preferences_dialog). A test installs a recorder.
inline std::function<void(int owner)> Preferences_Editor;

// open_file absent: the title screen, then the loop (menu "Serapont Generic
// Graphs"); true: the file chooser at once and the chosen file drawn (the
// toolbar's "View result of sequential refinements"); false: the loop at
// once. Returns when the user leaves by Exit or the window's close box;
// the window is closed then and the main window is not the drawing target.
void Generic_Graphics_Main(std::optional<bool> open_file = std::nullopt);

// The command of a menu item or toolbar button: status 0 go on, 1 it failed
// or was cancelled (its message shown), -1 leave the mode.
void Generic_Window_Command(int command, int& status);

// Three lines in blue: the program's name, "Generic Graphics Mode" and its
// version and date.
void Show_Generic_Title_Screen();

}  // namespace qv::generic_graphics
