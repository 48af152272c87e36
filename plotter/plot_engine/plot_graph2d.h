// The drawing of profiles in the modes "single", "multi", "multi_log" and
// "calculation": frame, observed curves with markers, error bars or
// calculated curves, excluded regions, title, axes and labels, the
// calculated, difference and background curves and the reflection ticks of
// the PRF profile, the centre target, the border and the legend, drawn into
// a new Plot_Bitmap that is then copied into the main window; and the text
// sizes that every drawing of the plotter uses.
// Uses: the plotter's tables, the kit's drawing, presentation graphics and
// bitmaps, the run time's stop path and edit formats.
//
// How the graphics layer shows the preferences' codes:
//   line_style 0..4      solid, dotted, dashed, dot-dash, dot-dot-dash
//                        (shapes.h line_style_from_code); -1 no line
//   marker_type 1..8     symbol 0 (no marker), 221..227, the kit's two-colour
//                        data-set markers: outline in the line colour,
//                        inside in the marker colour
//   font 1..4            families 101..104
//   style 1..9           style bits 0, 1, 2, 4, 8, 3, 7, 6, 5
//   Y-label placement    "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_engine {

// The off-screen picture of the main window: replaced by every picture, 0
// before the first.
inline int Plot_Bitmap = 0;
// The title as last drawn: the pattern title cut before "CELL:".
inline runtime::Fixed_Text<180> Last_Plot_Title;

// Character width size/1000 and height 2 size/1000, as fractions of the
// drawing area, for a size in thousandths.
double Font_Width(int size);
double Font_Height(int size);

// The data-set symbol and symbol mode of a marker type 1..8 (0 and 0 for
// other types: no marker).
int Marker_Symbol(int marker_type);
int Marker_Symbol_Mode(int marker_type);
// The kit's Y-label position code of a placement 2..10 ("" for 1 and
// others).
std::string_view Y_Label_Position(int placement);
// The phase colour table, entries 1..20 (RGB packed); entry 1 outside.
int Phase_Colour(int entry);

// Draws profiles 1..n (n cut to the loaded profiles) in the window
// (x_min, y_min)-(x_max, y_max), which must be on the scale drawn: with
// scale present ("log") the intensities are drawn as ln(y) where y > 1, else
// 0, and the limits are natural logarithms. Records the limits in
// graph_x_min .. graph_y_max; may set Y_Axis_Title from profile 1's Y
// legend (no PRF profile). Degenerate limits (equal, or not finite) give
// the frame without any curve, as the kit refuses such units.
// A PRF profile outside 1..n stops the program ("Fault
// /kserp_graphics/plot_graph2d/034" below 1, ".../035" above n).
// Points beyond the shorter of npts and an array are not drawn; values that
// are not finite are not drawn; reflections beyond the shortest reflection
// array, and of a phase outside the laid-out rows, get no tick.
void plot_graph2d(int n, float x_min, float x_max, float y_min, float y_max,
                  std::optional<std::string_view> scale = std::nullopt);

}  // namespace qv::plot_engine
