// Presentation graphics beyond the XY plots of presentation.h: titles and
// axis labels at their position codes, legends, vertical error bars,
// histograms, polar plots and pie charts.
// Uses: graphics.h, shapes.h, presentation.h.
//
// Positions in presentation units of the moment; every call keeps the
// drawing state as it found it.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/guikit/display_list.h"

namespace qv::guikit {

// The title above the presentation area and the x label below its axis,
// placed by a position letter: 'L' at the left end, 'R' at the right end,
// 'C', 'N', ' ' or any other letter centred.
bool plot_title_at(std::string_view text, char position);
bool plot_x_label_at(std::string_view text, char position);
// The y label beside the left axis by a two-letter code: where along the
// axis (T top, C centre, B bottom) and how it is written (V upright
// letters one under the other, R turned by -90 degrees so that it reads
// downwards, 9 turned by +90 degrees so that it reads upwards). "--", two
// blanks and unknown codes give "C9".
bool plot_y_label_at(std::string_view text, std::string_view code);

// One entry of a legend: a sample of a line, a marker, a filled box, or
// any of them together, and its label.
struct Legend_Entry {
  std::string label;
  bool line = true;
  int line_colour = 0;
  Line_Style style = Line_Style::Solid;
  double line_width = 1;
  int symbol = 0;            // 0: no marker
  int marker_colour = 0;
  int marker_fill = 0xFFFFFF;  // the inside of the two-colour markers 221 to 227
  bool box = false;          // a filled box (bars, slices)
  int box_colour = 0;
};
// The entries from the top of the area down, one row each (at most the
// character height and a half apart), the labels in the colour of the
// moment. The area is given as fractions of the graphics area.
bool plot_legend(std::span<const Legend_Entry> entries, double x1, double y1, double x2, double y2);

// A vertical bar from low to high at each x, with short caps, in the colour.
// Points that are not finite are left out.
bool plot_error_bars(std::span<const double> xs, std::span<const double> lows, std::span<const double> highs,
                     int colour);

// Bars: `values` holds n_sets sets of equal length m, set after set. Value
// j of every set stands in slot j of m equal slots across the presentation
// x range, the sets side by side within the slot, from the base line (0, or
// the nearer end of the y range when 0 lies outside it) to the value. Set k
// takes colours[k mod colours.size()]; bars are edged in black.
bool plot_histogram(std::span<const double> values, int n_sets, std::span<const int> colours);

// Polar plots fill the largest circle of the presentation area; radii are
// scaled so that max_radius reaches its rim. A radius of 0 or less is
// refused: 1 is used and false returned.
bool set_polar_units(double max_radius);
bool polar_to_graphics(double angle_degrees, double radius, double& gx, double& gy);
// Circles at the tick radii with their numbers along 0 degrees, and radial
// lines every 30 degrees with their angles, in the colour of the moment.
bool plot_polar_axes();
// Markers at (angle in degrees from +x, anticlockwise; radius). Symbol 0
// draws a dot, so that no point goes unseen.
bool plot_polar(std::span<const double> angles, std::span<const double> radii, int symbol, int colour,
                int fill_colour = 0xFFFFFF);

// A pie of the positive values in the largest circle of the presentation
// area, slices anticlockwise from start_angle (degrees from +x), slice k
// in colours[k mod colours.size()] edged in black; an 'E' at position k of
// `explode` pulls slice k out by a tenth of the radius.
bool plot_pie(std::span<const double> values, std::span<const int> colours, double start_angle = 90,
              std::string_view explode = {});

}  // namespace guikit
