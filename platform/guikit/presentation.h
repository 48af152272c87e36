// Presentation graphics: plots of (x, y) data in presentation units, frames,
// axes with numbers, labels and titles.
// Uses: graphics.h.
//
// Each plot call draws one data set. Points that are not finite are skipped;
// a line plot is broken at them.
#pragma once
#include <span>
#include <string_view>
#include <vector>

namespace qv::guikit {

// Markers of the symbol and colour at each (x, y); sized by the character height.
bool plot_scatter(std::span<const double> xs, std::span<const double> ys, int symbol, int colour);
// A line through the points in the colour.
bool plot_line(std::span<const double> xs, std::span<const double> ys, int colour);

// A rectangle around the presentation area, in the current colour.
bool plot_frame();

struct Axis_Options {
  bool ticks = true;
  bool numbers = true;
  // Height of the horizontal axis in presentation units; unset puts it at the
  // bottom of the presentation area.
  bool x_axis_at_set = false;
  double x_axis_at = 0;
};
// Linear axes along the bottom (or the given height) and the left edge, with
// tick marks and numbers at 1, 2 or 5 times a power of ten. Numbers use the
// character size of the moment and are written with an I or F edit format.
bool plot_axes(const Axis_Options& options = {});

enum class Label_Place { Centre, Right_End };
// The x label below the horizontal axis; the y label along the left axis
// (rotated); the title above the presentation area.
bool plot_x_label(std::string_view text, Label_Place place = Label_Place::Right_End);
bool plot_y_label(std::string_view text);
bool plot_title(std::string_view text, Label_Place place = Label_Place::Right_End);

// The tick values of an axis from lo to hi: the multiples of the step that
// lie in the range, the step being 1, 2 or 5 times a power of ten chosen to
// give between 4 and 10 ticks. Empty when lo >= hi or either is not finite.
std::vector<double> nice_ticks(double lo, double hi, double& step);

}  // namespace guikit
