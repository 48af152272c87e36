// Drawing: targets (window panes, child windows, off-screen bitmaps), the
// coordinate systems, and the primitives, drawn with cairo.
// Uses: display_list.h, kit_error.h.
//
// Coordinates, from the outside in:
//  - the graphics area: a rectangle of the target, as fractions of its width
//    and height, y counted from the bottom;
//  - graphics units: the values at the area's left/bottom and right/top edges;
//  - the presentation area: a rectangle of the graphics area, as fractions;
//  - presentation units: the values at that rectangle's edges, linear or
//    logarithmic (base 10) per direction.
// Pixels count from the top-left corner of the target, continuously: pixel
// (i, j) covers [i, i+1) x [j, j+1).
// The drawing state (colour, line, fill, text, areas and units) belongs to
// the kit, not to a target: it holds for whichever target is selected.
// Degenerate units (two equal edges, a logarithmic edge at or below 0) are
// accepted but make every conversion fail with Error_Bad_Units, and nothing
// is drawn until they are mended: no division by zero, and never a NaN or an
// infinity in a display list. Points that are not finite are not drawn.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/guikit/display_list.h"

namespace qv::guikit {

enum class Axis_Scale { Linear, Logarithmic };

struct Target_Ref {
  bool bitmap = false;
  int handle = 0;  // window, bitmap or (with a field) dialog
  int pane = 0;
  int field = 0;   // a dialog field painted by the program (shapes.h)
  static Target_Ref window(int handle, int pane = 0) { return {false, handle, pane}; }
  static Target_Ref of_bitmap(int handle) { return {true, handle, 0}; }
  static Target_Ref of_field(int dialog, int field) { return {false, dialog, 0, field}; }
};

// Bitmaps: created white at a size, given handles from 1 (0 on failure).
int create_bitmap(int width, int height);
bool destroy_bitmap(int handle);
// Makes the bitmap the drawing target (select_window makes a window's pane
// the drawing target again).
bool select_bitmap(int handle);
// Copies the bitmap into the selected window pane with its corner at (0, 0).
// The pane's display list then holds the bitmap's items (a copy that covers
// the whole pane replaces what the list held, so the list never grows
// without bound). While a hard copy is open it draws nothing (hardcopy.h).
bool copy_bitmap(int handle);

// Fills the drawing target with the background colour (white unless set
// by set_background_colour of shapes.h) and empties its display list.
bool clear_target();

bool set_graphics_area(double x1, double y1, double x2, double y2);
bool set_graphics_units(double x1, double y1, double x2, double y2);
bool set_presentation_area(double x1, double y1, double x2, double y2);
bool set_presentation_units(double x1, double y1, double x2, double y2,
                            Axis_Scale x_scale = Axis_Scale::Linear,
                            Axis_Scale y_scale = Axis_Scale::Linear);

// Conversions for the drawing target; on failure return false, leave the
// outputs alone and set Error_Bad_Units.
bool presentation_to_graphics(double x, double y, double& gx, double& gy);
bool graphics_to_presentation(double gx, double gy, double& x, double& y);
bool graphics_to_pixels(double gx, double gy, double& px, double& py);
bool pixels_to_graphics(double px, double py, double& gx, double& gy);

// Colours packed as R + 256 G + 65536 B (0 to 16777215).
bool set_colour(int packed);
void set_line_style(Line_Style style);
bool set_line_width(double pixels);  // 0.1 to 100
void set_fill(Fill_Mode fill);
// Exclusive-or drawing for rubber bands: the target's red, green and blue
// bytes under the primitive's pixels are XORed with the colour, so drawing
// the same primitive twice gives back every bit. Black therefore leaves no
// mark.
void set_xor_mode(bool on);
// Character width and height as fractions of the graphics area.
bool set_char_size(double width, double height);
// Fonts 101 (DejaVu Sans Mono, for Courier), 102 (DejaVu Sans, for
// Helvetica), 103 (DejaVu Serif, for Times Roman) and 104 (Symbol: Latin
// letters and signs in the Symbol encoding shown as Greek letters and
// mathematical signs of DejaVu Sans).
bool set_font(int font);
void set_text_justify(Justify justify);
void set_text_angle(double degrees);

// Primitives in graphics units. Each returns false (error set) when nothing
// could be drawn.
bool move_to(double x, double y);
bool line_to(double x, double y);
bool draw_line(double x1, double y1, double x2, double y2);
bool draw_polyline(std::span<const double> xs, std::span<const double> ys);
bool draw_rectangle(double x1, double y1, double x2, double y2);  // outline or solid by the fill
bool draw_marker(double x, double y, int symbol);                 // sized by the character height
// Text at (x, y): the baseline passes through y; the justification places x
// at the start, the middle or the end of the text. Texts that are not UTF-8
// are taken as Latin-1.
bool draw_text(double x, double y, std::string_view text);

// What a target holds, for tests and snapshots.
const Display_List* display_list(const Target_Ref& target);
bool target_size(const Target_Ref& target, int& width, int& height);
// The colour of one pixel, packed as above.
bool target_pixel(const Target_Ref& target, int x, int y, std::uint32_t& colour);

// Snapshots: a PNG of the surface; SVG and PDF by drawing the display list
// again on cairo's vector surfaces (exclusive-or items are left out).
bool write_png(const Target_Ref& target, std::string_view path);
bool write_svg(const Target_Ref& target, std::string_view path);
bool write_pdf(const Target_Ref& target, std::string_view path);

}  // namespace guikit
