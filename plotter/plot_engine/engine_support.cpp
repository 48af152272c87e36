/*
 * Wraps the kit's window, unit, bitmap and text calls for the plot engine's drawing routines. The
 * two unit functions switch the one current drawing area and its units, so whichever was called
 * last decides what later coordinates mean. A plot starts with new_plot_bitmap, which redirects
 * drawing from the main window into Plot_Bitmap.
 */
#include "plotter/plot_engine/engine_support.h"

#include <cmath>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/display_flags.h"

namespace qv::plot_engine {

namespace ps = plot_state;

void set_command_state(int command, bool enabled) {
  if (!guikit::window_exists(guikit::Main_Window)) return;
  if (guikit::menu_has(command) || guikit::toolbar_has(command)) guikit::toolbar_set_enabled(command, enabled);
}

void put_status(int part, std::string_view text) {
  // Parts count from 1, so a bar of five parts still accepts part 5.
  if (guikit::window_exists(guikit::Main_Window) && guikit::status_bar_parts() >= part)
    guikit::status_bar_put_text(part, text);
}

void whole_window_units() {
  const auto& u = ps::Window_Units;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
}

void frame_units(double x1, double y1, double x2, double y2) {
  const auto& a = ps::Plot_Area;
  guikit::set_graphics_area(a.left, a.bottom, a.right, a.top);
  guikit::set_graphics_units(x1, y1, x2, y2);
}

void new_plot_bitmap() {
  guikit::select_window(guikit::Main_Window);
  if (Plot_Bitmap != 0) guikit::destroy_bitmap(Plot_Bitmap);
  int w = 0, h = 0;
  // A window whose size cannot be read, or that has no client area, gets a 1 x 1 bitmap, so
  // drawing still has a target.
  if (!guikit::window_client_size(guikit::Main_Window, 0, w, h) || w < 1 || h < 1) w = h = 1;
  Plot_Bitmap = guikit::create_bitmap(w, h);
  guikit::select_bitmap(Plot_Bitmap);
}

void use_text_prefs(int colour, int font, int style, int size) {
  guikit::set_text_font(ps::Font_Family(font), ps::Text_Style_Bits(style), Font_Width(size), Font_Height(size));
  guikit::set_colour(colour);
}

void point_marker(double x, double y, double r) {
  // The ellipse's y radius in units of y for a height 0.75 of its width on
  // the target: the units per pixel of both directions.
  double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  if (!guikit::graphics_to_pixels(x, y, px0, py0) || !guikit::graphics_to_pixels(x + 1.0, y + 1.0, px1, py1)) return;
  const double per_x = std::abs(px1 - px0), per_y = std::abs(py1 - py0);
  // Written as a negation so that NaN is turned away along with zero; per_y is a divisor below.
  if (!(per_x > 0) || !(per_y > 0)) return;
  // With 1 pixel per x unit, 2 pixels per y unit and r = 6, ry is 2.25 units, which is 4.5 pixels
  // or 0.75 of 6.
  const double ry = 0.75 * r * per_x / per_y;
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(ps::Rgb(128, 128, 0));
  guikit::draw_ellipse(x, y, 1.2 * r, 1.2 * ry);
  guikit::set_colour(ps::Rgb(0, 0, 200));
  guikit::draw_ellipse(x, y, r, ry);
  guikit::set_fill(guikit::Fill_Mode::Outline);
}

}  // namespace qv::plot_engine
