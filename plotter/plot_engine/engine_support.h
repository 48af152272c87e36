// What the plot engine's routines share: menu and status-bar updates that
// are passed over when the main window does not carry the item, the areas
// and units of the main window, and the text and marker settings of the
// preferences.
// Uses: the kit's drawing state, the plotter's preferences and display flags.
#pragma once
#include <string_view>

#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_engine {

// A menu item or toolbar button greyed or enabled when the main window
// carries it; nothing otherwise (and the kit's error state stays clear).
void set_command_state(int command, bool enabled);
// A status-bar part's text when the main window has that part.
void put_status(int part, std::string_view text);

// Drawing area = the whole target, units the window units (0..1200, 0..800).
void whole_window_units();
// Drawing area = the plot frame, units (x1, y1)-(x2, y2).
void frame_units(double x1, double y1, double x2, double y2);
// A new Plot_Bitmap of the main window's client size, selected for drawing.
void new_plot_bitmap();

// The text settings of a text item of the preferences (font family, style
// bits, Font_Width and Font_Height of its size, its colour).
void use_text_prefs(int colour, int font, int style, int size);

// A point marker of the calculation overlays at (x, y) in the units in
// force: the outer disc (128, 128, 0) of radius 1.2 r and the inner disc
// (0, 0, 200) of radius r (units of x), both ellipses 0.75 as high as wide
// on the target. Leaves the colour at the inner disc's.
void point_marker(double x, double y, double r);

}  // namespace qv::plot_engine
