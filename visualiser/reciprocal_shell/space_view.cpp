/*
 * Draws the 3-D view, with the points as discs from back to front and the cell axes and lattices
 * as lines over them, and turns it with the mouse. The stored coordinates are themselves rotated,
 * so a drawing only drops the third coordinate, adds the translation and multiplies by
 * View.Plot_Scale. Space_Drag changes points, cell vectors and Points_Frame and then redraws.
 * Points_Frame follows the points while Axis_Vectors follows the drawn cells, so the two can
 * differ once they are turned separately. Set_Space_Axes makes them equal again.
 */
#include "visualiser/reciprocal_shell/space_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/math/sorting.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"

#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;


namespace {

using Vec = math3d::Vector3<float>;

// A x Reference_Frame, A with the columns a*, b*, c* of an axis set.
math3d::Matrix3<float> Orientation_Of(const ri::Axis_Set& set) {
  // Entry 0 of an axis set is its origin, so the axes are entries 1 to 3 and j indexes them
  // directly, while the components within a vector count from 0.
  math3d::Matrix3<float> a, out;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = set[static_cast<std::size_t>(j)][static_cast<std::size_t>(i - 1)];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float sum = 0;
      for (int k = 1; k <= 3; ++k) sum += a(i, k) * ri::Cartesian_To_Hkl(k, j);
      out(i, j) = sum;
    }
  return out;
}

// The translation is added before the scale is applied, so it is held in the units of the
// coordinates, not of the plot.
void Line(const Vec& p, const Vec& q) {
  const double s = View.Plot_Scale, xo = View.Translation_X, yo = View.Translation_Y;
  guikit::move_to((xo + p[0]) * s, (yo + p[1]) * s);
  guikit::line_to((xo + q[0]) * s, (yo + q[1]) * s);
}

// The point a*va + b*vb + c*vc, which gives Draw_Cell_Lattice the ends of its lines.
Vec Combine(float a, const Vec& va, float b, const Vec& vb, float c, const Vec& vc) {
  return {a * va[0] + b * vb[0] + c * vc[0], a * va[1] + b * vb[1] + c * vc[1], a * va[2] + b * vb[2] + c * vc[2]};
}

// A point to draw: its depth as a key that sorts like the float, its place
// in plot units and its colour class.
struct Dot {
  std::uint32_t key;
  float x, y;
  int colour;
};

// Maps a float to an unsigned number of the same order. Positive values get the top bit set, so
// 1.0 goes from 3F800000 to BF800000; negative ones have all bits inverted, because their bit
// patterns grow as the values fall, so -1.0 becomes 407FFFFF. Zero lies between them at 80000000.
std::uint32_t Depth_Key(float z) {
  if (z == 0) z = 0.0f;  // -0 and +0 are one depth
  std::uint32_t u = 0;
  std::memcpy(&u, &z, sizeof u);
  return (u & 0x80000000u) != 0 ? ~u : u | 0x80000000u;
}

// The dots by ascending depth, equal depths in the order of their rows: a
// radix sort in three passes of 11 bits over the dots themselves, so that
// drawing them reads memory in order.
void Sort_By_Depth(std::vector<Dot>& dots) {
  // The passes go from the low bits to the high ones, and each keeps the order of equal digits;
  // that stability is what makes the final order right. The shifts are 0, 11 and 22, the last pass
  // having 10 bits left.
  std::vector<Dot> other(dots.size());
  for (int shift = 0; shift < 32; shift += 11) {
    // A digit is counted one place above its own bin, so after the running sum start[b] is the
    // number of dots in lower bins, which is where bin b begins.
    std::vector<std::uint32_t> start(2049, 0);
    for (const Dot& d : dots) ++start[((d.key >> shift) & 2047u) + 1];
    // Reads the first dot, so the list must not be empty; Draw_Points returns before the call in
    // that case.
    if (start[((dots.front().key >> shift) & 2047u) + 1] == dots.size()) continue;  // one bin: order kept
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const Dot& d : dots) other[start[(d.key >> shift) & 2047u]++] = d;
    dots.swap(other);
  }
}

// Filters and classes the points in row order, sorts them by depth and draws them, so that dots
// with a larger third coordinate cover the others.
void Draw_Points() {
  const int n = std::min(ri::Shown_Count, ri::Shown_Rows());
  if (n < 1) return;
  const auto& points = ri::Shown_Points;
  const auto& shown = ri::Shown_Flags;
  const float d_min = ri::D_Min;
  // The range is taken over all rows, hidden ones included, so the colours do not shift when
  // points are switched off or cut by d_min.
  float v_min = std::numeric_limits<float>::max(), v_max = -v_min;
  for (int k = 0; k < n; ++k) {
    v_min = std::min(v_min, points[static_cast<std::size_t>(k)][3]);
    v_max = std::max(v_max, points[static_cast<std::size_t>(k)][3]);
  }
  const float step = std::fabs(v_max - v_min) / 20.0f;
  // The points shown, in one pass in the order of the rows.
  std::vector<Dot> dots;
  dots.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const auto& p = points[static_cast<std::size_t>(k)];
    if (!(p[4] >= d_min) || !shown[static_cast<std::size_t>(k)]) continue;
    int c = 1;
    // Twenty steps span the range: with values from 0 to 100 the step is 5, so 52 gives 10.4 and
    // class 10, and 100 gives class 20. If all values are equal the step is 0 and class 1 stands.
    if (step > 0) c = std::clamp(Nint((p[3] - v_min) / step), 1, 20);
    dots.push_back({Depth_Key(p[2]), p[0], p[1], c});
  }
  if (dots.empty()) return;
  Sort_By_Depth(dots);
  const double s = View.Plot_Scale, xo = View.Translation_X, yo = View.Translation_Y;
  // A node a user sees at any zoom: at least 2.5 pixels across its radius.
  const double radius = std::max(0.004 * s, Pixels_In_Units(2.5));
  // Classes start at 1, so 0 makes the first dot set its colour; after that the colour is set only
  // when it changes.
  int colour = 0;
  for (const Dot& d : dots) {
    if (d.colour != colour) {
      colour = d.colour;
      guikit::set_colour(Colour_Scale[static_cast<std::size_t>(colour - 1)]);
    }
    guikit::draw_circle((xo + d.x) * s, (yo + d.y) * s, radius);
  }
}

}  // namespace

// The cell number i counts from 1. Whichever cell is drawn, Axes_Orientation is taken from the
// first one.
void Draw_Cell_Axes(int i) {
  const auto& set = ri::Axis_Vectors[static_cast<std::size_t>(i - 1)];
  const Vec origin{0, 0, 0};
  for (int a = 1; a <= 3; ++a) {
    guikit::set_colour(Cell_Colours[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(a - 1)]);
    Line(origin, set[static_cast<std::size_t>(a)]);
    // Its name a little past its end, in its colour.
    static const char* names[3] = {"a*", "b*", "c*"};
    const Vec& e = set[static_cast<std::size_t>(a)];
    const double len = std::hypot(e[0], e[1]);
    // Divided by the plot scale because the sum below is multiplied by it again; the name thus
    // stays 8 pixels from the end of the axis at any zoom.
    const double gap = Pixels_In_Units(8) / std::max(1e-9, static_cast<double>(View.Plot_Scale));
    // An axis pointing straight along the line of sight has no direction in the picture, and its
    // name is then placed above the end.
    const double ux = len > 0 ? e[0] / len : 0, uy = len > 0 ? e[1] / len : 1;
    const double s = View.Plot_Scale, xo = View.Translation_X, yo = View.Translation_Y;
    guikit::set_text_justify(guikit::Justify::Centre);
    guikit::draw_text((xo + e[0] + gap * ux) * s, (yo + e[1] + gap * uy) * s, names[a - 1]);
  }
  guikit::set_text_justify(guikit::Justify::Left);
  Axes_Orientation = Orientation_Of(ri::Axis_Vectors[0]);
}

// Draws the axes by rising third coordinate, so the one with the largest lies on top where they
// cross.
void Draw_Cell_Axes_Sorted(int i) {
  const auto& set = ri::Axis_Vectors[static_cast<std::size_t>(i - 1)];
  const float z[3] = {set[1][2], set[2][2], set[3][2]};
  int order[3] = {0, 0, 0};
  math::SORT(lib::Vector_View<const float>(z, 3), 3, lib::Vector_View<int>(order, 3));
  // The axis numbers 1, 2 and 3 add up to 6, so the last follows from the first two.
  order[2] = 6 - order[0] - order[1];
  for (int a : order) {
    guikit::set_colour(Cell_Colours[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(a - 1)]);
    Line(set[0], set[static_cast<std::size_t>(a)]);
  }
}

// One family of lines per axis, each running the full range of its axis at every lattice step of
// the other two. Ranges of 0 to 1 in all three give 4 lines per family, the 12 edges of one cell.
void Draw_Cell_Lattice(int i) {
  const auto& set = ri::Axis_Vectors[static_cast<std::size_t>(i - 1)];
  const auto& r = Cell_Ranges[static_cast<std::size_t>(i - 1)];
  const Vec &A = set[1], &B = set[2], &C = set[3];
  const auto& colours = Cell_Colours[static_cast<std::size_t>(i - 1)];
  guikit::set_colour(colours[0]);
  for (int nc = r[4]; nc <= r[5]; ++nc)
    for (int nb = r[2]; nb <= r[3]; ++nb)
      Line(Combine(static_cast<float>(r[0]), A, static_cast<float>(nb), B, static_cast<float>(nc), C),
           Combine(static_cast<float>(r[1]), A, static_cast<float>(nb), B, static_cast<float>(nc), C));
  guikit::set_colour(colours[1]);
  for (int nc = r[4]; nc <= r[5]; ++nc)
    for (int na = r[0]; na <= r[1]; ++na)
      Line(Combine(static_cast<float>(na), A, static_cast<float>(r[2]), B, static_cast<float>(nc), C),
           Combine(static_cast<float>(na), A, static_cast<float>(r[3]), B, static_cast<float>(nc), C));
  guikit::set_colour(colours[2]);
  for (int na = r[0]; na <= r[1]; ++na)
    for (int nb = r[2]; nb <= r[3]; ++nb)
      Line(Combine(static_cast<float>(na), A, static_cast<float>(nb), B, static_cast<float>(r[4]), C),
           Combine(static_cast<float>(na), A, static_cast<float>(nb), B, static_cast<float>(r[5]), C));
}

// With a plot bitmap, the picture is built there and copied to the main window once complete,
// which avoids showing a half-drawn view. The lines come after the points and so are not hidden by
// them.
void Draw_Space_View() {
  if (Window_State.Plot_Bitmap != 0) guikit::select_bitmap(Window_State.Plot_Bitmap);
  guikit::set_background_colour(0);
  guikit::clear_target();
  guikit::set_colour(White);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  if (View.Show_Observed) Draw_Points();
  guikit::set_fill(guikit::Fill_Mode::Outline);
  if (ri::Cell_Count >= 1) Draw_Cell_Axes(1);
  for (int i = 1; i <= std::min(ri::Cell_Count, ri::Max_Cells); ++i)
    if (View.Cell_Shown[static_cast<std::size_t>(i - 1)]) Draw_Cell_Lattice(i);
  guikit::select_window(guikit::Main_Window);
  if (Window_State.Plot_Bitmap != 0) guikit::copy_bitmap(Window_State.Plot_Bitmap);
}

// Uses the frame that turns with the points, whereas Axes_Orientation comes from the drawn cell;
// the two differ after a drag that moved only one of them.
void Update_Oriented_Axes() { View_Rotation = Orientation_Of(Points_Frame[0]); }

// The copy has to follow the call that sets the vectors, or the points' frame would keep the
// previous axes.
void Set_Space_Axes() {
  reciprocal_geometry::Set_Reciprocal_Axes();
  Points_Frame = ri::Axis_Vectors;
}

// Applies the movement since the last message, not since the button went down, because the press
// position is moved along at the end.
void Space_Drag() {
  const auto& m = Current_Message;
  int w = 0, h = 0;
  guikit::window_client_size(guikit::Main_Window, 0, w, h);
  const int dx = m.px - View.Press_X, dy = m.py - View.Press_Y;
  // Crossing the full width amounts to 180: 200 pixels in a window 800 wide give 45. A window
  // without width, as when minimised, gives 0 instead of a division by zero.
  const float tx = w > 0 ? 180.0f / static_cast<float>(w) * static_cast<float>(dx) : 0.0f;
  const float ty = h > 0 ? static_cast<float>(dy) * (180.0f / static_cast<float>(h)) : 0.0f;
  const int b = m.value2;
  // Button state 4 turns points and cells together, 5 the cells alone and 6 the points alone. The
  // frame has to turn whenever the points do, or it would no longer describe their orientation.
  const bool points = b == 4 || b == 6;
  const bool frames = b == 4 || b == 6;
  const bool cells = b == 4 || b == 5;
  const int n = std::min(ri::Shown_Count, ri::Shown_Rows());
  // Applies one rotation to whatever the button state selects. Cell_Moves can exclude a cell, and
  // then neither its vectors nor its frame entry turns.
  auto each = [&](auto&& turn) {
    if (points)
      for (int k = 0; k < n; ++k) {
        auto& p = ri::Shown_Points[static_cast<std::size_t>(k)];
        const Vec v = turn(Vec{p[0], p[1], p[2]});
        p[0] = v[0], p[1] = v[1], p[2] = v[2];
      }
    for (int i = 0; i < std::min(ri::Cell_Count, ri::Max_Cells); ++i) {
      if (!View.Cell_Moves[static_cast<std::size_t>(i)]) continue;
      for (int j = 0; j < 4; ++j) {
        if (frames) Points_Frame[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = turn(Points_Frame[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        if (cells) ri::Axis_Vectors[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = turn(ri::Axis_Vectors[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      }
    }
  };
  if (View.Rotate_XY) {
    if (dx != 0 && View.Show_Observed) each([&](const Vec& v) { return math3d::Rotate_About_Y(v, tx); });
    if (dy != 0 && View.Show_Observed) each([&](const Vec& v) { return math3d::Rotate_About_X(v, ty); });
  }
  if (View.Rotate_Z && dx != 0 && View.Show_Observed) each([&](const Vec& v) { return math3d::Rotate_About_Z(v, tx); });
  if (View.Translate && View.Plot_Scale != 0) {
    // Divided by the plot scale because drawing multiplies the translation by it again, so the
    // picture moves as far as the pointer.
    View.Translation_X += static_cast<float>((m.gx - View.Press_GX) / View.Plot_Scale);
    View.Translation_Y += static_cast<float>((m.gy - View.Press_GY) / View.Plot_Scale);
  }
  if (View.Zoom && View.Show_Observed) {
    // Only the direction of the movement counts: each message moving down shrinks by 0.9 and each
    // one moving up enlarges by 1.1.
    const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    // Column 3, the value behind the colour, is scaled too, but the classes depend on its position
    // within the range and stay the same up to rounding. Column 4 is left alone, because
    // Draw_Points compares it with d_min.
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 4; ++c) ri::Shown_Points[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] *= f;
    for (auto& set : ri::Axis_Vectors)
      for (auto& v : set)
        for (auto& x : v) x *= f;
    View.Zoom_Factor *= f;
  }
  Draw_Space_View();
  // Must come after the movement has been used; otherwise the next message would apply the same
  // distance again.
  View.Press_X = m.px;
  View.Press_Y = m.py;
  View.Press_GX = m.gx;
  View.Press_GY = m.gy;
}


}  // namespace qv::reciprocal_shell
