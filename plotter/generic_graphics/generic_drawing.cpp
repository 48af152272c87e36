/*
 * Draws the shared Generic_Graph_Data as one of four charts, chosen by its plot_type text. Each
 * drawing clears the target, sets the graphics area, then the presentation area and units, and
 * only after that puts down texts, axes, data and legend, since the later calls work in the units
 * set before them. The two cartesian charts share limits, frame, scales and clipping; the polar
 * and pie charts use fixed areas of their own. Nothing here changes the data, but the kit's
 * colour, font, line and clip settings persist between calls, so the steps that change line style
 * or clipping restore them.
 */
#include "plotter/generic_graphics/generic_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/shapes.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::generic_graphics {

namespace {

namespace gk = guikit;
namespace ps = plot_state;
namespace pe = plot_engine;

const Generic_Graph_Data_Type& data() { return Generic_Graph_Data; }

// Guards element access: without it a plot count left beside empty arrays would lead to reads
// outside them.
bool has_columns() {
  const auto& g = data();
  return g.n_plots >= 1 && g.columns >= 1 && g.max_points >= 1;
}

// Points of plot k (rows 1..n of its column) in double precision.
int rows_of(int k) { return std::clamp(data().plots[static_cast<std::size_t>(k - 1)].n_points, 0, data().max_points); }

// The largest n_points of the 40 entries: the values of every set.
int values_per_set() {
  // Entries past n_plots count too, and the result is not held to max_points, so a caller must
  // check the row before reading an element.
  int m = 0;
  for (const auto& p : data().plots) m = std::max(m, p.n_points);
  return m;
}

// One flagged plot is enough to bring up the legend, which then lists the drawn plots whether or
// not their own flag is set.
bool any_legend() {
  return std::any_of(data().plots.begin(), data().plots.end(), [](const Generic_Plot& p) { return p.show_legend; });
}
bool any_error_bars() {
  return std::any_of(data().plots.begin(), data().plots.end(), [](const Generic_Plot& p) { return p.error_bars; });
}

// The comparison is exact: 3 to 3 becomes 2.5 to 3.5, while a very narrow range stays as it is.
void widen(double& lo, double& hi) {
  if (lo == hi) {
    lo -= 0.5;
    hi += 0.5;
  }
}

// A placement outside 0 to 4 gives a blank instead of reading past the table.
char title_letter(int placement) {
  static constexpr char letters[5] = {' ', 'N', 'L', 'C', 'R'};
  return placement >= 0 && placement <= 4 ? letters[placement] : ' ';
}

// The first two placements have fixed codes; the range of the others is left to Y_Label_Position.
std::string y_label_code(int placement) {
  if (placement == 0) return "  ";
  if (placement == 1) return "--";
  return std::string(pe::Y_Label_Position(placement));
}

void text_of(const ps::Text_Prefs& t) { pe::use_text_prefs(t.colour, t.font, t.style, t.size); }
void text_of(const ps::Scale_Prefs& t) { pe::use_text_prefs(t.colour, t.font, t.style, t.size); }
// Unlike the other two overloads this one sets no colour, so draw_legend chooses it separately.
void text_of(const ps::Legend_Prefs& t) {
  gk::set_text_font(ps::Font_Family(t.font), ps::Text_Style_Bits(t.style), pe::Font_Width(t.size),
                    pe::Font_Height(t.size));
}

void whole_target() {
  gk::set_graphics_area(0, 0, 1, 1);
  gk::set_graphics_units(0, 0, 1, 1);
}

// A blank title returns before the font and colour are touched.
void draw_title() {
  const auto& t = ps::Plot_Preferences.graph2d.title;
  if (data().title.is_blank()) return;
  text_of(t);
  gk::plot_title_at(data().title.trimmed(), title_letter(t.placement));
}

// Title, axis titles, the frame and the scales of a cartesian chart.
void draw_texts_and_scales(const Axis_Limits& L) {
  const auto& g2 = ps::Plot_Preferences.graph2d;
  draw_title();
  if (!data().legend_x.is_blank()) {
    text_of(g2.label_x);
    gk::plot_x_label_at(data().legend_x.trimmed(), title_letter(g2.label_x.placement));
  }
  if (!data().legend_y.is_blank()) {
    text_of(g2.label_y);
    gk::plot_y_label_at(data().legend_y.trimmed(), y_label_code(g2.label_y.placement));
  }
  // The heavier width is for the frame alone and goes back to 1 before the scales are drawn.
  gk::set_line_width(2);
  gk::set_colour(0);
  gk::plot_frame();
  gk::set_line_width(1);
  // One call draws both scales; they take the numbers' style of scale_x.
  text_of(g2.scale_x);
  gk::Axis_Options o;
  // Pins the x axis to the lower edge of the frame: with Y limits of -5 to 10 it lies at -5. This
  // needs the presentation units to be set already from the same limits.
  o.x_axis_at_set = true;
  o.x_axis_at = L.ymin;
  gk::plot_axes(o);
}

void plot_frame_area() {
  const auto& a = ps::Plot_Area;
  gk::set_presentation_area(a.left, a.bottom, a.right, a.top);
}

// Uses the same rectangle as plot_frame_area, so curves end exactly at the frame when the given
// limits are narrower than the data. The clip must be cleared before the legend, which has its own
// place in the target.
void clip_to_frame() {
  const auto& a = ps::Plot_Area;
  gk::set_clip_rectangle(a.left, a.bottom, a.right, a.top);
}

// Mirrors the choices Draw_Generic_XY makes for the curve, so the two must change together: a
// negative line style means no line, a scatter plot has none either, and the width is held to 1 to
// 5.
gk::Legend_Entry legend_entry(int k, bool markers, bool scatter) {
  const ps::Profile_Style& st = ps::Slot_Style(k);
  gk::Legend_Entry e;
  e.label = std::string(data().plots[static_cast<std::size_t>(k - 1)].label.trimmed());
  e.line = st.line_style >= 0 && !scatter;
  e.line_colour = st.line_colour;
  // A negative code is raised to 0 for the lookup only; e.line is already false then.
  gk::line_style_from_code(std::max(st.line_style, 0), e.style);
  e.line_width = std::clamp(st.line_width, 1, 5);
  e.symbol = markers || scatter ? pe::Marker_Symbol(st.marker_type) : 0;
  e.marker_colour = st.line_colour;
  e.marker_fill = st.marker_colour;
  return e;
}

void draw_legend(std::vector<gk::Legend_Entry> entries) {
  text_of(ps::Plot_Preferences.graph2d.legend);
  gk::set_colour(0);
  gk::plot_legend(entries, 0.85, 0.5, 0.95, 0.85);
}

// n may not exceed max_points, or the copy would run into the next column; rows_of ensures this.
// With max_points 100, column 3 starts at element 200.
std::vector<double> column(const std::vector<float>& a, int k, int n) {
  std::vector<double> out(static_cast<std::size_t>(n));
  const std::size_t base = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(data().max_points);
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = a[base + static_cast<std::size_t>(i)];
  return out;
}

// A long curve thinned for the raster: each run of consecutive points that
// fall in one pixel column keeps its first, lowest, highest and last point
// in their order, which draws the same pixels as the whole run. Read from
// the single-precision columns straight into the kept points; false (and
// nothing kept) when the scale cannot be told, and the whole curve is drawn.
bool thin_for_raster(const float* xs, const float* ys, std::size_t n, std::vector<double>& ox,
                     std::vector<double>& oy) {
  double g0x = 0, g0y = 0, g1x = 0, g1y = 0, p0 = 0, p1 = 0, py = 0;
  const double x0 = xs[0], x1 = x0 + 1.0;
  // Two probes one x unit apart give the pixel scale, which assumes a linear x axis. They rely on
  // the presentation units already being set.
  if (!gk::presentation_to_graphics(x0, 0, g0x, g0y) || !gk::presentation_to_graphics(x1, 0, g1x, g1y) ||
      !gk::graphics_to_pixels(g0x, g0y, p0, py) || !gk::graphics_to_pixels(g1x, g1y, p1, py)) {
    gk::clear_error();
    return false;
  }
  const double per_unit = p1 - p0;  // pixels per unit of x
  // Written as a negated comparison so that a NaN scale is refused along with zero.
  if (!(std::abs(per_unit) > 0) || !std::isfinite(per_unit)) return false;
  ox.clear();
  oy.clear();
  ox.reserve(n / 4 + 8);
  oy.reserve(n / 4 + 8);
  auto finite = [&](std::size_t k) { return std::isfinite(xs[k]) && std::isfinite(ys[k]); };
  // With p0 = 100, x0 = 2 and 10 pixels per unit, x = 3.25 gives 112.5 and so column 112.
  auto column_of = [&](std::size_t k) { return std::floor(p0 + (static_cast<double>(xs[k]) - x0) * per_unit); };
  std::size_t i = 0;
  while (i < n) {
    // A point that is not finite ends the run and is passed on unchanged, so the thinned curve
    // breaks where the whole one would.
    if (!finite(i)) {
      ox.push_back(xs[i]);
      oy.push_back(ys[i]);
      ++i;
      continue;
    }
    const double col = column_of(i);
    std::size_t j = i, lo = i, hi = i;
    while (j + 1 < n && finite(j + 1) && column_of(j + 1) == col) {
      ++j;
      if (ys[j] < ys[lo]) lo = j;
      if (ys[j] > ys[hi]) hi = j;
    }
    // The four indices are in rising order, so duplicates are neighbours and comparing with the
    // last one kept removes them. A run of 10 to 15 with its highest at 12 and lowest at 14 keeps
    // 10, 12, 14, 15; a run of one point keeps one.
    const std::size_t keep[4] = {i, std::min(lo, hi), std::max(lo, hi), j};
    std::size_t last = SIZE_MAX;
    for (const std::size_t k : keep) {
      if (k == last) continue;
      ox.push_back(xs[k]);
      oy.push_back(ys[k]);
      last = k;
    }
    i = j + 1;
  }
  return true;
}

// Covers every element, also rows beyond a plot's n_points, so zeros left in a shorter column take
// part in the range. A NaN fails both comparisons and is skipped; an empty array leaves lo above
// hi, so callers test has_columns first.
void min_max_whole(const std::vector<float>& a, double& lo, double& hi) {
  lo = 3.4028235e38;
  hi = -3.4028235e38;
  for (const float v : a) {
    lo = std::min(lo, static_cast<double>(v));
    hi = std::max(hi, static_cast<double>(v));
  }
}

}  // namespace

Axis_Limits Generic_XY_Limits() {
  Axis_Limits L;
  if (!has_columns()) return L;
  const auto& g = data();
  double xmin = 1.0e36, xmax = -1.0e36, ymin = 1.0e36, ymax = -1.0e36;
  bool any = false;
  for (int k = 1; k <= g.n_plots && k <= g.columns; ++k) {
    for (int i = 1; i <= rows_of(k); ++i) {
      any = true;
      xmin = std::min(xmin, static_cast<double>(g.X(i, k)));
      xmax = std::max(xmax, static_cast<double>(g.X(i, k)));
      ymin = std::min(ymin, static_cast<double>(g.Y(i, k)));
      ymax = std::max(ymax, static_cast<double>(g.Y(i, k)));
    }
  }
  // Without points the start values are still inverted, so the default 0 to 1 limits are returned
  // instead.
  if (!any) return L;
  if (any_error_bars()) {
    double e = 0;
    // The drawn bars reach only half a sigma each way, so they fit: Y from 2 to 8 with a largest
    // sigma of 1 gives 1 to 9, and the bars stay within 1.5 to 8.5.
    for (const float s : g.sigma) e = std::max(e, std::abs(static_cast<double>(s)));
    ymin -= e;
    ymax += e;
  }
  widen(xmin, xmax);
  widen(ymin, ymax);
  return {xmin, xmax, ymin, ymax};
}

Axis_Limits Generic_Histogram_Limits() {
  Axis_Limits L;
  if (!has_columns()) return L;
  min_max_whole(data().x, L.xmin, L.xmax);
  min_max_whole(data().y, L.ymin, L.ymax);
  // Keeps the zero line in the chart when all values are positive.
  L.ymin = std::min(0.0, L.ymin);
  widen(L.xmin, L.xmax);
  widen(L.ymin, L.ymax);
  return L;
}

void Draw_Generic_XY(std::optional<Axis_Limits> limits) {
  const auto& g = data();
  const Axis_Limits L = limits ? *limits : Generic_XY_Limits();
  gk::clear_target();
  whole_target();
  plot_frame_area();
  gk::set_presentation_units(L.xmin, L.ymin, L.xmax, L.ymax);
  draw_texts_and_scales(L);

  std::vector<gk::Legend_Entry> entries;
  const int sets = has_columns() ? std::min(g.n_plots, g.columns) : 0;
  clip_to_frame();
  for (int k = 1; k <= sets; ++k) {
    const Generic_Plot& p = g.plots[static_cast<std::size_t>(k - 1)];
    const ps::Profile_Style& st = ps::Slot_Style(k);
    // Added before the test for points, so a plot without any still has its legend entry.
    entries.push_back(legend_entry(k, p.markers, p.scatter));
    const int n = rows_of(k);
    if (n < 1) continue;
    // The double-precision columns only when something draws every point.
    std::vector<double> xs, ys;
    auto whole = [&] {
      // n is at least 1 here, so empty vectors can only mean the columns have not been copied yet.
      if (xs.empty()) xs = column(g.x, k, n), ys = column(g.y, k, n);
    };
    gk::set_line_width(std::clamp(st.line_width, 1, 5));
    if (!p.scatter && st.line_style >= 0) {
      gk::Line_Style style;
      gk::line_style_from_code(st.line_style, style);
      gk::set_line_style(style);
      std::vector<double> tx, ty;
      const std::size_t base = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(g.max_points);
      // Only solid lines are thinned, because a dash pattern runs along the path and would shift
      // if points were dropped. Markers and error bars still use the whole columns.
      if (n > 4000 && style == gk::Line_Style::Solid &&
          thin_for_raster(g.x.data() + base, g.y.data() + base, static_cast<std::size_t>(n), tx, ty)) {
        gk::plot_line(tx, ty, st.line_colour);
      } else {
        whole();
        gk::plot_line(xs, ys, st.line_colour);
      }
      // Markers, error bars and the next plot must not inherit a dashed style.
      gk::set_line_style(gk::Line_Style::Solid);
    }
    if (p.markers || p.scatter || p.error_bars) whole();
    if (p.markers || p.scatter) {
      const int symbol = pe::Marker_Symbol(st.marker_type);
      if (symbol != 0) {
        gk::set_text_font(101, 0, pe::Font_Width(5), pe::Font_Height(5));
        gk::set_second_colour(st.marker_colour);
        gk::plot_scatter(xs, ys, symbol, st.line_colour);
      }
    }
    if (p.error_bars) {
      const std::vector<double> ss = column(g.sigma, k, n);
      std::vector<double> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < lo.size(); ++i) {
        // The whole bar is one sigma long: Y = 10 with sigma 2 runs from 9 to 11.
        lo[i] = ys[i] - 0.5 * ss[i];
        hi[i] = ys[i] + 0.5 * ss[i];
      }
      gk::plot_error_bars(xs, lo, hi, st.line_colour);
    }
    gk::set_line_width(1);
  }
  gk::clear_clip();
  if (any_legend()) draw_legend(std::move(entries));
}

void Draw_Generic_Histogram(std::optional<Axis_Limits> limits) {
  const auto& g = data();
  const Axis_Limits L = limits ? *limits : Generic_Histogram_Limits();
  gk::clear_target();
  whole_target();
  plot_frame_area();
  gk::set_presentation_units(L.xmin, L.ymin, L.xmax, L.ymax);
  draw_texts_and_scales(L);
  const int sets = has_columns() ? std::min(g.n_plots, g.columns) : 0;
  const int m = values_per_set();
  std::vector<gk::Legend_Entry> entries;
  if (sets > 0 && m > 0) {
    std::vector<double> values;
    std::vector<int> colours;
    values.reserve(static_cast<std::size_t>(sets) * static_cast<std::size_t>(m));
    for (int k = 1; k <= sets; ++k) {
      colours.push_back(ps::Slot_Style(k).line_colour);
      // Values go in set after set, each with exactly m of them: 2 sets of 3 give plot 1's three,
      // then plot 2's three. Rows past the array are filled with 0 to keep that length.
      for (int j = 1; j <= m; ++j) values.push_back(j <= g.max_points ? g.Y(j, k) : 0.0);
      gk::Legend_Entry e;
      e.label = std::string(g.plots[static_cast<std::size_t>(k - 1)].label.trimmed());
      e.line = false;
      e.box = true;
      e.box_colour = colours.back();
      entries.push_back(e);
    }
    clip_to_frame();
    gk::plot_histogram(values, sets, colours);
    gk::clear_clip();
  }
  if (any_legend()) draw_legend(std::move(entries));
}

void Draw_Generic_Polar() {
  const auto& g = data();
  double xlow = 0, xhigh = 1, ylow = 0, yhigh = 0;
  if (has_columns()) {
    min_max_whole(g.x, xlow, xhigh);
    min_max_whole(g.y, ylow, yhigh);
  }
  gk::clear_target();
  whole_target();
  gk::set_presentation_area(0.1, 0.1, 0.8, 0.8);
  gk::set_presentation_units(0, 0, 1, 1);
  // The kit takes 1 for a largest radius of 0 or less.
  gk::set_polar_units(xhigh);
  gk::clear_error();
  draw_title();
  const auto& g2 = ps::Plot_Preferences.graph2d;
  pe::use_text_prefs(g2.label_x.colour, g2.scale_x.font, g2.scale_x.style, g2.scale_x.size);
  gk::plot_polar_axes();
  std::vector<gk::Legend_Entry> entries;
  const int sets = has_columns() ? std::min(g.n_plots, g.columns) : 0;
  for (int k = 1; k <= sets; ++k) {
    const ps::Profile_Style& st = ps::Slot_Style(k);
    const int symbol = pe::Marker_Symbol(st.marker_type);
    gk::Legend_Entry e;
    e.label = std::string(g.plots[static_cast<std::size_t>(k - 1)].label.trimmed());
    e.line = false;
    // A plot whose marker type gives no symbol still gets symbol 1 in the legend, while plot_polar
    // receives the 0.
    e.symbol = symbol == 0 ? 1 : symbol;
    e.marker_colour = st.marker_colour;
    entries.push_back(e);
    const int n = rows_of(k);
    if (n < 1) continue;
    gk::set_text_font(101, 0, pe::Font_Width(5), pe::Font_Height(5));
    gk::plot_polar(column(g.y, k, n), column(g.x, k, n), symbol, st.marker_colour);
  }
  if (any_legend()) draw_legend(std::move(entries));
}

void Draw_Generic_Pie() {
  const auto& g = data();
  gk::clear_target();
  whole_target();
  gk::set_presentation_area(0.2, 0.2, 0.8, 0.8);
  gk::set_presentation_units(0, 0, 1, 1);
  draw_title();
  // Only the first plot's Y column supplies slices; the other plots lend just their labels.
  const int n = has_columns() ? rows_of(1) : 0;
  if (n < 1) return;
  std::vector<int> colours;
  std::vector<gk::Legend_Entry> entries;
  for (int j = 1; j <= n; ++j) {
    colours.push_back(ps::Slot_Style(j).line_colour);
    gk::Legend_Entry e;
    // The index is held to the last label, so a slice 41 would repeat label 40 instead of reading
    // past the array.
    e.label = std::string(g.plots[static_cast<std::size_t>(std::min(j, Max_Generic_Plots) - 1)].label.trimmed());
    e.line = false;
    e.box = true;
    e.box_colour = colours.back();
    entries.push_back(e);
  }
  gk::plot_pie(column(g.y, 1, n), colours, 90.0, std::string(10, ' '));
  if (any_legend()) draw_legend(std::move(entries));
}

void Draw_Generic_Graph() {
  const std::string_view t = data().plot_type.view();
  // Both types take the same path; each plot's scatter flag, not the type, decides whether its
  // line is drawn.
  if (t == "polyl" || t == "scatt") {
    Draw_Generic_XY();
  } else if (t == "histo") {
    Draw_Generic_Histogram();
  } else if (t == "polar") {
    Draw_Generic_Polar();
  } else if (t == "piech") {
    Draw_Generic_Pie();
  }
}

}  // namespace qv::generic_graphics
