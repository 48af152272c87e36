/*
 * Draws the views that show a series of profiles together: a contour or colour map, a stack of
 * curves in perspective and a surface. Build_Pattern_Grid gathers the profiles into the shared
 * Pattern_Grid, which the map and the surface then read, so it has to succeed before either is
 * called; the stack of curves reads the profiles directly. Each view draws into a new Plot_Bitmap,
 * title included, and copies it to the main window as its last step. The map also records its
 * limits in Plot_Limits and the surface its projected corners, both for use after the drawing.
 */
#include "plotter/plot_engine/series_views.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::plot_engine {

namespace ps = plot_state;

namespace {

constexpr int black = 0;

// The points of profile k that its arrays hold.
int points_of(int k) {
  // The declared count may exceed what the arrays hold, so the smallest of the three bounds every
  // index; a negative count gives 0.
  const auto& p = ps::Profile_Pattern.read(k);
  return std::max(0, std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())}));
}

// The comparison is exact, capitals included, so the caller passes the name already trimmed.
bool permitted_xspace(std::string_view xs) {
  return xs == "2theta" || xs == "TOF" || xs == "mono" || xs == "Distance" || xs == "Lambda";
}

// While ok is false, lo and hi are not usable limits: finite_range leaves them at plus and minus
// infinity, so test ok first.
struct Range {
  double lo = 0, hi = 0;
  bool ok = false;
};
// Values that are not finite are passed over rather than spoiling the result: 3, NaN, 7 gives 3 to
// 7 with ok set. An empty span gives ok false.
Range finite_range(std::span<const float> v) {
  Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), false};
  for (const float f : v)
    if (std::isfinite(f)) {
      r.lo = std::min(r.lo, static_cast<double>(f));
      r.hi = std::max(r.hi, static_cast<double>(f));
      r.ok = true;
    }
  return r;
}

// Writes v with as many decimals as the tick step calls for: step 20 gives none, 0.5 gives one,
// 0.01 gives two. The step must be above 0 because its logarithm is taken. The 1e-9 keeps a power
// of ten whose logarithm comes out a hair too low from gaining a decimal. Whole numbers go through
// an int, hence the limit of 2e9.
std::string number_text(double v, double step) {
  const int d = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  std::string s = d == 0 && std::abs(v) < 2e9 ? runtime::Format_Text("(I30)", {static_cast<int>(std::llround(v))})
                                              : runtime::Format_Text("(F30." + std::to_string(d) + ")", {v});
  // The number stands at the right of a field of 30 characters; its leading blanks would upset
  // centred or right-justified labels.
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

// An axis of the map along the frame's bottom or left edge, in window units.
void frame_axis(bool horizontal, const ps::Scale_Prefs& s, double lo, double hi) {
  // Written this way the test also turns away NaN limits, and it keeps hi - lo from being 0 in the
  // divisions below.
  if (!(hi > lo)) return;
  const auto& a = ps::Plot_Area;
  // These are units of a window 1200 by 800, so the caller must have whole_window_units in force.
  const double fx1 = 1200.0 * a.left, fx2 = 1200.0 * a.right, fy1 = 800.0 * a.bottom, fy2 = 800.0 * a.top;
  use_text_prefs(s.colour, s.font, s.style, s.size);
  guikit::set_text_angle(0);
  guikit::set_line_width(1);
  const double ch = Font_Height(s.size) * 800.0, cw = Font_Width(s.size) * 1200.0;
  double step = 0;
  // nice_ticks also fills in step, which number_text needs for its decimals.
  const std::vector<double> ticks = guikit::nice_ticks(lo, hi, step);
  if (horizontal) {
    guikit::draw_line(fx1, fy1, fx2, fy1);
    guikit::set_text_justify(guikit::Justify::Centre);
    for (const double v : ticks) {
      const double gx = fx1 + (v - lo) / (hi - lo) * (fx2 - fx1);
      guikit::draw_line(gx, fy1, gx, fy1 - 12);
      guikit::draw_text(gx, fy1 - 12 - 0.8 * ch, number_text(v, step));
    }
  } else {
    guikit::draw_line(fx1, fy1, fx1, fy2);
    guikit::set_text_justify(guikit::Justify::Right);
    for (const double v : ticks) {
      const double gy = fy1 + (v - lo) / (hi - lo) * (fy2 - fy1);
      guikit::draw_line(fx1, gy, fx1 - 18, gy);
      guikit::draw_text(fx1 - 18 - 0.3 * cw, gy - 0.25 * ch, number_text(v, step));
    }
  }
  // Justification outlasts this call, so it goes back to left for the text that follows.
  guikit::set_text_justify(guikit::Justify::Left);
}

// Placement 1 means not shown and is filtered out by the callers; whatever is neither 2 nor 4 is
// centred.
char placement_letter(int placement) { return placement == 2 ? 'L' : placement == 4 ? 'R' : 'C'; }

void frame_border() {
  const auto& a = ps::Plot_Area;
  whole_window_units();
  // A clip still set to the frame would cut off the outer half of the thick border, which
  // straddles the frame's edge.
  guikit::clear_clip();
  guikit::set_colour(black);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_line_width(2);
  guikit::draw_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
  guikit::set_line_width(1);
}

// Must come last in a view: the window stays selected afterwards, so later drawing would miss the
// bitmap from which the picture is restored.
void to_window() {
  guikit::select_window(guikit::Main_Window);
  guikit::copy_bitmap(Plot_Bitmap);
}

// The grid of Pattern_Grid in the kit's form, its values as doubles.
std::vector<double> grid_values;
// Fills zr in every case, but returns an empty grid when there are fewer than 2 by 2 points;
// callers test nx >= 2 before drawing. The values lie row by row with x running fastest. The
// limits are the first and last coordinates, not the smallest and largest, so y1 is above y2 when
// the temperatures fall from pattern to pattern.
guikit::Grid_Values kit_grid(Range& zr) {
  const auto& G = ps::Pattern_Grid;
  guikit::Grid_Values g;
  zr = finite_range(G.grid_z);
  if (G.nx < 2 || G.ny < 2) return g;
  grid_values.assign(G.grid_z.begin(), G.grid_z.end());
  g.nx = G.nx;
  g.ny = G.ny;
  g.z = grid_values;
  g.x1 = G.grid_x.front();
  g.x2 = G.grid_x.back();
  g.y1 = G.grid_y.front();
  g.y2 = G.grid_y.back();
  return g;
}

// The smooth map: one picture of the frame's pixels, each the ramp colour of
// the bilinear value of the grid at the pixel's centre; pixels outside the
// grid or in a cell with a corner that is not finite keep the foreground.
void smooth_map(const guikit::Grid_Values& g, double ux1, double ux2, double uy1, double uy2, double zmin,
                double zmax, int c1, int c2, int empty) {
  const auto& a = ps::Plot_Area;
  int w = 0, h = 0;
  if (!guikit::target_size(guikit::Target_Ref::of_bitmap(Plot_Bitmap), w, h)) return;
  // Area fractions count from the bottom of the window but pixel rows from the top, hence the 1 -
  // for top and bottom.
  const double left = a.left * w, right = a.right * w, top = (1.0 - a.top) * h, bottom = (1.0 - a.bottom) * h;
  images::Image pic;
  pic.width = std::max(1, static_cast<int>(std::lround(right - left)));
  pic.height = std::max(1, static_cast<int>(std::lround(bottom - top)));
  pic.rgb.assign(static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 3, 0);
  const double range = zmax > zmin ? zmax - zmin : 1.0;
  // The ramp in 1024 steps: within a part in 4 of one level of a channel.
  std::vector<std::uint32_t> ramp(1025);
  for (int k = 0; k <= 1024; ++k) ramp[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(Ramp_Colour(c1, c2, k / 1024.0));
  // The grid ordinate depends on the row alone, so it is worked out once per row instead of once
  // per pixel.
  std::vector<double> fy_of(static_cast<std::size_t>(pic.height));
  for (int r = 0; r < pic.height; ++r) {
    const double y = uy2 - (r + 0.5) / pic.height * (uy2 - uy1);
    // The formula also holds for falling ordinates: with four rows at 400, 300, 200 and 100, y =
    // 300 gives (-100 / -300) * 3 = 1, the second row.
    fy_of[static_cast<std::size_t>(r)] = (y - g.y1) / (g.y2 - g.y1) * (g.ny - 1);
  }
  const auto z = [&](int i, int j) { return g.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(g.nx) * j]; };
  for (int col = 0; col < pic.width; ++col) {
    const double x = ux1 + (col + 0.5) / pic.width * (ux2 - ux1);
    const double fx = (x - g.x1) / (g.x2 - g.x1) * (g.nx - 1);
    for (int r = 0; r < pic.height; ++r) {
      const double fy = fy_of[static_cast<std::size_t>(r)];
      std::uint32_t colour = static_cast<std::uint32_t>(empty);
      if (fx >= 0 && fx <= g.nx - 1 && fy >= 0 && fy <= g.ny - 1) {
        // A point exactly on the last grid line would ask for a cell beyond the grid. With nx =
        // 10, fx = 9 is taken as cell 8 with u = 1, so i + 1 stays at 9.
        const int i = std::min(static_cast<int>(fx), g.nx - 2), j = std::min(static_cast<int>(fy), g.ny - 2);
        const double u = fx - i, v = fy - j;
        const double z00 = z(i, j), z10 = z(i + 1, j), z01 = z(i, j + 1), z11 = z(i + 1, j + 1);
        if (std::isfinite(z00) && std::isfinite(z10) && std::isfinite(z01) && std::isfinite(z11)) {
          // Each corner weighs by the area of the part of the cell opposite to it; the four
          // weights add up to 1.
          const double zv = (1 - u) * (1 - v) * z00 + u * (1 - v) * z10 + (1 - u) * v * z01 + u * v * z11;
          const double t = std::clamp((zv - zmin) / range, 0.0, 1.0);
          // Rounding gives 0 to 1024 inclusive, which is why the ramp holds 1025 entries.
          colour = ramp[static_cast<std::size_t>(std::lround(t * 1024.0))];
        }
      }
      pic.set_pixel(col, r, colour);
    }
  }
  // The top edge is passed before the bottom one because row 0 of the picture is its top row. The
  // coordinates are whole-window units, which the caller sets.
  guikit::draw_picture(pic, 1200.0 * a.left, 800.0 * a.top, 1200.0 * a.right, 800.0 * a.bottom);
}

}  // namespace

// All checks come before the first change to Pattern_Grid, so a refused call leaves the previous
// grid as it was, with failed true and the reason in message. On success message is not touched.
// The window limits are exclusive, and first and last count profiles from 1.
void Build_Pattern_Grid(float x_lo, float x_hi, int first, int last, bool& failed, std::string& message,
                        std::optional<std::string_view> scale) {
  failed = true;
  // Only the x-spaces a map of the patterns is drawn in.
  if (!permitted_xspace(ps::Present_XSpace.trimmed())) {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  // The comparison runs over all loaded profiles, also those outside first to last, so a single
  // odd one stops the map.
  const int np = ps::Loaded_Profiles();
  // Every profile with as many points as the first, at the same abscissae.
  for (int k = 1; k < np; ++k)
    if (ps::Profile_Pattern.read(k).npts != ps::Profile_Pattern.read(k + 1).npts) {
      message = "X Size mismatch data";
      return;
    }
  const int n1 = np >= 1 ? points_of(1) : 0;
  for (int k = 1; k < np; ++k) {
    const auto& a = ps::Profile_Pattern.read(k).x;
    const auto& b = ps::Profile_Pattern.read(k + 1).x;
    // The counts compared above are the declared ones; this catches arrays that hold fewer points.
    // Once it has passed, every profile holds at least n1 points, which keeps the copying of
    // intensities below within bounds.
    const int n = std::min({n1, points_of(k), points_of(k + 1)});
    if (n < n1) {
      message = "X Size mismatch data";
      return;
    }
    // The abscissae must be identical, without tolerance, because the grid keeps one set of them
    // for all patterns. A NaN is unequal to itself and so counts as a difference.
    for (int i = 0; i < n; ++i)
      if (!(a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(i)])) {
        message = "X-values of different patterns are not equal ";
        return;
      }
  }
  // The points of the first profile strictly inside the window.
  int i_lo = n1, i_hi = 1;
  if (np >= 1) {
    const auto& x = ps::Profile_Pattern.read(1).x;
    // The two scans expect rising abscissae. For 21 points at 10, 11, up to 30 and a window from
    // 12 to 25, i_lo becomes 4 (x = 13) and i_hi 15 (x = 24), so nx is 12.
    for (int i = 1; i <= n1; ++i)
      if (x[static_cast<std::size_t>(i - 1)] > x_lo) {
        i_lo = i;
        break;
      }
    for (int i = n1; i >= 1; --i)
      if (x[static_cast<std::size_t>(i - 1)] < x_hi) {
        i_hi = i;
        break;
      }
  }
  // A window that misses the points leaves nx small or negative, and the test for 10 points
  // refuses it. Without profiles nx is 2, so that case also ends before a profile is read.
  const long nx = static_cast<long>(i_hi) - i_lo + 1;
  const long ny = static_cast<long>(last) - first + 1;
  // At least 4 profiles and 10 points, all of loaded profiles.
  if (ny < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return;
  }
  if (first < 1 || last > np) {
    message = "Profile range outside the loaded profiles";
    return;
  }
  // The grid, its abscissae those of the first profile.
  auto& G = ps::Pattern_Grid;
  G.nx = static_cast<int>(nx);
  G.ny = static_cast<int>(ny);
  G.grid_x.assign(static_cast<std::size_t>(nx), 0.0f);
  G.grid_y.assign(static_cast<std::size_t>(ny), 0.0f);
  G.grid_z.assign(static_cast<std::size_t>(nx * ny), 0.0f);
  const auto& x1 = ps::Profile_Pattern.read(1).x;
  for (long i = 0; i < nx; ++i) G.grid_x[static_cast<std::size_t>(i)] = x1[static_cast<std::size_t>(i_lo - 1 + i)];
  // The ordinates: the sample temperatures when they run one way, else the pattern numbers.
  bool ordered = true;
  // The order is judged over the whole list, not just first to last, and its direction is taken
  // from the first two profiles. One reading out of step, as in 300, 310, 320, 315, is enough to
  // fall back to pattern numbers.
  if (np >= 3) {
    auto T = [](int k) { return ps::Profile_Pattern.read(k).t_sample; };
    if (T(2) > T(1)) {
      for (int k = 2; k <= np && ordered; ++k) ordered = T(k) > T(k - 1);
    } else {
      for (int k = 3; k <= np && ordered; ++k) ordered = T(k) < T(k - 1);
    }
  }
  for (long j = 0; j < ny; ++j)
    G.grid_y[static_cast<std::size_t>(j)] =
        ordered ? ps::Profile_Pattern.read(first + static_cast<int>(j)).t_sample : static_cast<float>(first + j);
  // Plot_Graph2DContour picks its label by the first four letters of this text, so a change of
  // wording here has to be matched there.
  G.grid_y_legend = ordered ? "Temperature" : "Pattern";
  // The intensities, as their logarithms (of at least 1) on a log scale.
  const bool log = scale.has_value();
  // Only the presence of scale counts, not its text. Raising values to 1 first keeps zero and
  // negative intensities out of the logarithm: 0 becomes 0 and 100 becomes about 4.6.
  for (long j = 0; j < ny; ++j) {
    const auto& y = ps::Profile_Pattern.read(first + static_cast<int>(j)).y;
    for (long i = 0; i < nx; ++i) {
      float v = y[static_cast<std::size_t>(i_lo - 1 + i)];
      if (log) v = std::log(std::max(v, 1.0f));
      G.grid_z[static_cast<std::size_t>(i + nx * j)] = v;
    }
  }
  failed = false;
}

// Yields 4, 8, 12, 16 or 20: the value is brought into 4 to 20, then cut down to a multiple of 4
// by integer division. So 7 gives 4, 10 gives 8 and 25 gives 20.
int Clamp_Granularity(int n) {
  if (n < 5) n = 4;
  if (n > 20) n = 20;
  return n / 4 * 4;
}

// Values from 3 to 50 pass unchanged; 2 becomes 3 and 60 becomes 50.
int Clamp_Levels(int n) { return std::clamp(n, 3, 50) == n ? n : (n < 4 ? 3 : 50); }

// Gives the upper edges of n equal bands: 0 to 100 with n = 4 gives 25, 50, 75, 100. The last one
// equals zmax, and n of 0 or less gives an empty list.
std::vector<double> Custom_Thresholds(double zmin, double zmax, int n) {
  std::vector<double> t(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) t[static_cast<std::size_t>(i - 1)] = zmin + i * (zmax - zmin) / n;
  return t;
}

// For n = 4 the labels are 1 Min, 2, 3 and 4 Max, one for each colour of the key.
std::vector<std::string> Custom_Key_Labels(int n) {
  std::vector<std::string> l;
  for (int i = 1; i <= n; ++i)
    l.push_back(i == 1 ? std::string("1 Min") : i == n ? std::to_string(n) + " Max" : std::to_string(i));
  return l;
}

// Mixes the three 8-bit channels separately; t outside 0 to 1 is brought to the nearer end, and a
// t that is not finite counts as 0. Since t is limited, a channel stays between its two ends and
// cannot spill into the next: 0 to 255 at t = 0.5 gives 128.
int Ramp_Colour(int c1, int c2, double t) {
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  int out = 0;
  for (int s = 0; s < 3; ++s) {
    const int a = (c1 >> (8 * s)) & 255, b = (c2 >> (8 * s)) & 255;
    out |= static_cast<int>(std::lround(a + t * (b - a))) << (8 * s);
  }
  return out;
}

// Draws the Pattern_Grid as it stands; first and last are merely recorded in Plot_Limits and do
// not select rows. The caller therefore builds the grid for the same profiles and window
// beforehand.
void Plot_Graph2DContour(float x_min, float x_max, int first, int last) {
  auto& L = ps::Plot_Limits;
  auto& c = ps::Plot_Preferences.contour2d;
  const auto& g = ps::Plot_Preferences.graph2d;
  const auto& a = ps::Plot_Area;
  // The window drawn and the profiles of the map.
  L.graph_x_min = x_min;
  L.graph_x_max = x_max;
  L.contour_first = first;
  L.contour_last = last;
  // A new bitmap, its frame in the map's colours.
  new_plot_bitmap();
  whole_window_units();
  guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  guikit::set_background_colour(c.background);
  guikit::clear_target();
  guikit::set_colour(c.foreground);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  // The frame is filled first, so places the map leaves uncovered show the foreground colour.
  guikit::draw_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  // The grid and its ranges.
  const auto& G = ps::Pattern_Grid;
  Range zr;
  const guikit::Grid_Values grid = kit_grid(zr);
  const Range xr = finite_range(G.grid_x), yr = finite_range(G.grid_y);
  // When this is false the frame, title and labels still appear, but no map and no axes. The
  // strict comparisons keep the later divisions by these ranges from being by 0.
  const bool drawable = grid.nx >= 2 && zr.ok && xr.ok && yr.ok && xr.hi > xr.lo && yr.hi > yr.lo;
  // The map's units: the stored X window (the grid lies strictly inside it)
  // and the Y range of the grid, recorded for the mouse.
  const bool window_ok = std::isfinite(x_min) && std::isfinite(x_max) && x_max > x_min;
  const double ux1 = window_ok ? x_min : xr.lo, ux2 = window_ok ? x_max : xr.hi;
  if (drawable) {
    L.graph_y_min = static_cast<float>(yr.lo);
    L.graph_y_max = static_cast<float>(yr.hi);
  }
  // The map in the chosen kind of graph.
  if (c.graph_type == 5) {
    // The limited values are written back into the preferences. Drawing uses granularity, and its
    // limit of 20 bounds the index into custom_colours.
    c.n_levels = Clamp_Levels(c.n_levels);
    c.granularity = Clamp_Granularity(c.granularity);
  }
  if (drawable) {
    guikit::set_presentation_units(ux1, yr.lo, ux2, yr.hi);
    guikit::set_clip_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
    // A map of one constant value gets a range of 1, so that its levels remain distinct.
    const double zmin = zr.lo, zmax = zr.hi > zr.lo ? zr.hi : zr.lo + 1.0;
    std::vector<double> levels(10);
    // Ten levels strictly inside the range cut it into eleven bands: 0 to 110 gives 10, 20, up to
    // 100.
    for (int k = 1; k <= 10; ++k) levels[static_cast<std::size_t>(k - 1)] = zmin + k * (zmax - zmin) / 11.0;
    switch (c.graph_type) {
      case 1:
      case 2: {
        // Types 1 and 2 differ only in the width of the lines.
        std::vector<guikit::Contour_Pen> pens(10);
        for (int k = 0; k < 10; ++k) {
          pens[static_cast<std::size_t>(k)].colour = k == 0 ? c.min_z_colour : k == 1 ? c.max_z_colour : black;
          pens[static_cast<std::size_t>(k)].width = c.graph_type == 1 ? 1 : 2;
        }
        guikit::plot_contour_lines(grid, levels, pens);
        break;
      }
      case 3: {
        // Ten levels need eleven colours, one below the first level and one above each; k / 10
        // makes the outer bands take exactly the two end colours.
        std::vector<int> colours(11);
        for (int k = 0; k <= 10; ++k) colours[static_cast<std::size_t>(k)] = Ramp_Colour(c.min_z_colour, c.max_z_colour, k / 10.0);
        guikit::plot_filled_contours(grid, levels, colours);
        break;
      }
      case 4:
        // smooth_map places its picture in whole-window units and fits it to the frame by itself,
        // so the map's units and the clip are dropped first.
        guikit::clear_clip();
        whole_window_units();
        smooth_map(grid, ux1, ux2, yr.lo, yr.hi, zmin, zmax, c.min_z_colour, c.max_z_colour, c.foreground);
        break;
      case 5: {
        const int n = c.granularity;
        const std::vector<double> t = Custom_Thresholds(zmin, zmax, n);
        std::vector<int> colours(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) colours[static_cast<std::size_t>(i)] = c.custom_colours[static_cast<std::size_t>(i)];
        guikit::plot_filled_contours(grid, t, colours);
        // The key has its own place in the picture; with the clip still on, any part of it outside
        // the frame would be lost.
        guikit::clear_clip();
        const auto& sy = g.scale_y;
        guikit::set_text_font(ps::Font_Family(sy.font), ps::Text_Style_Bits(sy.style), sy.size / 1000.0 * 0.8,
                              sy.size / 1000.0 * 1.6);
        guikit::set_colour(sy.colour);
        guikit::plot_colour_key(colours, Custom_Key_Labels(n), 0.87, 0.15, 0.90, 0.85);
        break;
      }
      default:
        break;
    }
    // Title, labels and tick numbers lie outside the frame, so the clip has to go before they are
    // drawn.
    guikit::clear_clip();
  }
  whole_window_units();
  // The title.
  if (g.title.placement != 1) {
    std::string title(c.title.trimmed());
    // The suffix follows Plot_Mode, while the logarithms come from the scale argument of
    // Build_Pattern_Grid; the caller has to keep the two in step.
    if (ps::Mode_Is("graph2dcontour_log")) title += " (Log-Scale)";
    use_text_prefs(g.title.colour, g.title.font, g.title.style, g.title.size);
    guikit::plot_title_at(title, placement_letter(g.title.placement));
  }
  // The axis labels and the axes.
  if (g.label_x.placement != 1) {
    use_text_prefs(g.label_x.colour, g.label_x.font, g.label_x.style, g.label_x.size);
    guikit::plot_x_label_at(ps::X_Axis_Title.trimmed(), placement_letter(g.label_x.placement));
  }
  if (g.label_y.placement != 1) {
    use_text_prefs(g.label_y.colour, g.label_y.font, g.label_y.style, g.label_y.size);
    const std::string_view code = Y_Label_Position(g.label_y.placement);
    const bool patt = G.grid_y_legend.view().substr(0, 4) == "Patt";
    if (!code.empty()) guikit::plot_y_label_at(patt ? "Pattern" : "Temperature", code);
  }
  if (drawable) {
    // The axes take the same limits as the map's units, so their ticks line up with it.
    frame_axis(true, g.scale_x, ux1, ux2);
    frame_axis(false, g.scale_y, yr.lo, yr.hi);
  }
  frame_border();
  to_window();
}

// A negative angle is turned into its positive equivalent, -30 into 330. A full turn or more is
// not reduced but dropped: both 360 and 400 give 0.
double View_Rotation_Drawn(double r) {
  if (!std::isfinite(r) || std::abs(r) >= 360) return 0;
  return r < 0 ? r + 360 : r;
}
// Limits the elevation to 0 to 45 degrees: 60 is drawn as 45, and a value that is not finite as 0.
double View_Elevation_Drawn(double e) { return std::isfinite(e) ? std::clamp(e, 0.0, 45.0) : 0.0; }

namespace {

// The three front edges of the box as axes: lines, tick marks and numbers
// (those of an axis with numbers false left out), each axis's numbers at its
// angle, the titles at the axes' ends. Numbers in the text settings of the
// moment; the titles in title_font at title_w by title_h.
struct Box_Axis {
  // The title is a view, not a copy, so its text must outlive the axis.
  std::string_view title;
  bool numbers = true;
  double angle = 0;
};
void box_axes(const guikit::Surface_View& view0, double x1, double x2, double y1, double y2, const Box_Axis (&ax)[3],
              int title_font, double title_w, double title_h, double number_w, double number_h) {
  guikit::Surface_View view = view0;
  guikit::normalise_view(view);
  const double a = view.azimuth * M_PI / 180.0, ce = std::cos(view.elevation * M_PI / 180.0);
  // The bottom corner nearest the eye (the graphics layer's depth rule).
  int best = 0;
  double best_d = -1e300;
  // Bit 0 of k picks the side in x and bit 1 the side in y. At azimuth 30 corner 0 wins, so the
  // axes meet at (x1, y1). On a tie the lower k is kept.
  for (int k = 0; k < 4; ++k) {
    const double bx = k & 1 ? 0.5 : -0.5, by = k & 2 ? 0.5 : -0.5;
    const double d = -(bx * std::sin(a) + by * std::cos(a)) * ce;
    if (d > best_d) {
      best_d = d;
      best = k;
    }
  }
  // fx and fy are the front corner, ox and oy the sides opposite; the three axes run along the
  // edges that meet at the front corner.
  const double fx = best & 1 ? x2 : x1, fy = best & 2 ? y2 : y1, ox = best & 1 ? x1 : x2, oy = best & 2 ? y1 : y2;
  const double ch = number_h * 800.0;
  // The titles of the floor's axes at their outer ends, that of Z at its top.
  auto axis = [&](const Box_Axis& b, double xa, double ya, double za, double xb, double yb, double zb, double lo,
                  double hi, bool title_at_end) {
    double g1x, g1y, g2x, g2y;
    if (!guikit::surface_to_graphics(view, xa, ya, za, g1x, g1y) || !guikit::surface_to_graphics(view, xb, yb, zb, g2x, g2y))
      return;
    guikit::set_colour(black);
    guikit::draw_line(g1x, g1y, g2x, g2y);
    if (b.numbers && hi != lo) {
      guikit::set_text_font(101, 0, number_w, number_h);
      guikit::set_text_angle(b.angle);
      guikit::set_text_justify(guikit::Justify::Centre);
      double step = 0;
      // An axis may run downwards, since ox can exceed fx. The ticks are asked for in rising
      // order, and f then places them from the lo end: on an axis from 10 to 0, the value 2.5 has
      // f = 0.75.
      for (const double t : guikit::nice_ticks(std::min(lo, hi), std::max(lo, hi), step)) {
        const double f = (t - lo) / (hi - lo);
        double gx, gy;
        // The tick is interpolated along the edge in the box and projected afterwards, so it sits
        // where the view puts that value.
        if (!guikit::surface_to_graphics(view, xa + f * (xb - xa), ya + f * (yb - ya), za + f * (zb - za), gx, gy)) continue;
        guikit::draw_marker(gx, gy, 1);
        guikit::draw_text(gx, gy - 1.2 * ch, number_text(t, step));
      }
      guikit::set_text_angle(0);
    }
    if (!b.title.empty()) {
      guikit::set_text_font(title_font, 0, title_w, title_h);
      guikit::set_text_justify(guikit::Justify::Left);
      if (title_at_end) {
        guikit::draw_text(g2x + 0.5 * ch, g2y, b.title);
      } else {
        // The title grows away from the box: it ends at the axis's outer end when that lies on the
        // left and begins there when it lies on the right.
        guikit::set_text_justify(g1x < g2x ? guikit::Justify::Right : guikit::Justify::Left);
        guikit::draw_text(g1x + (g1x < g2x ? -1.0 : 1.0) * ch, g1y - 2.5 * ch, b.title);
      }
    }
  };
  axis(ax[0], ox, fy, view.z1, fx, fy, view.z1, ox, fx, false);
  axis(ax[1], fx, oy, view.z1, fx, fy, view.z1, oy, fy, false);
  axis(ax[2], fx, fy, view.z1, fx, fy, view.z2, view.z1, view.z2, true);
  guikit::set_text_justify(guikit::Justify::Left);
}

// Family 0 keeps the font in force and changes just the character size.
void text_black(double w, double h, int family = 0) {
  guikit::set_colour(black);
  if (family != 0)
    guikit::set_text_font(family, 0, w, h);
  else
    guikit::set_char_size(w, h);
}

}  // namespace

void Plot_Graph3D(int n, float x_lo, float x_hi, float z_lo, float z_hi, float rotation, float elevation) {
  const auto& pref = ps::Plot_Preferences;
  const auto& a = ps::Plot_Area;
  n = std::clamp(n, 0, ps::Loaded_Profiles());
  // A new bitmap in the background colour.
  new_plot_bitmap();
  whole_window_units();
  guikit::set_background_colour(pref.graph3d.background);
  guikit::clear_target();
  // The points that every profile has.
  int m = n >= 1 ? points_of(1) : 0;
  // A common number of points lets the loops below index every profile up to m.
  for (int k = 2; k <= n; ++k) m = std::min(m, points_of(k));
  // The view and the box: the profiles across, the abscissa along, the intensity up.
  guikit::Surface_View view;
  view.azimuth = View_Rotation_Drawn(rotation);
  view.elevation = View_Elevation_Drawn(elevation);
  view.z1 = z_lo;
  view.z2 = z_hi;
  // A single profile still gets a box of width 1; four profiles stand at 0, 1, 2 and 3.
  const double px1 = 0, px2 = n > 1 ? n - 1 : 1;
  const bool usable = n >= 1 && m >= 1 && std::isfinite(x_lo) && std::isfinite(x_hi) && x_hi != x_lo &&
                      std::isfinite(z_lo) && std::isfinite(z_hi) && z_hi != z_lo;
  // The title, then the profiles.
  guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  text_black(0.013333, 0.04);
  guikit::plot_title_at(pref.graph3d.title.trimmed(), 'C');
  if (usable) {
    guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
    guikit::set_presentation_units(px1, x_lo, px2, x_hi);
    // From the back: the profile farthest from the eye first.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::vector<double> depth(static_cast<std::size_t>(n));
    const double ra = view.azimuth * M_PI / 180.0;
    for (int i = 0; i < n; ++i) {
      order[static_cast<std::size_t>(i)] = i + 1;
      const double bx = (i - px1) / (px2 - px1) - 0.5;
      // All profiles span the same abscissae, so only the position across decides their order; the
      // factor for the elevation is positive and the same for all, and is left out. At azimuth 90
      // the last profile has the lowest depth and is drawn first.
      depth[static_cast<std::size_t>(i)] = -(bx * std::sin(ra));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int p, int q) { return depth[static_cast<std::size_t>(p - 1)] < depth[static_cast<std::size_t>(q - 1)]; });
    std::vector<double> gx, gy, fx, fy;
    for (const int i : order) {
      const auto& p = ps::Profile_Pattern.read(i);
      gx.clear();
      gy.clear();
      for (int k = 0; k < m; ++k) {
        const float xv = p.x[static_cast<std::size_t>(k)], yv = p.y[static_cast<std::size_t>(k)];
        if (!std::isfinite(xv) || !std::isfinite(yv)) continue;
        double u, v;
        // Intensities beyond the limits are drawn at the floor or the top of the box. min and max
        // are taken because z_lo may lie above z_hi, and clamp needs its bounds in order.
        if (guikit::surface_to_graphics(view, i - 1, xv, std::clamp(static_cast<double>(yv), static_cast<double>(std::min(z_lo, z_hi)), static_cast<double>(std::max(z_lo, z_hi))), u, v)) {
          gx.push_back(u);
          gy.push_back(v);
        }
      }
      if (gx.size() < 2) continue;
      // The area beneath, down to the floor of the box, in the background.
      double u0, v0, u1, v1;
      if (guikit::surface_to_graphics(view, i - 1, p.x[0], z_lo, u0, v0) &&
          guikit::surface_to_graphics(view, i - 1, p.x[static_cast<std::size_t>(m - 1)], z_lo, u1, v1)) {
        fx = gx;
        fy = gy;
        // The curve runs from first to last point, so the floor is added from the last back to the
        // first; the other way round the outline would cross itself.
        fx.push_back(u1);
        fy.push_back(v1);
        fx.push_back(u0);
        fy.push_back(v0);
        guikit::set_colour(pref.graph3d.background);
        guikit::set_fill(guikit::Fill_Mode::Solid);
        // The filled area hides the profiles behind, which is why they are drawn from back to
        // front, and it comes before the curve so as not to cover it.
        guikit::draw_polygon(fx, fy);
        guikit::set_fill(guikit::Fill_Mode::Outline);
      }
      guikit::set_colour(ps::Slot_Style(i).line_colour);
      guikit::draw_polyline(gx, gy);
    }
    const Box_Axis axes[3] = {{"Patterns", false, 0}, {ps::X_Axis_Title.trimmed(), true, 0},
                              {"Intensity (arb. units)", true, 0}};
    box_axes(view, px1, px2, x_lo, x_hi, axes, 101, 0.013333, 0.04, 0.013333, 0.04);
  }
  whole_window_units();
  guikit::set_text_justify(guikit::Justify::Left);
  to_window();
}

// Needs a Pattern_Grid built beforehand. If the grid is too small or one of its ranges is empty,
// only the title is drawn and Last_Surface_Corners keeps its earlier contents.
void Plot_Graph3DSurf(float rotation, float elevation) {
  const auto& s = ps::Plot_Preferences.surface3d;
  const auto& a = ps::Plot_Area;
  const auto& G = ps::Pattern_Grid;
  // A new bitmap in the background colour.
  new_plot_bitmap();
  whole_window_units();
  guikit::set_background_colour(s.background);
  guikit::clear_target();
  // Ranges.
  Range zr;
  const guikit::Grid_Values grid = kit_grid(zr);
  const Range xr = finite_range(G.grid_x), yr = finite_range(G.grid_y);
  guikit::Surface_View view;
  view.azimuth = View_Rotation_Drawn(rotation);
  view.elevation = View_Elevation_Drawn(elevation);
  view.z1 = zr.lo;
  view.z2 = zr.hi > zr.lo ? zr.hi : zr.lo + 1.0;
  // The title, then the surface.
  guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  guikit::set_colour(ps::Rgb(0, 0, 255));
  guikit::set_text_font(103, 0, 0.02, 0.04);
  guikit::plot_title_at(s.title.trimmed(), 'C');
  if (grid.nx >= 2 && zr.ok && xr.ok && yr.ok && xr.hi > xr.lo && yr.hi > yr.lo) {
    guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
    guikit::set_presentation_units(grid.x1, grid.y1, grid.x2, grid.y2);
    // The bits of k choose the corner: 1 for x2, 2 for y2, 4 for the top, so corner 5 is (x2, y1)
    // at the top. A corner that cannot be projected stays NaN.
    for (int k = 0; k < 8; ++k) {
      double gx = 0, gy = 0;
      auto& c = Last_Surface_Corners[static_cast<std::size_t>(k)];
      c = {NAN, NAN};
      if (guikit::surface_to_graphics(view, k & 1 ? grid.x2 : grid.x1, k & 2 ? grid.y2 : grid.y1, k & 4 ? view.z2 : view.z1,
                                      gx, gy))
        guikit::graphics_to_pixels(gx, gy, c[0], c[1]);
    }
    // The styles: 1 ramp over 32 bands shaded by the greys, 2 one
    // colour, 3 ramp over 8 bands, 4 ramp over 32 bands without edges, 5 the
    // three greys by height.
    const double zmin = view.z1, zmax = view.z2;
    int bands = 32;
    if (s.graph_type == 2) bands = 1;
    if (s.graph_type == 3) bands = 8;
    if (s.graph_type == 5) bands = 3;
    std::vector<double> levels;
    std::vector<int> colours;
    // There is one level fewer than there are bands: 8 bands over 0 to 80 give 10, 20, up to 70.
    for (int k = 1; k < bands; ++k) levels.push_back(zmin + k * (zmax - zmin) / bands);
    const int greys[3] = {ps::Rgb(128, 128, 128), ps::Rgb(160, 160, 160), ps::Rgb(192, 192, 192)};
    for (int k = 0; k < bands; ++k) {
      // Dividing by bands - 1 lets the first and last bands reach the two end colours exactly; a
      // single band takes the middle and avoids 0 / 0.
      const double t = bands == 1 ? 0.5 : k / static_cast<double>(bands - 1);
      int colour = s.graph_type == 5 ? greys[k] : Ramp_Colour(s.min_z_colour, s.max_z_colour, t);
      // With 32 bands the first 11 lean a quarter of the way to the darkest grey, the next 11 to
      // the middle one and the last 10 to the lightest.
      if (s.graph_type == 1) colour = Ramp_Colour(colour, greys[k * 3 / bands], 0.25);
      colours.push_back(colour);
    }
    // One band gives no levels; a level at the top with its colour repeated keeps one colour more
    // than levels.
    if (levels.empty()) {
      levels.push_back(zmax);
      colours.push_back(colours.front());
    }
    guikit::plot_surface(grid, view, levels, colours, s.graph_type == 4 ? -1 : s.lattice_colour);
    // The axes of the box.
    const Box_Axis axes[3] = {{ps::X_Axis_Title.trimmed(), true, -30}, {G.grid_y_legend.trimmed(), true, 30},
                              {"Intensity (arb. units)", true, 0}};
    box_axes(view, grid.x1, grid.x2, grid.y1, grid.y2, axes, 101, 0.02, 0.04, 0.015, 0.03);
  }
  whole_window_units();
  to_window();
}

}  // namespace qv::plot_engine
