// Drawing beyond lines and rectangles: polygons, ellipses and circles
// (outlined, solid or hatched), arrows, the second colour of the two-colour
// markers 221 to 227, the background colour, line styles by their codes,
// text fonts and styles, clipping, and dialog fields that the program
// paints (colour swatches).
// Uses: graphics.h, display_list.h.
//
// Everything here follows the rules of graphics.h: coordinates in graphics
// units, the drawing state belongs to the kit, a call that cannot draw
// returns false with the error set and draws nothing.
#pragma once
#include <span>

#include "platform/guikit/display_list.h"

namespace qv::guikit {

// Line styles by the codes of the plotter's preferences: 0 solid, 1 dotted,
// 2 dashed, 3 dot-dash, 4 dot-dot-dash. Another code gives solid and false.
bool line_style_from_code(int code, Line_Style& style);
// The map window's line types: 1 solid, 2 dots, 3 dashes, 4 dot-dash (0,
// "not chosen yet", and other codes give solid and false).
bool line_type_from_code(int code, Line_Style& style);

// The hatch of Fill_Mode::Hatched areas, with the spacing of its lines in
// pixels (2 to 100).
bool set_hatch(Hatch_Style style, double spacing = 6);
// The inside of the two-colour markers 221 to 227 and the box behind an
// opaque text (white at start).
bool set_second_colour(int packed);
// What clear_target paints (white at start).
bool set_background_colour(int packed);

// A closed polygon of three or more points.
bool draw_polygon(std::span<const double> xs, std::span<const double> ys);
// Several rings filled as one area (by the non-zero rule): ring k begins at
// point ring_starts[k - 1] (the first at point 0); rings of fewer than three
// points are left out. One area of many touching pieces fills without seams.
bool draw_polygon_rings(std::span<const double> xs, std::span<const double> ys,
                        std::span<const std::size_t> ring_starts);
// An ellipse with its axes along x and y; radii in graphics units of each
// direction.
bool draw_ellipse(double x, double y, double rx, double ry);
// A circle, round on the target: its radius in graphics units of x.
bool draw_circle(double x, double y, double r);

// Arrow heads by code: 0 or 1 an open head of two strokes, 2 a closed
// outline, 3 a filled triangle; another code gives Open and false.
enum class Arrow_Head { Open, Closed, Filled };
bool arrow_head_from_code(int code, Arrow_Head& head);
// A line from (x1, y1) to (x2, y2) with its head at the end; the head is
// `size` long (graphics units of x) and opens 30 degrees to each side.
bool draw_arrow(double x1, double y1, double x2, double y2, Arrow_Head head, double size);

// Text style bits (display_list.h): Text_Bold 1, Text_Italic 2,
// Text_Underline 4, Text_Opaque 8; 0 to 15.
bool set_text_style(int bits);
// Font family code (101 to 104, graphics.h), style bits, and character
// width and height as fractions of the graphics area, in one call.
bool set_text_font(int family, int style, double width, double height);

// Clipping: every primitive is cut to the rectangle (graphics units) until
// clipping is switched off.
bool set_clip_rectangle(double x1, double y1, double x2, double y2);
void clear_clip();

// A dialog field as a drawing target of width x height pixels (a swatch, a
// preview): registered once while its dialog is loaded, then selected for
// drawing like a bitmap. Its picture shows in the dialog and in the
// field's snapshots (Target_Ref::of_field).
bool register_drawing_field(int dialog, int field, int width, int height);
bool select_drawing_field(int dialog, int field);

}  // namespace guikit
