/*
 * Paints one reciprocal-lattice plane in layers, each over the one before, and names the
 * reflection under the pointer. Draw_Plane_View fixes the order of the layers; they share View and
 * the node arrays of the input half, and bring node coordinates to plot units by multiplying with
 * View.Plot_Scale. The node list and its coordinates are parallel arrays walked with one 0-based
 * index. Absence tests and the read-out take their indices from Layer_Indices, which puts the
 * current layer number in. Mouse moves enter at Track_Mouse_Move, which searches the same scaled
 * coordinates that were drawn.
 */
#include "visualiser/reciprocal_shell/plane_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "library/structure/reflections.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "visualiser/reciprocal_shell/intensity_map.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;

namespace {

// The radii of a lattice node and of the origin, in pixels of the view.
constexpr double Node_Pixels = 3.0;
constexpr double Origin_Pixels = 4.5;

// Bounds the walks over the nodes by the shorter of the two parallel arrays as well as by NRef, so
// a count ahead of its arrays cannot index past their ends; a negative count gives 0.
int Plane_Count() {
  return std::clamp(ri::Node_List.NRef, 0,
                    static_cast<int>(std::min(ri::Node_List.Ref.size(), ri::Node_Coordinates.size())));
}

// Double sum of u(i) g(i,j) v(j) over the matrix of the first cell, with g indexed from 1 and the
// arrays from 0. Because the matrix carries the angles between the axes, the result also holds for
// oblique cells.
template <class T>
double Metric_Dot(const std::array<T, 3>& u, const std::array<T, 3>& v) {
  const auto& g = ri::Cells[0].GR;
  double s = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      s += static_cast<double>(u[static_cast<std::size_t>(i - 1)]) * g(i, j) * static_cast<double>(v[static_cast<std::size_t>(j - 1)]);
  return s;
}
// A square that rounding has left slightly below zero gives length 0 here, not NaN.
template <class T>
double Metric_Length(const std::array<T, 3>& u) { return std::sqrt(std::max(0.0, Metric_Dot(u, u))); }

// Right-aligned in exactly `width` characters: 12 in width 4 becomes two blanks and 12, while
// 12345 becomes four asterisks. Triple_Text relies on that fixed width for its columns. The buffer
// limits `width` to 31.
std::string Int_Text(int v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", width, v);
  std::string s(b);
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<std::size_t>(width), '*');
  return s;
}

// Blanks go from both ends. A string of blanks alone is caught first, since substr would throw for
// a start of npos.
std::string Left_Trimmed(std::string s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  s = s.substr(a);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string Triple_Text(const std::array<int, 3>& v) {
  return Int_Text(v[0], 4) + Int_Text(v[1], 4) + Int_Text(v[2], 4);
}

bool Absent(const std::array<int, 3>& hkl) { return reflections::Check_Hkl_Absent(hkl, ri::Viewer_Space_Group); }

}  // namespace

// Changes a copy, so the node list keeps its own indices. With View_Axis 3 and layer 2, a stored
// (1, 0, 0) comes back as (1, 0, 2); for a user plane, axis 4, the stored triple is returned
// unchanged. The index j is not checked and must lie below Plane_Count().
std::array<int, 3> Layer_Indices(int j) {
  std::array<int, 3> h = ri::Node_List.Ref[static_cast<std::size_t>(j)].H;
  if (View.View_Axis >= 1 && View.View_Axis <= 3) h[static_cast<std::size_t>(View.View_Axis - 1)] = Layer(View.View_Axis);
  return h;
}

// The nodes are scaled before the comparison because gx and gy are in plot units. Where the
// squares of two nodes overlap, the lower index wins, not the nearer node.
int Find_Plane_Reflection(double gx, double gy) {
  const double s = View.Plot_Scale;
  const int n = Plane_Count();
  for (int j = 0; j < n; ++j) {
    const auto& p = ri::Node_Coordinates[static_cast<std::size_t>(j)];
    if (std::fabs(gx - p[0] * s) <= 5 && std::fabs(gy - p[1] * s) <= 5) return j;
  }
  return -1;
}

// With v_min 0 and step 10, a value of 0 gives 0 and is raised to class 1, 42 gives 4.2 and class
// 4, and 180 gives class 18.
int Intensity_Class(float v, float v_min, float step) {
  const double q = static_cast<double>(v - v_min) / static_cast<double>(step);
  if (!std::isfinite(q)) return 1;  // all values equal: 0/0
  return std::clamp(Nint(q), 1, 18);
}

// Lays u1 along the horizontal and places u2 by its angle to u1, so the picture depends only on
// the two lengths and the angle between them. Nodes run from -n to n in both directions.
void Draw_Reciprocal_Grid(const std::array<float, 3>& u1, const std::array<float, 3>& u2, float d_min) {
  const double l1 = Metric_Length(u1), l2 = Metric_Length(u2);
  // The negated tests also turn away NaN, which would otherwise reach the divisions and the loop
  // limits below.
  if (!(l1 > 0) || !(l2 > 0) || !(d_min > 0)) return;
  // Enough steps to reach 1/d_min along each vector, and one more. With d_min 0.5 and l1 0.1 the
  // quotient is 20, so n1 is 21.
  const int n1 = Nint(1.0 / (d_min * l1)) + 1, n2 = Nint(1.0 / (d_min * l2)) + 1;
  const double c = Metric_Dot(u1, u2) / (l1 * l2);
  // The cap at 1 keeps the root real when rounding puts the cosine of two nearly parallel vectors
  // just above 1.
  const double e1x = l1, e1y = 0, e2x = l2 * c, e2y = l2 * std::sqrt(1 - std::min(c * c, 1.0));
  const double s = View.Plot_Scale;
  guikit::set_line_style(guikit::Line_Style::Solid);
  guikit::set_line_width(1);
  for (int i = -n1; i <= n1; ++i)
    for (int j = -n2; j <= n2; ++j) {
      const double px = i * e1x + j * e2x, py = i * e1y + j * e2y;
      // The colour is chosen per node, so the two segments that leave the origin are blue and mark
      // the directions of u1 and u2.
      guikit::set_colour(i == 0 && j == 0 ? Packed(0, 0, 255) : View.Grid_Colour);
      // Each node draws only the segments towards its next neighbours; the last index draws none
      // in that direction, so the grid ends on a node and no segment is drawn twice.
      if (i < n1) guikit::draw_line(px * s, py * s, (px + e1x) * s, (py + e1y) * s);
      if (j < n2) guikit::draw_line(px * s, py * s, (px + e2x) * s, (py + e2y) * s);
    }
}

// The radius is fixed in pixels and converted to plot units, so the nodes do not grow with the
// zoom. The absence test needs the indices of the current layer, not the stored ones.
void Draw_Allowed_Reflections() {
  const double s = View.Plot_Scale;
  // A node a user sees at any zoom: at least Node_Pixels across its radius.
  const double node = std::max(0.1, Pixels_In_Units(Node_Pixels));
  guikit::set_colour(View.Reflection_Colour);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  const int n = Plane_Count();
  for (int j = 0; j < n; ++j) {
    if (Absent(Layer_Indices(j))) continue;
    const auto& p = ri::Node_Coordinates[static_cast<std::size_t>(j)];
    guikit::draw_circle(p[0] * s, p[1] * s, node);
  }
  // The origin: its marker in a blue ring a size larger than a node.
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(Packed(0, 0, 255));
  guikit::set_line_width(2);
  guikit::draw_circle(0, 0, std::max(0.1, Pixels_In_Units(Origin_Pixels)));
  guikit::set_line_width(1);
  guikit::draw_marker(0, 0, 1);
}

// Sorts the plane's nodes into a hash table by their indices, then looks up each observed
// reflection and draws a disc on the nodes it matches. Both the colour and the size of the disc
// follow the intensity class.
void Draw_Observed_Intensities(int mode) {
  const int nb = ri::Held_Reflections();
  if (nb < 1) return;
  auto& refs = ri::Reflection_List.Ref;
  auto value = [&](int k) -> float {
    const auto& r = refs[static_cast<std::size_t>(k)];
    return mode == 0 ? r.Fobs : mode == 1 ? r.Fc : r.Aux_Real;
  };
  // Mode 2 writes the difference into Aux_Real of the shared reflection list, replacing what was
  // there; this must come before the range is taken, because value() reads that field.
  if (mode == 2)
    for (int k = 0; k < nb; ++k) refs[static_cast<std::size_t>(k)].Aux_Real = refs[static_cast<std::size_t>(k)].Fobs - refs[static_cast<std::size_t>(k)].Fc;
  // The range covers all held reflections, not just those of this layer, so a colour means the
  // same value when the user steps from layer to layer.
  float v_min = value(0), v_max = value(0);
  for (int k = 1; k < nb; ++k) {
    v_min = std::min(v_min, value(k));
    v_max = std::max(v_max, value(k));
  }
  const float step = std::fabs(v_max - v_min) / 18.0f;
  const double s = View.Plot_Scale;
  const int na = Plane_Count();
  const int axis = View.View_Axis;
  if (axis < 1 || axis > 4) return;
  // The plane reflections by the indices an observed reflection must match
  // (the two in-plane ones for a layer, all three for a user plane), each
  // list in plane order: the pairs drawn, and their order, are those of the
  // scan of every observed reflection against every plane reflection.
  auto key = [axis](const reflections::Hkl& h) {
    // Each index is shifted by 2^20 and takes 21 bits, so three of them fill 63 bits and stay
    // positive. With axis 3 the third index is left out, and (1, 2, 0) and (1, 2, 7) share a key.
    // With axis 4 no index is left out.
    long long k = 0;
    for (int i = 0; i < 3; ++i) {
      if (i == axis - 1) continue;
      k = k * 2097152 + (h[static_cast<std::size_t>(i)] + 1048576);
    }
    return k;
  };
  std::unordered_map<long long, std::vector<int>> at;
  at.reserve(static_cast<std::size_t>(na));
  for (int j = 0; j < na; ++j) at[key(ri::Node_List.Ref[static_cast<std::size_t>(j)].H)].push_back(j);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  for (int k = 0; k < nb; ++k) {
    const auto& hk = refs[static_cast<std::size_t>(k)].H;
    // The key leaves out the index along the axis, so a reflection of another layer would match
    // the same node; it has to be dropped here.
    if (axis <= 3 && hk[static_cast<std::size_t>(axis - 1)] != Layer(axis)) continue;
    const auto found = at.find(key(hk));
    if (found == at.end()) continue;
    const int c = Intensity_Class(value(k), v_min, step);
    // Class 18 gives half of Axis_Arrow_Length and class 9 a quarter, scaled to the plot; weak
    // classes are held at two pixels so that they stay visible.
    const double radius = std::max(c * ri::Axis_Arrow_Length / 36.0 * s, Pixels_In_Units(Node_Pixels - 1));
    for (int j : found->second) {
      const auto& hj = ri::Node_List.Ref[static_cast<std::size_t>(j)].H;
      bool same = true;  // the key holds indices up to 2^20: check them all
      for (int i = 0; i < 3; ++i)
        if (i != axis - 1 && hk[static_cast<std::size_t>(i)] != hj[static_cast<std::size_t>(i)]) same = false;
      if (!same) continue;
      const auto& p = ri::Node_Coordinates[static_cast<std::size_t>(j)];
      guikit::set_colour(Colour_Scale[static_cast<std::size_t>(c - 1)]);
      guikit::draw_circle(p[0] * s, p[1] * s, radius);
    }
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
}

// Open circles, drawn after the filled discs, leave an intensity measured at an absent position
// visible inside them.
void Draw_Absent_Reflections() {
  const double s = View.Plot_Scale;
  guikit::set_colour(View.Absence_Colour);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  const int n = Plane_Count();
  for (int j = 0; j < n; ++j) {
    if (ri::Node_List.Ref[static_cast<std::size_t>(j)].S < ri::D_Min) continue;
    if (!Absent(Layer_Indices(j))) continue;
    const auto& p = ri::Node_Coordinates[static_cast<std::size_t>(j)];
    guikit::draw_circle(p[0] * s, p[1] * s, 0.15 * ri::Axis_Arrow_Length * s);
  }
}

// Each circle takes its radius from a node: the first whose S lies within 0.001 of the row's D, or
// else the one with the smallest difference. With no nodes at all, best stays -1 and nothing is
// drawn.
void Draw_Resolution_Circles() {
  const double s = View.Plot_Scale;
  const int n = Plane_Count();
  guikit::set_fill(guikit::Fill_Mode::Outline);
  for (int i = 0; i < std::min(View.Circle_Count, Max_Circles); ++i) {
    const auto& row = View.Circle_Table[static_cast<std::size_t>(i)];
    if (!(row.D >= ri::D_Min)) continue;
    int best = -1;
    double best_diff = 10000;
    for (int j = 0; j < n; ++j) {
      const double diff = std::fabs(ri::Node_List.Ref[static_cast<std::size_t>(j)].S - row.D);
      if (diff <= 0.001) { best = j; break; }
      if (diff < best_diff) { best_diff = diff; best = j; }
    }
    if (best < 0) continue;
    const auto& p = ri::Node_Coordinates[static_cast<std::size_t>(best)];
    guikit::set_colour(row.Colour);
    guikit::draw_circle(0, 0, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * s);
  }
}

// Draws in units of 0 to 1 across the view, so the legend keeps its place and size at any zoom,
// then puts the former units back. Skipping that step would leave later drawing and pointer
// positions in the legend's units.
void Draw_Plane_Axes_Legend() {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  const bool had = Current_Units(x1, y1, x2, y2);
  Set_User_Units(0, 0, 1, 1);
  guikit::set_colour(White);
  guikit::set_text_justify(guikit::Justify::Left);
  guikit::set_text_font(101, guikit::Text_Bold | guikit::Text_Italic, 0.008, 0.02);
  const int axis = View.View_Axis;
  if (axis >= 1 && axis <= 4) {
    double c = 0;
    std::string lu, lv;
    if (axis == 4) {
      c = Metric_Dot(View.User_U1, View.User_U2) / (Metric_Length(View.User_U1) * Metric_Length(View.User_U2));
      lu = Triple_Text(View.User_U1);
      lv = Triple_Text(View.User_U2);
    } else {
      static const std::array<std::array<float, 3>, 3> e = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      static const char* names[3] = {"a*", "b*", "c*"};
      // Takes the two axes other than the viewing one in cyclic order: axis 1 gives b* and c*,
      // axis 2 gives c* and a*, axis 3 gives a* and b*.
      const int iu = axis % 3, iv = (axis + 1) % 3;
      c = Metric_Dot(e[static_cast<std::size_t>(iu)], e[static_cast<std::size_t>(iv)]) /
          (Metric_Length(e[static_cast<std::size_t>(iu)]) * Metric_Length(e[static_cast<std::size_t>(iv)]));
      lu = names[iu];
      lv = names[iv];
    }
    // A basis vector of zero length makes the quotient NaN; the legend then shows a right angle.
    // This has to precede the clamp, which would let NaN through.
    if (!std::isfinite(c)) c = 0;
    c = std::clamp(c, -1.0, 1.0);
    guikit::draw_arrow(0.02, 0.02, 0.08, 0.02, guikit::Arrow_Head::Open, 0.015);
    guikit::draw_text(0.09, 0.02, lu);
    // The second arrow has the length of the first turned by the angle between the axes: cosine 0
    // ends it at (0.02, 0.10), cosine 0.5 at about (0.06, 0.089).
    const double tx = 0.02 + 0.08 * c, ty = 0.02 + 0.08 * std::sqrt(1 - c * c);
    guikit::draw_arrow(0.02, 0.02, tx, ty, guikit::Arrow_Head::Open, 0.015);
    guikit::draw_text(axis == 4 ? tx : tx + 0.01, ty, lv);
  }
  guikit::set_text_font(101, 0, 0.013333, 0.033333);
  if (had) Set_User_Units(x1, y1, x2, y2);
}

// Layer 2 along the first axis reads "H= 2". The result is empty for an axis outside 1 to 4, and
// Draw_Plane_View then writes no caption.
std::string Plane_Title() {
  const int axis = View.View_Axis;
  if (axis >= 1 && axis <= 3) {
    static const char* names[3] = {"H= ", "K= ", "L= "};
    return std::string(names[axis - 1]) + Left_Trimmed(Int_Text(Layer(axis), 4));
  }
  if (axis == 4) return "View [uvw]= " + Left_Trimmed(Triple_Text(View.Zone_Axis));
  return "";
}

// The order decides what covers what: the grid lies under the nodes, the observed discs hide the
// plain nodes they fall on, and the rings and the legend come last.
void Draw_Plane_View() {
  guikit::set_background_colour(0);
  guikit::clear_target();
  if (View.Show_Reciprocal_Cell) Draw_Reciprocal_Grid(View.Plane_U1, View.Plane_U2, ri::D_Min);
  Draw_Allowed_Reflections();
  if (View.Show_Observed) Draw_Observed_Intensities(ri::Intensity_Mode);
  if (View.Show_Absences) Draw_Absent_Reflections();
  if (View.Show_Resolution_Circles) Draw_Resolution_Circles();
  Draw_Plane_Axes_Legend();
  const std::string title = Plane_Title();
  if (!title.empty()) Draw_Corner_Caption(title, static_cast<int>(title.size()));
}

// Each number is trimmed separately, so (1, -12, 3) reads "1  -12  3" with two blanks between,
// whatever the widths.
std::string Hkl_Status_Text(const std::array<int, 3>& hkl) {
  return Left_Trimmed(Int_Text(hkl[0], 5)) + "  " + Left_Trimmed(Int_Text(hkl[1], 5)) + "  " +
         Left_Trimmed(Int_Text(hkl[2], 5));
}

void Show_Hkl_Status(const std::array<int, 3>& hkl) { guikit::status_bar_put_text(6, Hkl_Status_Text(hkl)); }

// When no node is near, the last reflection stays in Hovered_Hkl and on the status bar. The 3-D
// mode takes precedence if both mode flags are set.
void Track_Mouse_Move() {
  if (View.Plane_Mode && !View.Space_Mode) {
    const int j = Find_Plane_Reflection(Current_Message.gx, Current_Message.gy);
    if (j >= 0) {
      View.Hovered_Hkl = Layer_Indices(j);
      Show_Hkl_Status(View.Hovered_Hkl);
    }
    if (View.Dragging) Profile_Drag();
  } else if (View.Space_Mode && View.Dragging) {
    Space_Drag();
  }
}

}  // namespace qv::reciprocal_shell
