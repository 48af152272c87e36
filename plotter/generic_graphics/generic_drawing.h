// The drawings of the generic-graphics window: poly-lines and scatter plots,
// histograms, polar plots and pie charts of Generic_Graph_Data, each into
// the drawing target of the moment (the window, the printer or a file).
// Uses: the generic graph data, the plotter's preferences and text sizes,
// the kit's drawing and presentation graphics.
//
// Every drawing sets the graphics area to the whole target in units 0..1,
// so that a hard copy's page takes the same picture as the window. A chart
// without plots, or arrays without columns, is drawn over 0..1 on both
// axes; equal limits are widened by 0.5 on each side, since the kit
// refuses an empty range.
#pragma once
#include <optional>

namespace qv::generic_graphics {

struct Axis_Limits {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

// The limits of the XY chart: the first n_points of each plot, Y widened by
// the largest |sigma| of the whole array when any plot has error bars.
Axis_Limits Generic_XY_Limits();
// The limits of the histogram: the whole arrays, the lower Y limit
// min(0, ymin).
Axis_Limits Generic_Histogram_Limits();

// Limits given replace the computed ones.
void Draw_Generic_XY(std::optional<Axis_Limits> limits = std::nullopt);
void Draw_Generic_Histogram(std::optional<Axis_Limits> limits = std::nullopt);
void Draw_Generic_Polar();
void Draw_Generic_Pie();

// The drawing of plot_type: "polyl" and "scatt" the XY chart, "histo",
// "polar", "piech"; any other type draws nothing.
void Draw_Generic_Graph();

}  // namespace qv::generic_graphics
