// Presentation graphics of regular grids: contour lines with a pen per
// level, filled contours and colour-shaded grids with a colour key, and the
// 3-D surface of a grid at an azimuth and elevation in colour bands.
// Uses: contours.h (the tracing), graphics.h, shapes.h.
//
// The grid's nodes lie at presentation units (grid.x1..x2, grid.y1..y2 of
// contours.h) and are drawn through the presentation units in force, so a
// grid may cover part of the plot or run past it (clip with shapes.h).
// Levels are given in ascending order. Every call keeps the drawing state
// as it found it (colour, line style and width, fill).
#pragma once
#include <span>
#include <string>

#include "platform/guikit/contours.h"
#include "platform/guikit/display_list.h"

namespace qv::guikit {

struct Contour_Pen {
  int colour = 0;  // packed R + 256 G + 65536 B
  Line_Style style = Line_Style::Solid;
  double width = 1;  // pixels
};

// The lines of each level in its pen (pens[k] for levels[k]; a single pen
// serves every level). False, drawing nothing, for a bad grid, levels not
// ascending or not finite, or pens of another count.
bool plot_contour_lines(const Grid_Values& grid, std::span<const double> levels, std::span<const Contour_Pen> pens);

// The areas between levels filled solid. With one colour more than levels,
// colours[0] fills below levels[0], colours[k] from levels[k-1] up to
// levels[k] and the last above the last level; with as many colours as
// levels, colours[k] fills up to levels[k] and the last colour also takes
// what lies above.
bool plot_filled_contours(const Grid_Values& grid, std::span<const double> levels, std::span<const int> colours);
// Each cell of the grid (between four nodes) in the colour of the band of
// its mean value, bands as plot_filled_contours.
bool plot_shaded_grid(const Grid_Values& grid, std::span<const double> levels, std::span<const int> colours);

// A colour key: one box per colour, from the bottom of the area up, each
// with its label on its right in the colour of the moment and the text
// size of the moment. The area is given as fractions of the graphics area.
bool plot_colour_key(std::span<const int> colours, std::span<const std::string> labels, double x1, double y1,
                     double x2, double y2);

// A surface seen from an azimuth (degrees about the vertical; 0 looks along
// +y, the x axis running to the right) and an elevation (degrees above the
// grid's plane). As the programs take them: an azimuth at or beyond +-360
// counts as 0 and a negative one has 360 added; the elevation is held to
// 0..45. The grid's x and y run over the presentation units, z over z1..z2;
// the box of the three ranges is fitted into the presentation area.
struct Surface_View {
  double azimuth = 0;
  double elevation = 22.5;
  double z1 = 0, z2 = 1;
};
void normalise_view(Surface_View& view);
// A point of the box in graphics units (after normalise_view).
bool surface_to_graphics(const Surface_View& view, double x, double y, double z, double& gx, double& gy);
// The cells as quadrilaterals painted from the back to the front, each in
// the colour of the band of its mean value (bands as plot_filled_contours),
// edged in lattice_colour (-1: no edges).
bool plot_surface(const Grid_Values& grid, const Surface_View& view, std::span<const double> levels,
                  std::span<const int> colours, int lattice_colour = 0);
// The three front edges of the box as axes with tick marks and numbers
// (x, y and z from the presentation and z units), titled at their ends.
bool plot_surface_axes(const Surface_View& view, std::string_view x_title, std::string_view y_title,
                       std::string_view z_title);

}  // namespace guikit
