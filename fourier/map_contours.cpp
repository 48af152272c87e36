/*
 * Draws the current section of the density as contour lines, filled bands or a 3D surface, and
 * answers the pointer over it. Draw_Map_Contours is the centre: it fills the section's frame, its
 * plot box, its node values and its level values in that order, since later steps read what
 * earlier ones left in shared state. It then draws into View_Bitmap and copies the result to the
 * main window. Mode changes and the legend toggle alter Map_View and the menu, then redraw.
 * Pointer tracking relies on the frame and plot units left by the last drawing.
 */
#include "fourier/map_contours.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fourier/map_atoms.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_layers.h"
#include "fourier/map_sections.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"

namespace qv::fourier {

namespace {

// The largest finite float, used as the start of the searches for a minimum and, negated, for a
// maximum, so that the first value read replaces it.
constexpr float Huge = 3.4028235e38f;
constexpr float Near = 1.0e-4f;
// The kit's character sizes are fractions of the graphics area; the sizes
// of the annotation are these times the relative sizes of the drawing.
constexpr double Char_W = 0.02, Char_H = 0.04;

// Colour numbers outside the palette are pulled to its nearest end, so a bad pen number cannot
// index past the table.
int colour(int palette) { return Palette[static_cast<std::size_t>(std::clamp(palette, 0, Palette_Size - 1))]; }

// Node counts of the section's horizontal and vertical axes, and the
// interval count of its layer axis.
void axis_counts(int& kh, int& kv, int& nl) {
  // A grid of n intervals has n + 1 nodes. With Rho_Dims 40, 50, 60 and view axis 2 this gives kh
  // = 51, kv = 61 and nl = 40.
  const auto& g = Density.Rho_Dims;
  switch (Map_View.View_Axis) {
    case 2: kh = g[1] + 1; kv = g[2] + 1; nl = g[0]; break;
    case 3: kh = g[2] + 1; kv = g[0] + 1; nl = g[1]; break;
    default: kh = g[0] + 1; kv = g[1] + 1; nl = g[2]; break;
  }
}

// Plane mode takes precedence: its section is never treated as oblique, whatever the flag of the
// view axis says.
bool oblique() { return !Map_View.Plane_Mode && Map_View.Oblique_Axes[static_cast<std::size_t>(Map_View.View_Axis - 1)]; }

// Fractions of a section point (h, v on the section axes, l on the layer axis).
Point3 section_point(float h, float v, float l) {
  // Undoes the cyclic choice of axes. For view axis 2, h = 0.1, v = 0.2 and l = 0.5 give the
  // fractions (0.5, 0.1, 0.2).
  switch (Map_View.View_Axis) {
    case 2: return {l, h, v};
    case 3: return {v, l, h};
    default: return {h, v, l};
  }
}

// The two plotted components of a Cartesian point.
std::array<float, 2> plotted(const Point3& c) {
  switch (Map_View.View_Axis) {
    case 2: return {c[1], c[2]};
    case 3: return {c[2], c[0]};
    default: return {c[0], c[1]};
  }
}

// Layer_Index is stored by cell axis, so each view keeps its own layer number while another one is
// shown.
int layer_index() {
  const auto& li = Map_View.Layer_Index;
  return Map_View.View_Axis == 1 ? li[2] : Map_View.View_Axis == 2 ? li[0] : li[1];
}

// Layer 1 lies at L_Min itself. Section_Frame must be filled for the present view axis before this
// is called.
float layer_coordinate() {
  return Section_Frame.L_Min + static_cast<float>(layer_index() - 1) * Section_Frame.L_Step;
}

bool to_graphics(double u, double v, double& gx, double& gy) { return guikit::presentation_to_graphics(u, v, gx, gy); }

// Takes the height first, while the kit's call takes the width first.
void set_annotation_size(double height, double width) { guikit::set_char_size(width * Char_W, height * Char_H); }

// The grid of Section_Values over the plot units; `transpose` swaps the axes.
guikit::Grid_Values section_grid(std::vector<double>& z, const Plot_Box& box, bool transpose) {
  const auto& s = Section_Values;
  // z is the caller's buffer, resized here to one value for each node of the section.
  z.assign(static_cast<std::size_t>(s.nu) * static_cast<std::size_t>(s.nv), 0.0);
  guikit::Grid_Values g;
  if (!transpose) {
    for (std::size_t k = 0; k < z.size(); ++k) z[k] = s.v[k];
    g.nx = s.nu;
    g.ny = s.nv;
    g.x1 = box.u1; g.x2 = box.u2; g.y1 = box.v1; g.y2 = box.v2;
  } else {
    for (int i = 1; i <= s.nu; ++i)
      for (int j = 1; j <= s.nv; ++j)
        z[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(s.nv) * (i - 1)] = s(i, j);
    g.nx = s.nv;
    g.ny = s.nu;
    g.x1 = box.v1; g.x2 = box.v2; g.y1 = box.u1; g.y2 = box.u2;
  }
  g.z = z;
  return g;
}

std::vector<int> band_colours(int n) {
  std::vector<int> c;
  // There is one colour more than there are levels, because n levels cut the range into n + 1
  // bands; the band below the first level takes the background colour.
  c.push_back(colour(Palette_Background));
  for (int i = 0; i < n; ++i) c.push_back(colour(Map_View.Level_Pen[static_cast<std::size_t>(i)].Colour_Number));
  return c;
}

void set_mode(int mode) {
  auto& v = Map_View;
  // Modes are 1 contour lines, 2 filled, 3 surface and 4 isosurface. Choosing the present mode
  // again does nothing, not even a redraw.
  if (v.Draw_Mode == mode) return;
  if (v.Draw_Mode == 4) {
    Restore_Graphics_Area();
    for (int c : Iso_Disabled_Items)
      if (c != Cmd_Pointer) Set_Item_Enabled(c, true);
    v.Iso_Box_Fixed = false;
  }
  // The flat modes need mouse messages only for the pointer, so they are switched off on the way
  // back from a 3D mode unless the pointer is on.
  if (v.Draw_Mode >= 3 && mode <= 2 && !v.Pointer_On) {
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
    guikit::enable_messages(guikit::Message_Kind::Mouse_Move, false);
  }
  // Must be stored before the redraw below, which chooses its drawing by it.
  v.Draw_Mode = mode;
  const std::array<int, 4> items = {Cmd_Contour, Cmd_Filled, Cmd_Contour_3D, Cmd_Isosurface};
  for (int i = 0; i < 4; ++i) Set_Item_Checked(items[static_cast<std::size_t>(i)], i + 1 == mode);
  if (mode <= 2) {
    Set_Item_Enabled(Cmd_Pointer, true);
  } else {
    Set_Item_Enabled(Cmd_Pointer, false);
    // Surface mode turns the view with the mouse, so it needs these messages even with the pointer
    // off.
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
    guikit::enable_messages(guikit::Message_Kind::Mouse_Move, true);
  }
  Draw_Map_Contours();
}

}  // namespace

void Fill_Section_Frame() {
  // Plane mode works from Plane_Window instead, so the frame keeps the values of the last axis
  // section.
  if (Map_View.Plane_Mode) return;
  const auto& l = Density.Map_Limits;
  const auto& g = Density.Rho_Dims;
  auto& f = Section_Frame;
  int h = 0, v = 1, a = 2;
  if (Map_View.View_Axis == 2) h = 1, v = 2, a = 0;
  else if (Map_View.View_Axis == 3) h = 2, v = 0, a = 1;
  const auto lim = [&](int k, float& lo, float& hi, float& step) {
    lo = l[static_cast<std::size_t>(k)][0];
    hi = l[static_cast<std::size_t>(k)][1];
    // A count of zero is taken as one interval, which avoids a division by zero. Limits 0 and 1
    // with 50 intervals give a step of 0.02.
    const int n = std::max(g[static_cast<std::size_t>(k)], 1);
    step = std::fabs(hi - lo) / static_cast<float>(n);
  };
  lim(h, f.H_Min, f.H_Max, f.H_Step);
  lim(v, f.V_Min, f.V_Max, f.V_Step);
  lim(a, f.L_Min, f.L_Max, f.L_Step);
}

// Besides the box it returns, this sets Section_Corners and Oblique_Box for plane and oblique
// sections, and Corner_Case for oblique ones. The axes and the corner mask read them, so it has to
// run before these are drawn.
Plot_Box Compute_Plot_Box(int width, int height) {
  const auto& v = Map_View;
  const auto& f = Section_Frame;
  const auto& len = Model.Cell.Lengths;
  Plot_Box b;
  double dx = 1, dy = 1;
  int kh, kv, nl;
  axis_counts(kh, kv, nl);
  auto& ob = Oblique_Box;
  if (v.Plane_Mode) {
    const auto& w = v.Plane_Window;
    // The corner order is fixed: lower left, upper left, upper right, lower right.
    // Draw_Oblique_Axes depends on it.
    Section_Corners = {{{w[0], w[2]}, {w[0], w[3]}, {w[1], w[3]}, {w[1], w[2]}}};
    ob.Box_X_Min = w[0]; ob.Box_X_Max = w[1]; ob.Box_Y_Min = w[2]; ob.Box_Y_Max = w[3];
    ob.Box_X_Step = (w[1] - w[0]) / (Plane_Nodes - 1);
    ob.Box_Y_Step = (w[3] - w[2]) / (Plane_Nodes - 1);
    dx = std::fabs(w[1] - w[0]);
    dy = std::fabs(w[3] - w[2]);
    b.u1 = w[0]; b.u2 = w[1]; b.v1 = w[2]; b.v2 = w[3];
  } else if (oblique()) {
    const float lc = layer_coordinate();
    const std::array<std::array<float, 2>, 4> hv = {{{f.H_Min, f.V_Min}, {f.H_Min, f.V_Max}, {f.H_Max, f.V_Max}, {f.H_Max, f.V_Min}}};
    // The four corners of the fractional section become Cartesian points, generally a slanted
    // parallelogram; the plot box is the upright rectangle around it.
    for (std::size_t k = 0; k < 4; ++k) Section_Corners[k] = plotted(Frac_To_Cart(section_point(hv[k][0], hv[k][1], lc)));
    ob.Box_X_Min = ob.Box_X_Max = Section_Corners[0][0];
    ob.Box_Y_Min = ob.Box_Y_Max = Section_Corners[0][1];
    for (const auto& c : Section_Corners) {
      ob.Box_X_Min = std::min(ob.Box_X_Min, c[0]); ob.Box_X_Max = std::max(ob.Box_X_Max, c[0]);
      ob.Box_Y_Min = std::min(ob.Box_Y_Min, c[1]); ob.Box_Y_Max = std::max(ob.Box_Y_Max, c[1]);
    }
    // The sampling grid is twice as fine as the density grid: kh = 51 gives 100 steps here and the
    // matching 101 nodes in Fill_Section_Values.
    ob.Box_X_Step = (ob.Box_X_Max - ob.Box_X_Min) / static_cast<float>(2 * (kh - 1));
    ob.Box_Y_Step = (ob.Box_Y_Max - ob.Box_Y_Min) / static_cast<float>(2 * (kv - 1));
    dx = ob.Box_X_Max - ob.Box_X_Min;
    dy = ob.Box_Y_Max - ob.Box_Y_Min;
    b.u1 = ob.Box_X_Min; b.u2 = ob.Box_X_Max; b.v1 = ob.Box_Y_Min; b.v2 = ob.Box_Y_Max;
    const auto& c = Section_Corners;
    // 2 means the bottom edge is level and the sides may slant; 1 means the left edge is upright
    // and bottom and top slant. The level edge is tested first, so a rectangle gets 2.
    Corner_Case = std::fabs(c[0][1] - c[3][1]) <= Near ? 2 : std::fabs(c[0][0] - c[1][0]) <= Near ? 1 : 0;
  } else {
    int h = 0, vv = 1;
    if (v.View_Axis == 2) h = 1, vv = 2;
    else if (v.View_Axis == 3) h = 2, vv = 0;
    // The plot units stay fractions, but the extents are scaled by the cell lengths so that the
    // drawing has true proportions.
    dx = len[static_cast<std::size_t>(h)] * std::fabs(f.H_Max - f.H_Min);
    dy = len[static_cast<std::size_t>(vv)] * std::fabs(f.V_Max - f.V_Min);
    b.u1 = f.H_Min; b.u2 = f.H_Max; b.v1 = f.V_Min; b.v2 = f.V_Max;
  }
  // Legends need room on the right: the box is then centred at 0.45 and reaches 0.79 at most,
  // clear of the legend that starts at 0.85.
  const double fw = v.Legends_On ? 0.68 : 0.75, c = v.Legends_On ? 0.45 : 0.5;
  const double W = std::max(width, 1), H = std::max(height, 1);
  // A zero, infinite or not-a-number extent falls back to a square box; the negated comparison is
  // what catches not-a-number.
  if (!(dx > 0) || !(dy > 0) || !std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 1;
  // One scale in pixels per unit serves both directions. On 1000 by 800 pixels with legends,
  // extents 10 and 5 give min(68, 108.8) = 68, hence half sizes of 0.34 and 0.2125.
  const double s = std::min(fw * W / dx, 0.68 * H / dy);
  const double hx = 0.5 * dx * s / W, hy = 0.5 * dy * s / H;
  b.x1 = c - hx; b.x2 = c + hx; b.y1 = 0.5 - hy; b.y2 = 0.5 + hy;
  return b;
}

void Fill_Section_Values() {
  const auto& v = Map_View;
  const auto& d = Density;
  auto& s = Section_Values;
  int kh, kv, nl;
  axis_counts(kh, kv, nl);
  if (v.Plane_Mode) s.nu = s.nv = Plane_Nodes;
  else if (oblique()) s.nu = 2 * kh - 1, s.nv = 2 * kv - 1;
  else s.nu = kh, s.nv = kv;
  // The nodes start at zero because layers are added to them, and they stay zero when there is no
  // density.
  s.v.assign(static_cast<std::size_t>(s.nu) * static_cast<std::size_t>(s.nv), 0.0f);
  if (d.Rho.empty() || d.Rho_Ext.empty()) return;
  if (v.Plane_Mode) {
    Sample_Plane_Section();
    return;
  }
  std::array<std::array<int, 2>, 2> ranges{};
  int nr = 1;
  if (!v.Add_Layers) {
    // A single layer is handled as a range of one, so the loop below serves both cases.
    ranges[0] = {layer_index(), layer_index()};
  } else {
    nr = std::clamp(v.Range_Count, 1, 2);
    // The step is used as a divisor, so a zero step is replaced by 1.
    const float step = Section_Frame.L_Step > 0 ? Section_Frame.L_Step : 1.0f;
    for (int r = 0; r < nr; ++r) {
      const auto nint = [](float t) { return static_cast<int>(std::lround(t)); };
      ranges[static_cast<std::size_t>(r)] = {
          std::clamp(nint(v.Range_From[static_cast<std::size_t>(r)] / step), 1, std::max(nl, 1)),
          std::clamp(nint(v.Range_To[static_cast<std::size_t>(r)] / step), 1, std::max(nl, 1))};
    }
  }
  const bool obl = oblique();
  for (int r = 0; r < nr; ++r)
    for (int L = ranges[static_cast<std::size_t>(r)][0]; L <= ranges[static_cast<std::size_t>(r)][1]; ++L) {
      if (obl) {
        Sample_Oblique_Layer(L);
        continue;
      }
      for (int i = 1; i <= kh; ++i)
        for (int j = 1; j <= kv; ++j) {
          // The index order follows the cyclic axes as in section_point: the layer number goes
          // third for view axis 1, first for 2 and second for 3.
          const float val = v.View_Axis == 1 ? d.rho_ext(i, j, L) : v.View_Axis == 2 ? d.rho_ext(L, i, j) : d.rho_ext(j, L, i);
          // Zero counts as positive. With only Sum_Positive set, layer values of 0.5 and -0.2 at a
          // node add up to 0.5.
          if (v.Sum_All || (v.Sum_Positive && val >= 0.0f) || (v.Sum_Negative && val < 0.0f)) s(i, j) += val;
        }
    }
}

void Compute_Level_Values() {
  const auto& v = Map_View;
  float lo = Huge, hi = -Huge;
  if (v.User_Level_Limits) {
    lo = v.Levels_In_Sigma ? v.Sigma_Min : v.Density_Min;
    hi = v.Levels_In_Sigma ? v.Sigma_Max : v.Density_Max;
  } else {
    // The range is that of the whole density, not of the section, so the levels stay the same when
    // the layer changes.
    for (float r : Density.Rho) lo = std::min(lo, r), hi = std::max(hi, r);
  }
  // Sums can go well beyond the range of single layers, so the range is taken from the section
  // itself, even over limits set by the user. Section_Values must therefore be filled first.
  if (v.Add_Layers) {
    lo = Huge, hi = -Huge;
    for (float r : Section_Values.v) lo = std::min(lo, r), hi = std::max(hi, r);
  }
  const int n = std::clamp(v.Num_Levels, 1, Max_Levels);
  Level_Values.fill(0.0f);
  // The levels divide the range evenly and leave out both ends: 0 to 1 with four levels gives 0.2,
  // 0.4, 0.6 and 0.8.
  for (int i = 1; i <= n; ++i)
    Level_Values[static_cast<std::size_t>(i - 1)] =
        lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n + 1);
}

void Draw_Oblique_Axes(bool end_labels) {
  const auto& c = Section_Corners;
  int w = 1, h = 1;
  guikit::target_size(guikit::Target_Ref::of_bitmap(View_Bitmap), w, h);
  // The size of one pixel as a fraction of the bitmap, so that ticks and label gaps keep a fixed
  // pixel length on a bitmap of any size.
  const double px = 1.0 / std::max(w, 1), py = 1.0 / std::max(h, 1);
  double g[4][2];
  for (int k = 0; k < 4; ++k)
    if (!to_graphics(c[static_cast<std::size_t>(k)][0], c[static_cast<std::size_t>(k)][1], g[k][0], g[k][1])) return;
  // Horizontal edge: corner 1 to corner 4, ticks downwards; vertical edge:
  // corner 1 to corner 2, ticks to the left.
  guikit::draw_line(g[0][0], g[0][1], g[3][0], g[3][1]);
  guikit::draw_line(g[0][0], g[0][1], g[1][0], g[1][1]);
  // Eleven ticks, at every tenth of each edge including both ends. They are placed along the
  // slanted edge but drawn straight down or straight left.
  for (int k = 0; k <= 10; ++k) {
    const double t = k / 10.0;
    const double hx = g[0][0] + t * (g[3][0] - g[0][0]), hy = g[0][1] + t * (g[3][1] - g[0][1]);
    guikit::draw_line(hx, hy, hx, hy - 4 * py);
    const double vx = g[0][0] + t * (g[1][0] - g[0][0]), vy = g[0][1] + t * (g[1][1] - g[0][1]);
    guikit::draw_line(vx, vy, vx - 4 * px, vy);
  }
  if (!end_labels) return;
  const auto& f = Section_Frame;
  const auto f41 = [](float t) { return runtime::Format_Text("(f4.1)", {t}); };
  guikit::set_text_justify(guikit::Justify::Centre);
  // The labels are the section's limits in cell fractions, although the corners are plotted at
  // Cartesian positions.
  guikit::draw_text(g[0][0], g[0][1] - 15 * py, f41(f.H_Min));
  guikit::draw_text(g[3][0], g[3][1] - 15 * py, f41(f.H_Max));
  guikit::set_text_justify(guikit::Justify::Right);
  guikit::draw_text(g[0][0] - 15 * px, g[0][1], f41(f.V_Min));
  guikit::draw_text(g[1][0] - 15 * px, g[1][1], f41(f.V_Max));
  guikit::set_text_justify(guikit::Justify::Left);
}

// The oblique grid fills the whole upright box, so the parts outside the parallelogram are painted
// over with background triangles. Each triangle joins a slanted edge to the box corner beyond it.
void Mask_Oblique_Corners() {
  const auto& c = Section_Corners;
  const auto tri = [](const std::array<float, 2>& p, const std::array<float, 2>& q, float rx, float ry) {
    double xs[3], ys[3];
    if (!to_graphics(p[0], p[1], xs[0], ys[0]) || !to_graphics(q[0], q[1], xs[1], ys[1]) ||
        !to_graphics(rx, ry, xs[2], ys[2]))
      return;
    guikit::draw_polygon(xs, ys);
  };
  guikit::set_colour(colour(Palette_Background));
  guikit::set_fill(guikit::Fill_Mode::Solid);
  if (Corner_Case == 1) {
    // The edges of corners 1-4 (bottom) and 2-3 (top) are slanted.
    const auto& p = c[0]; const auto& q = c[3];
    // For a bottom edge from (0, 0) to (4, 1) the third point is (4, 0): the x of the higher end
    // with the y of the lower one.
    tri(p, q, p[1] > q[1] ? p[0] : q[0], std::min(p[1], q[1]));
    const auto& r = c[1]; const auto& s = c[2];
    tri(r, s, r[1] < s[1] ? r[0] : s[0], std::max(r[1], s[1]));
  } else {
    // The edges of corners 1-2 (left) and 4-3 (right) are slanted.
    const auto& p = c[0]; const auto& q = c[1];
    // For a left edge from (0, 0) to (1, 3) the third point is (0, 3), so the triangle lies to the
    // left of the edge.
    tri(p, q, std::min(p[0], q[0]), p[0] > q[0] ? p[1] : q[1]);
    const auto& r = c[3]; const auto& s = c[2];
    tri(r, s, std::max(r[0], s[0]), r[0] < s[0] ? r[1] : s[1]);
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(colour(Palette_Foreground));
}

// n_levels must not exceed Max_Levels, as the pens and labels are indexed by it; Draw_Map_Contours
// passes a clamped count. The map title is drawn here as well, so it appears and disappears with
// the legends.
void Write_Legend_Labels(int n_levels) {
  const auto& v = Map_View;
  guikit::set_fill(guikit::Fill_Mode::Outline);
  std::vector<guikit::Legend_Entry> entries;
  for (int i = 0; i < n_levels; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Level_Labels[k] = runtime::List_Directed_Text(Level_Values[k]);
    guikit::Legend_Entry e;
    e.label = Level_Labels[k].trimmed();
    const auto& pen = v.Level_Pen[k];
    // Line contours get a line sample in the pen's own style; the other modes get a filled box, as
    // their levels are shown as coloured areas.
    if (v.Draw_Mode == 1) {
      e.line_colour = colour(pen.Colour_Number);
      guikit::line_type_from_code(pen.Line_Type, e.style);
    } else {
      e.line = false;
      e.box = true;
      e.box_colour = colour(pen.Colour_Number);
    }
    entries.push_back(e);
  }
  guikit::plot_title_at(Model.Title.trimmed(), 'C');
  guikit::plot_legend(entries, 0.85, 0.1, 0.98, 0.9);
}

void Draw_Map_Contours() {
  auto& v = Map_View;
  // Without a density nothing is touched, so the window keeps what it shows.
  if (Density.Rho.empty()) return;
  if (View_Bitmap == 0) Take_View_Bitmap();
  guikit::select_bitmap(View_Bitmap);
  // The full area, unit scale and open clip are set first, so the clearing covers the whole bitmap
  // whatever the previous drawing left behind.
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::clear_clip();
  guikit::set_background_colour(colour(Palette_Background));
  guikit::clear_target();
  Fill_Section_Frame();
  int W = 1, H = 1;
  guikit::target_size(guikit::Target_Ref::of_bitmap(View_Bitmap), W, H);
  const Plot_Box box = Compute_Plot_Box(W, H);
  Fill_Section_Values();
  Compute_Level_Values();
  // The same clamp as in Compute_Level_Values, so levels, pens and colours agree in number.
  const int n = std::clamp(v.Num_Levels, 1, Max_Levels);
  std::vector<double> levels(Level_Values.begin(), Level_Values.begin() + n);
  guikit::set_presentation_area(box.x1, box.y1, box.x2, box.y2);
  std::vector<double> z;
  const bool obl = oblique();
  if (v.Draw_Mode <= 2) {
    guikit::set_presentation_units(box.u1, box.v1, box.u2, box.v2);
    const guikit::Grid_Values grid = section_grid(z, box, false);
    if (v.Draw_Mode == 1) {
      std::vector<guikit::Contour_Pen> pens;
      for (int i = 0; i < n; ++i) {
        const auto& p = v.Level_Pen[static_cast<std::size_t>(i)];
        guikit::Contour_Pen cp;
        cp.colour = colour(p.Colour_Number);
        guikit::line_type_from_code(p.Line_Type, cp.style);
        pens.push_back(cp);
      }
      guikit::plot_contour_lines(grid, levels, pens);
    } else {
      guikit::plot_filled_contours(grid, levels, band_colours(n));
    }
    // Atoms come before the mask, which then also covers the parts of their discs that reach into
    // the masked corners.
    if (v.Atoms_On) Draw_Map_Atoms();
    if (obl) Mask_Oblique_Corners();
  } else {
    // The surface is drawn with the two axes exchanged, so units, grid and the titles in titles_3d
    // are all swapped together; changing one alone would mislabel the plot.
    guikit::set_presentation_units(box.v1, box.u1, box.v2, box.u2);
    const guikit::Grid_Values grid = section_grid(z, box, true);
    guikit::Surface_View sv;
    sv.azimuth = v.Surface_Azimuth;
    sv.elevation = v.Surface_Elevation;
    float lo = Huge, hi = -Huge;
    // The height range follows the same choice as the levels: limits set by the user hold unless
    // layers are being summed.
    if (v.User_Level_Limits && !v.Add_Layers) {
      lo = v.Levels_In_Sigma ? v.Sigma_Min : v.Density_Min;
      hi = v.Levels_In_Sigma ? v.Sigma_Max : v.Density_Max;
    } else {
      for (float r : v.Add_Layers ? Section_Values.v : Density.Rho) lo = std::min(lo, r), hi = std::max(hi, r);
    }
    sv.z1 = lo;
    // A flat density would give a height range of zero, so it is widened to 1.
    sv.z2 = hi > lo ? hi : lo + 1;
    guikit::normalise_view(sv);
    guikit::plot_surface(grid, sv, levels, band_colours(n), -1);
  }
  // Annotation.
  guikit::set_colour(colour(Palette_Foreground));
  guikit::set_font(103);
  guikit::set_text_style(1);
  static const char* const titles[3][2] = {{"x/a", "y/b"}, {"y/b", "z/c"}, {"z/c", "x/a"}};
  static const char* const titles_3d[3][2] = {{"y/b", "x/a"}, {"z/c", "y/b"}, {"x/a", "z/c"}};
  const int a = v.View_Axis - 1;
  if (v.Draw_Mode <= 2) {
    set_annotation_size(0.65, 0.45);
    if (v.Plane_Mode) {
      // A free plane is plotted in its own frame, not along cell axes, so its edges get ticks but
      // no fractions and no axis titles.
      Draw_Oblique_Axes(false);
    } else if (obl) {
      Draw_Oblique_Axes(true);
      guikit::plot_x_label_at(titles[a][0], 'C');
      guikit::plot_y_label_at(titles[a][1], "C9");
    } else {
      guikit::plot_frame();
      guikit::plot_axes();
      guikit::plot_x_label_at(titles[a][0], 'C');
      guikit::plot_y_label_at(titles[a][1], "C9");
    }
  } else {
    set_annotation_size(0.3, 0.3);
    // The angles must match those of the surface drawn above, or the axes would not fit it.
    guikit::Surface_View sv;
    sv.azimuth = v.Surface_Azimuth;
    sv.elevation = v.Surface_Elevation;
    guikit::normalise_view(sv);
    if (v.Plane_Mode) guikit::plot_surface_axes(sv, "", "", "");
    else guikit::plot_surface_axes(sv, titles_3d[a][0], titles_3d[a][1], "Density");
  }
  if (v.Legends_On) {
    guikit::set_presentation_area(box.x1, box.y1, box.x2, box.y2);
    set_annotation_size(0.65, 0.45);
    Write_Legend_Labels(n);
  }
  guikit::set_font(101);
  guikit::set_text_style(0);
  // The finished bitmap is copied in one step, which leaves the main window as the current drawing
  // target.
  guikit::select_window(guikit::Main_Window);
  guikit::copy_bitmap(View_Bitmap);
  Show_Section_Status();
}

void Set_Draw_Mode_Contour() { set_mode(1); }
void Set_Draw_Mode_Filled() { set_mode(2); }
void Set_Draw_Mode_3D() { set_mode(3); }

std::string Pointer_Text(float x, float y, float z, float density) {
  std::string t = runtime::Format_Text("(\"X:\",f7.3,3x,\"Y:\",f7.3,3x,\"Z:\",f7.3,3x,\"Density:\",f9.3)", {x, y, z, density});
  // The text itself takes 53 characters; padding to 80 gives the status bar a text of constant
  // length.
  t.resize(80, ' ');
  return t;
}

void Track_Map_Pointer(const guikit::Message& msg) {
  auto& v = Map_View;
  if (v.Draw_Mode == 4) {
    Track_Isosurface_Pointer(msg);
    return;
  }
  if (v.Draw_Mode == 3) {
    if (Mouse_Button != 1) return;
    const float x = static_cast<float>(msg.gx), y = static_cast<float>(msg.gy);
    // Only the direction of the movement counts: each message turns the view by one degree,
    // however far the mouse went. The remainder keeps the angle within one turn, so 359.5 + 1
    // becomes 0.5.
    const float az = x > v.Last_Pointer_X ? v.Surface_Azimuth + 1.0f : v.Surface_Azimuth - 1.0f;
    v.Surface_Azimuth = std::fmod(az, 360.0f);
    // The elevation moves by 0.75 degrees a message and stops at 0 and 45.
    v.Surface_Elevation = y > v.Last_Pointer_Y ? std::min(v.Surface_Elevation + 0.75f, 45.0f)
                                               : std::max(v.Surface_Elevation - 0.75f, 0.0f);
    v.Last_Pointer_X = x;
    v.Last_Pointer_Y = y;
    Draw_Map_Contours();
    return;
  }
  if (!v.Pointer_On) return;
  double pu = 0, pv = 0;
  if (!guikit::graphics_to_presentation(msg.gx, msg.gy, pu, pv)) return;
  const float u = static_cast<float>(pu), w = static_cast<float>(pv);
  const auto& f = Section_Frame;
  Point3 frac{};
  bool inside = false;
  if (v.Plane_Mode) {
    frac = Cart_To_Frac(From_Plane_Frame({u, w, v.Plane_Offset}));
    const auto& pw = v.Plane_Window;
    inside = u >= pw[0] && u <= pw[1] && w >= pw[2] && w <= pw[3];
  } else {
    if (oblique()) {
      // The plot gives two Cartesian components; the third, along the layer direction, is taken
      // from the section's first corner before converting back to fractions.
      const Point3 corner = Frac_To_Cart(section_point(f.H_Min, f.V_Min, layer_coordinate()));
      Point3 c{};
      if (v.View_Axis == 1) c = {u, w, corner[2]};
      else if (v.View_Axis == 2) c = {corner[0], u, w};
      else c = {w, corner[1], u};
      frac = Cart_To_Frac(c);
    } else {
      frac = section_point(u, w, layer_coordinate());
    }
    const float h = v.View_Axis == 1 ? frac[0] : v.View_Axis == 2 ? frac[1] : frac[2];
    const float vv = v.View_Axis == 1 ? frac[1] : v.View_Axis == 2 ? frac[2] : frac[0];
    // The margin keeps the readout alive on the very edge, where rounding may give -0.00005 for a
    // limit of 0.
    inside = h >= f.H_Min - Near && h <= f.H_Max + Near && vv >= f.V_Min - Near && vv <= f.V_Max + Near;
  }
  // Outside the section, or where no value can be given, the status bar goes back to the section
  // text instead of keeping an old reading.
  const std::optional<float> value = inside ? Section_Point_Value(u, w) : std::nullopt;
  if (value) guikit::status_bar_put_text(1, Pointer_Text(frac[0], frac[1], frac[2], *value));
  else Show_Section_Status();
}

void Toggle_Map_Pointer() {
  auto& v = Map_View;
  const bool on = !v.Pointer_On;
  // With atoms on, the 3D item is already disabled and has to stay so when the pointer is switched
  // off; hence the test.
  if (!v.Atoms_On) Set_Item_Enabled(Cmd_Contour_3D, !on);
  Set_Item_Checked(Cmd_Pointer, on);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, on);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, on);
  guikit::set_cursor(on ? guikit::Cursor_Shape::Crosshair : guikit::Cursor_Shape::Arrow);
  v.Pointer_On = on;
}

void Toggle_Map_Legends() {
  auto& v = Map_View;
  v.Legends_On = !v.Legends_On;
  Set_Item_Checked(Cmd_Legends, v.Legends_On);
  // A full redraw is needed because the legends change the width and centre of the plot box, not
  // just what stands beside it.
  Draw_Map_Contours();
}

}  // namespace qv::fourier
