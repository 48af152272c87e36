// Contour lines, filled contours, shaded grids, colour keys and surfaces.
#include "platform/guikit/presentation_grids.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/shapes.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Draws gridded z values as contour lines, filled bands, shaded cells or a projected surface,
// along with a colour key and surface axes. Arguments are checked before anything is drawn,
// because the later steps index colours and pens by level and set band colours without testing the
// result. Levels and colours become a list of value bands that the filled, shaded and surface
// plots share. Flat plots build their shapes in presentation units and convert them with
// to_graphics, while the surface and its axes go through one Projection made from the same view,
// which is what makes them line up.
bool check_grid(const Grid_Values& g) {
  std::string why;
  return grid_ok(g, &why) || refuse(Error_Bad_Argument, why);
}

bool check_levels(std::span<const double> levels) {
  // Strict ascent also refuses equal neighbours, which would make an empty band. An empty list of
  // levels passes.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (!std::isfinite(levels[k])) return refuse(Error_Bad_Argument, "a contour level is not finite");
    if (k > 0 && !(levels[k] > levels[k - 1])) return refuse(Error_Bad_Argument, "contour levels must ascend");
  }
  return true;
}

bool check_colours(std::span<const double> levels, std::span<const int> colours) {
  // The size test alone lets an empty list through when there are no levels, hence the separate
  // check at the end. No levels with one colour is valid and makes a single band over all values.
  if (colours.size() != levels.size() && colours.size() != levels.size() + 1)
    return refuse(Error_Bad_Argument, "as many colours as levels, or one more, are needed");
  for (const int c : colours)
    if (c < 0 || c > 0xFFFFFF) return refuse(Error_Bad_Argument, "colour " + std::to_string(c) + " outside 0..16777215");
  return !colours.empty() || refuse(Error_Bad_Argument, "no colours");
}

// The bands [lo, hi) of the colours, as plot_filled_contours describes them.
struct Band {
  // The lower bound belongs to the band and the upper one does not, so a value equal to a level
  // falls into the band above it.
  double lo, hi;
  int colour;
};
std::vector<Band> bands_of(std::span<const double> levels, std::span<const int> colours) {
  std::vector<Band> out;
  const double inf = std::numeric_limits<double>::infinity();
  const std::size_t n = levels.size();
  // Levels 1, 2, 3 with four colours give bands below 1, from 1 to 2, from 2 to 3, and from 3 up.
  // With three colours the last band runs from 2 upwards, so the level 3 separates nothing.
  if (colours.size() == n + 1) {
    for (std::size_t k = 0; k <= n; ++k) out.push_back({k == 0 ? -inf : levels[k - 1], k == n ? inf : levels[k], colours[k]});
  } else {
    for (std::size_t k = 0; k < n; ++k) out.push_back({k == 0 ? -inf : levels[k - 1], k + 1 == n ? inf : levels[k], colours[k]});
  }
  return out;
}

int band_colour(const std::vector<Band>& bands, double v) {
  for (const auto& b : bands)
    if (v >= b.lo && v < b.hi) return b.colour;
  // Reached by a value that no half-open band holds, such as plus infinity; it takes the last
  // colour.
  return bands.empty() ? 0 : bands.back().colour;
}

// Presentation points to graphics units; false (nothing drawn) for degenerate units.
bool to_graphics(std::vector<double>& xs, std::vector<double>& ys) {
  // Converts in place and keeps the number and order of points, so ring offsets into the arrays
  // stay valid. After a failure the arrays are partly converted and must not be drawn.
  for (std::size_t k = 0; k < xs.size(); ++k) {
    double gx, gy;
    if (!presentation_to_graphics(xs[k], ys[k], gx, gy)) return false;
    xs[k] = gx;
    ys[k] = gy;
  }
  return true;
}

}  // namespace

bool plot_contour_lines(const Grid_Values& grid, std::span<const double> levels, std::span<const Contour_Pen> pens) {
  if (!check_grid(grid) || !check_levels(levels)) return false;
  // Either a single pen serves every level or pen k belongs to level k; the index below relies on
  // one of the two being true.
  if (pens.size() != 1 && pens.size() != levels.size())
    return refuse(Error_Bad_Argument, "one pen for every level, or one for all");
  State_Keeper keep;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const Contour_Pen& pen = pens[pens.size() == 1 ? 0 : k];
    if (!set_colour(pen.colour) || !set_line_width(pen.width)) return false;
    set_line_style(pen.style);
    // The lines are taken by non-const reference because to_graphics overwrites their points.
    for (auto& line : contour_lines(grid, levels[k])) {
      if (!to_graphics(line.x, line.y)) return false;
      if (!draw_polyline(line.x, line.y)) return false;
    }
  }
  return true;
}

bool plot_filled_contours(const Grid_Values& grid, std::span<const double> levels, std::span<const int> colours) {
  if (!check_grid(grid) || !check_levels(levels) || !check_colours(levels, colours)) return false;
  State_Keeper keep;
  set_fill(Fill_Mode::Solid);
  for (const auto& b : bands_of(levels, colours)) {
    Band_Area a = band_area(grid, b.lo, b.hi);
    // A band that no part of the grid reaches has no outline and is passed over without an error.
    if (a.x.empty()) continue;
    if (!to_graphics(a.x, a.y)) return false;
    // The result needs no test, since check_colours has already confirmed the range of every
    // colour.
    set_colour(b.colour);
    if (!draw_polygon_rings(a.x, a.y, a.rings)) return false;
  }
  return true;
}

bool plot_shaded_grid(const Grid_Values& grid, std::span<const double> levels, std::span<const int> colours) {
  if (!check_grid(grid) || !check_levels(levels) || !check_colours(levels, colours)) return false;
  State_Keeper keep;
  set_fill(Fill_Mode::Solid);
  const std::vector<Band> bands = bands_of(levels, colours);
  const double dx = (grid.x2 - grid.x1) / (grid.nx - 1), dy = (grid.y2 - grid.y1) / (grid.ny - 1);
  // Values are stored with x running fastest: with nx = 4, the node i = 1, j = 2 is element 9.
  auto z = [&](int i, int j) { return grid.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(grid.nx) * j]; };
  // A value is missing when it is not finite or, if the grid declares a marker value, when it
  // equals that marker exactly.
  auto missing = [&](double v) { return !std::isfinite(v) || (grid.has_missing && v == grid.missing); };
  // Cells are gathered band by band, so all cells of a band go out in one polygon call instead of
  // one call each.
  for (const auto& b : bands) {
    std::vector<double> xs, ys;
    std::vector<std::size_t> rings;
    for (int j = 0; j + 1 < grid.ny; ++j)
      for (int i = 0; i + 1 < grid.nx; ++i) {
        const double c[4] = {z(i, j), z(i + 1, j), z(i + 1, j + 1), z(i, j + 1)};
        // One missing corner drops the whole cell and leaves a gap, because the mean of the rest
        // would not stand for the cell.
        if (std::any_of(c, c + 4, missing)) continue;
        // A cell takes the colour of its corner mean: corners 1, 2, 3 and 4 give 2.5, so with
        // levels 2 and 3 it falls in the band between them.
        if (band_colour(bands, 0.25 * (c[0] + c[1] + c[2] + c[3])) != b.colour) continue;
        // Holds the start index of each ring after the first. The first starts at 0 and is not
        // listed, so three cells give 4 and 8.
        if (!xs.empty()) rings.push_back(xs.size());
        const double x0 = grid.x1 + i * dx, y0 = grid.y1 + j * dy;
        xs.insert(xs.end(), {x0, x0 + dx, x0 + dx, x0});
        // The same turn for every cell: anticlockwise in x and y.
        if ((dx < 0) != (dy < 0)) std::swap(xs[xs.size() - 1], xs[xs.size() - 3]);
        ys.insert(ys.end(), {y0, y0, y0 + dy, y0 + dy});
      }
    if (xs.empty()) continue;
    if (!to_graphics(xs, ys)) return false;
    set_colour(b.colour);
    if (!draw_polygon_rings(xs, ys, rings)) return false;
  }
  return true;
}

bool plot_colour_key(std::span<const int> colours, std::span<const std::string> labels, double x1, double y1,
                     double x2, double y2) {
  if (colours.empty() || labels.size() != colours.size())
    return refuse(Error_Bad_Argument, "a colour key needs as many labels as colours");
  const double f[] = {x1, y1, x2, y2};
  for (double v : f)
    if (!(v >= 0 && v <= 1)) return refuse(Error_Bad_Argument, "a colour key's area lies within 0..1");
  const Draw_State& s = ds();
  const double ux = s.units[2] - s.units[0], uy = s.units[3] - s.units[1];
  const double gx1 = s.units[0] + x1 * ux, gx2 = s.units[0] + x2 * ux, gy1 = s.units[1] + y1 * uy, gy2 = s.units[1] + y2 * uy;
  State_Keeper keep;
  // Copied now, because s refers to the live state and its colour changes with the first box.
  const int text_colour = static_cast<int>(s.colour);
  const double n = static_cast<double>(colours.size());
  // The step keeps its sign, so the first colour always lies at the y1 end and the last at y2. An
  // area from 20 to 100 units with four colours gives boxes 20 high.
  const double step = (gy2 - gy1) / n, box_w = 0.35 * (gx2 - gx1);
  set_text_angle(0);
  set_text_justify(Justify::Left);
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const double b = gy1 + step * static_cast<double>(k), t = b + step;
    if (!set_colour(colours[k])) return false;
    set_fill(Fill_Mode::Solid);
    if (!draw_rectangle(gx1, b, gx1 + box_w, t)) return false;
    set_colour(0);
    set_fill(Fill_Mode::Outline);
    if (!draw_rectangle(gx1, b, gx1 + box_w, t)) return false;
    set_colour(text_colour);
    const double ch = s.char_h * std::abs(uy);
    // The box takes 0.35 of the width and the gap 0.15, so labels start halfway across. The
    // baseline sits 0.35 of a character height below the middle of the box, with the sign
    // following the direction of the y units.
    if (!draw_text(gx1 + box_w + 0.15 * (gx2 - gx1), 0.5 * (b + t) - 0.35 * ch * (uy < 0 ? -1 : 1), labels[k]))
      return false;
  }
  return true;
}

void normalise_view(Surface_View& v) {
  // An azimuth of a full turn or more is replaced by 0, not wrapped: 400 gives 0, while -30 gives
  // 330.
  if (!std::isfinite(v.azimuth) || std::abs(v.azimuth) >= 360) v.azimuth = 0;
  if (v.azimuth < 0) v.azimuth += 360;
  if (!std::isfinite(v.elevation)) v.elevation = 0;
  // Elevation is held between a level view and 45 degrees, so the surface is not seen from below
  // or from straight above.
  v.elevation = std::clamp(v.elevation, 0.0, 45.0);
}

namespace {

// The projection of the box onto the presentation area.
struct Projection {
  // Cosine and sine of azimuth and elevation, computed once because screen() runs for every grid
  // node.
  double ca, sa, ce, se;
  double x1, x2, y1, y2, z1, z2;
  double cx = 0, cy = 0, scale = 1;  // box centre on screen, pixels per box unit
  double gx0 = 0, gy0 = 0, px_x = 1, px_y = 1;  // area centre in graphics units, pixels per graphics unit
  // Box units: x and y from -0.5 to 0.5, z from 0 to 0.6.
  void screen(double x, double y, double z, double& u, double& v, double* depth = nullptr) const {
    const double bx = (x - x1) / (x2 - x1) - 0.5, by = (y - y1) / (y2 - y1) - 0.5;
    const double bz = 0.6 * (z - z1) / (z2 - z1);
    const double rx = bx * ca - by * sa, ry = bx * sa + by * ca;
    u = rx;
    v = bz * ce + ry * se;
    // The distance towards the viewer, so larger means nearer. The cell sorting and the choice of
    // the front corner both depend on this sense.
    if (depth != nullptr) *depth = -ry * ce + bz * se;
  }
  void graphics(double u, double v, double& gx, double& gy) const {
    // Box units become pixels around the box centre first and graphics units after that, so one
    // scale serves both directions and the shape is not stretched.
    gx = gx0 + (u - cx) * scale / px_x;
    gy = gy0 + (v - cy) * scale / px_y;
  }
};

bool make_projection(const Surface_View& view0, Projection& p) {
  // Works on a normalised copy; the caller's view is left alone and need not be normalised
  // beforehand.
  Surface_View view = view0;
  normalise_view(view);
  const Draw_State& s = ds();
  // Only equal or non-finite z limits are refused. z1 above z2 is allowed and turns the surface
  // upside down.
  if (!(std::isfinite(view.z1) && std::isfinite(view.z2)) || view.z1 == view.z2)
    return refuse(Error_Bad_Units, "the surface's z units are degenerate");
  double ax1, ay1, ax2, ay2;
  if (!presentation_to_graphics(s.pres[0], s.pres[1], ax1, ay1) || !presentation_to_graphics(s.pres[2], s.pres[3], ax2, ay2))
    return false;
  const Target* t = current_target();
  if (t == nullptr) return false;
  double sx, sy;
  if (!unit_scale(*t, sx, sy)) return refuse(Error_Bad_Units, "graphics units are degenerate");
  const double a = view.azimuth * M_PI / 180, e = view.elevation * M_PI / 180;
  p.ca = std::cos(a);
  p.sa = std::sin(a);
  p.ce = std::cos(e);
  p.se = std::sin(e);
  p.x1 = s.pres[0];
  p.x2 = s.pres[2];
  p.y1 = s.pres[1];
  p.y2 = s.pres[3];
  p.z1 = view.z1;
  p.z2 = view.z2;
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  // The three bits of k pick the low or high end of x, y and z, which visits all eight corners.
  // Their extent on screen is the space the box needs at this angle.
  for (int k = 0; k < 8; ++k) {
    double u, v;
    p.screen(k & 1 ? p.x2 : p.x1, k & 2 ? p.y2 : p.y1, k & 4 ? p.z2 : p.z1, u, v);
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  const double wpx = std::abs((ax2 - ax1) * sx), hpx = std::abs((ay2 - ay1) * sy);
  // The tighter direction decides, and the factor 0.9 leaves a margin. At azimuth and elevation 0
  // the box measures 1 by 0.6, so an area of 400 by 300 pixels gives 0.9 * min(400, 500) = 360.
  p.scale = 0.9 * std::min(wpx / (umax - umin), hpx / (vmax - vmin));  // pixels per box unit
  p.cx = 0.5 * (umin + umax);
  p.cy = 0.5 * (vmin + vmax);
  p.gx0 = 0.5 * (ax1 + ax2);
  p.gy0 = 0.5 * (ay1 + ay2);
  p.px_x = sx;
  p.px_y = -sy;  // pixels grow downwards, box v upwards
  return std::isfinite(p.scale) && p.scale > 0;
}

}  // namespace

bool surface_to_graphics(const Surface_View& view, double x, double y, double z, double& gx, double& gy) {
  Projection p;
  if (!make_projection(view, p)) return false;
  double u, v;
  p.screen(x, y, z, u, v);
  p.graphics(u, v, gx, gy);
  return std::isfinite(gx) && std::isfinite(gy);
}

bool plot_surface(const Grid_Values& grid, const Surface_View& view, std::span<const double> levels,
                  std::span<const int> colours, int lattice_colour) {
  if (!check_grid(grid) || !check_levels(levels) || !check_colours(levels, colours)) return false;
  // -1 is the one negative value accepted and means that no lattice is drawn.
  if (lattice_colour < -1 || lattice_colour > 0xFFFFFF) return refuse(Error_Bad_Argument, "lattice colour out of range");
  Projection p;
  if (!make_projection(view, p)) return false;
  const std::vector<Band> bands = bands_of(levels, colours);
  const double dx = (grid.x2 - grid.x1) / (grid.nx - 1), dy = (grid.y2 - grid.y1) / (grid.ny - 1);
  auto z = [&](int i, int j) { return grid.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(grid.nx) * j]; };
  auto missing = [&](double v) { return !std::isfinite(v) || (grid.has_missing && v == grid.missing); };
  struct Quad {
    double depth;
    double gx[4], gy[4];
    int colour;
  };
  std::vector<Quad> quads;
  for (int j = 0; j + 1 < grid.ny; ++j)
    for (int i = 0; i + 1 < grid.nx; ++i) {
      const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
      Quad q{};
      double mean = 0, depth = 0;
      bool skip = false;
      for (int k = 0; k < 4; ++k) {
        const double v = z(ci[k], cj[k]);
        if (missing(v)) {
          skip = true;
          break;
        }
        double u, w, d;
        // Height and depth come from the same projection call; the depth is averaged over the
        // corners to give the cell a single sorting key.
        p.screen(grid.x1 + ci[k] * dx, grid.y1 + cj[k] * dy, v, u, w, &d);
        p.graphics(u, w, q.gx[k], q.gy[k]);
        mean += 0.25 * v;
        depth += 0.25 * d;
      }
      if (skip) continue;
      q.depth = depth;
      // Colours by the corner mean, the same rule as in plot_shaded_grid, so both plots colour a
      // cell alike for the same levels.
      q.colour = band_colour(bands, mean);
      quads.push_back(q);
    }
  // Far cells first, so that nearer ones cover them.
  std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
  State_Keeper keep;
  set_line_style(Line_Style::Solid);
  for (const auto& q : quads) {
    set_colour(q.colour);
    set_fill(Fill_Mode::Solid);
    if (!draw_polygon(q.gx, q.gy)) return false;
    // The outline follows its own cell at once rather than after all fills, so nearer cells also
    // hide the lattice lines behind them.
    if (lattice_colour >= 0) {
      set_colour(lattice_colour);
      set_fill(Fill_Mode::Outline);
      if (!draw_polygon(q.gx, q.gy)) return false;
    }
  }
  return true;
}

bool plot_surface_axes(const Surface_View& view, std::string_view x_title, std::string_view y_title,
                       std::string_view z_title) {
  Projection p;
  if (!make_projection(view, p)) return false;
  State_Keeper keep;
  const Draw_State& s = ds();
  // The front corner: the bottom corner of the box nearest the viewer.
  int best = 0;
  double best_d = -1e300;
  for (int k = 0; k < 4; ++k) {
    double u, v, d;
    p.screen(k & 1 ? p.x2 : p.x1, k & 2 ? p.y2 : p.y1, p.z1, u, v, &d);
    // The strict comparison keeps the first of equally near corners. At azimuth 0 both corners on
    // the y1 side tie, and corner 0, at x1 and y1, is chosen.
    if (d > best_d) {
      best_d = d;
      best = k;
    }
  }
  const double fx = best & 1 ? p.x2 : p.x1, fy = best & 2 ? p.y2 : p.y1;
  // The opposite ends on each axis. The x and y axes run from there to the front corner, and the z
  // axis rises from it.
  const double ox = best & 1 ? p.x1 : p.x2, oy = best & 2 ? p.y1 : p.y2;
  const double ch = s.char_h * std::abs(s.units[3] - s.units[1]);
  auto axis = [&](double xa, double ya, double za, double xb, double yb, double zb, double lo, double hi,
                  std::string_view title) {
    double g1x, g1y, g2x, g2y;
    double u, v;
    p.screen(xa, ya, za, u, v);
    p.graphics(u, v, g1x, g1y);
    p.screen(xb, yb, zb, u, v);
    p.graphics(u, v, g2x, g2y);
    if (!draw_line(g1x, g1y, g2x, g2y)) return false;
    double step = 0;
    // nice_ticks gives nothing unless its first limit is the smaller, and an axis may run from
    // high to low depending on the front corner.
    const std::vector<double> ticks = nice_ticks(std::min(lo, hi), std::max(lo, hi), step);
    set_text_justify(Justify::Centre);
    for (const double t : ticks) {
      // The fraction along the axis works in both directions: from 10 down to 0, the tick 2.5
      // gives -7.5 / -10 = 0.75.
      const double f = (t - lo) / (hi - lo);
      p.screen(xa + f * (xb - xa), ya + f * (yb - ya), za + f * (zb - za), u, v);
      double gx, gy;
      p.graphics(u, v, gx, gy);
      if (!draw_marker(gx, gy, 1)) return false;
      // The same rule as number_text in presentation_charts.cpp: a step of 0.2 gives one decimal,
      // a step of 5 gives none, and a leading zero is restored below.
      const int d = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
      std::string txt = d == 0 && std::abs(t) < 2e9 ? runtime::Format_Text("(I0)", {static_cast<int>(std::llround(t))})
                                                    : runtime::Format_Text("(F0." + std::to_string(d) + ")", {t});
      if (txt.starts_with(".")) txt.insert(0, "0");
      if (txt.starts_with("-.")) txt.insert(1, "0");
      if (!draw_text(gx, gy - 1.2 * ch, txt)) return false;
    }
    if (!title.empty()) {
      set_text_justify(Justify::Left);
      if (!draw_text(g2x + 0.5 * ch, g2y, title)) return false;
    }
    return true;
  };
  // The calls are chained, so the first axis that fails ends the drawing and makes the result
  // false.
  return axis(ox, fy, p.z1, fx, fy, p.z1, ox, fx, x_title) &&
         axis(fx, oy, p.z1, fx, fy, p.z1, oy, fy, y_title) &&
         axis(fx, fy, p.z1, fx, fy, p.z2, p.z1, p.z2, z_title);
}

}  // namespace guikit
