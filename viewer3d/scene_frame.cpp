/*
 * Keeps the frame of the scene in per-thread globals (cell, axes, box, space group) and draws the
 * cell edges, the axis arrows and their letters with OpenGL. The setters store new values, refresh
 * Box_Centre and Box_Size where the cell or box changes, and raise change flags. Geometry goes
 * into display lists: a setter marks them stale, and they are compiled at once when OpenGL is
 * ready or else by the next Draw call. Frac_To_Cart, through the cell matrix, links the fractional
 * and Cartesian sides. Letters are placed in the viewer's screen plane and turned back into scene
 * coordinates, so they depend on the current rotation.
 */
#include "viewer3d/scene_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/text_basics.h"
#include "platform/guikit_gl/gl_text.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {


namespace {

constexpr float deg_to_rad = 0.017453292f;

// Depends on both the box and the cell, so a change of either must call it again. The size is the
// longest side, measured along the cell edges: the default box spans 1.3, which with a = 10 gives
// 13 angstrom, and its centre is at fraction 0.5 on each axis.
void box_centre_and_size() {
  if (!Scene_Box) return;
  const auto& b = *Scene_Box;
  Box_Centre = Frac_To_Cart({(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2, (b.zmin + b.zmax) / 2});
  double ex = b.xmax - b.xmin, ey = b.ymax - b.ymin, ez = b.zmax - b.zmin;
  if (Scene_Cell) {
    ex *= Scene_Cell->a;
    ey *= Scene_Cell->b;
    ez *= Scene_Cell->c;
  }
  Box_Size = std::max({ex, ey, ez});
}

void vertex(const Vec3& v) { glVertex3f(v[0], v[1], v[2]); }

// Records only the geometry of one cell at the origin. Colour, line width and the shifts to other
// cells are applied by Draw_Cell, so changing those needs no new list.
void compile_cell() {
  auto& c = *Scene_Cell;
  if (c.List == 0) c.List = New_List_Id();
  // Leaving here keeps Stale set, so the next Draw_Cell tries again.
  if (!Begin_List(c.List)) return;
  const Vec3 O = Frac_To_Cart({0, 0, 0}), X = Frac_To_Cart({1, 0, 0}), Y = Frac_To_Cart({0, 1, 0}),
             Z = Frac_To_Cart({0, 0, 1}), XY = Frac_To_Cart({1, 1, 0}), XZ = Frac_To_Cart({1, 0, 1}),
             YZ = Frac_To_Cart({0, 1, 1}), XYZ = Frac_To_Cart({1, 1, 1});
  // Each edge joins two corners that differ in exactly one fractional coordinate, which gives 12
  // edges for the 8 corners.
  const Vec3* edges[12][2] = {{&O, &X},  {&O, &Y},   {&O, &Z},   {&X, &XY},   {&X, &XZ},   {&Y, &XY},
                              {&Y, &YZ}, {&Z, &XZ},  {&Z, &YZ},  {&XY, &XYZ}, {&XZ, &XYZ}, {&YZ, &XYZ}};
  glBegin(GL_LINES);
  for (const auto& e : edges) {
    vertex(*e[0]);
    vertex(*e[1]);
  }
  glEnd();
  End_List();
  c.Stale = false;
}

// Needs Scene_Cell as well as Scene_Axes, since the directions come from Unit_Axis_Matrix. Length
// is built into the list, while Origin is applied by Draw_Axes.
void compile_axes() {
  auto& ax = *Scene_Axes;
  if (ax.List == 0) ax.List = New_List_Id();
  // Fetched before Begin_List because OpenGL cannot open a second display list while one is being
  // compiled.
  const unsigned arrow = Axis_Arrow_List();
  if (!Begin_List(ax.List)) return;
  static const Rgba colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    Vec3 e{0, 0, 0};
    e[static_cast<std::size_t>(i)] = ax.Length;
    Vec3 D{0, 0, 0};
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 3; ++k)
        D[static_cast<std::size_t>(r - 1)] += Scene_Cell->Unit_Axis_Matrix(r, k) * e[static_cast<std::size_t>(k - 1)];
    const Vector_Angles g = Vector_To_Angles(D);
    glPushMatrix();
    glRotatef(g.azimuth, 0, 0, 1);
    // The sign is negative because a positive turn about y carries the x axis towards -z, while a
    // positive elevation must raise the arrow towards +z.
    glRotatef(-g.elevation, 0, 1, 0);
    glScalef(g.r, 0.7f, 0.7f);
    // OpenGL applies the last transform first: the arrow is shifted half a unit along x, stretched
    // to its length, and then turned to its direction.
    glTranslatef(0.5f, 0, 0);
    // The material colours the arrow when lighting is on, the plain colour when it is off.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colours[i].data());
    glColor4fv(colours[i].data());
    if (arrow != 0) glCallList(arrow);
    glPopMatrix();
  }
  End_List();
  ax.Stale = false;
}

}  // namespace

void Set_Scene_Cell(const Vec3& lengths, const Vec3& angles) {
  if (!Scene_Box) Set_Default_Box();
  // Written as !(x > 0) so that NaN is refused too. Nothing of the old cell has been touched at
  // this point.
  for (int i = 0; i < 3; ++i)
    if (!(lengths[static_cast<std::size_t>(i)] > 0) || !(angles[static_cast<std::size_t>(i)] > 0) ||
        !std::isfinite(lengths[static_cast<std::size_t>(i)]) || !std::isfinite(angles[static_cast<std::size_t>(i)]))
      return;
  if (!Scene_Cell) {
    Scene_Cell.emplace();
    Scene_Axes.emplace();
  }
  auto& c = *Scene_Cell;
  // A re-read of the same file sets the same cell again: the edges and the
  // axes (their 3-D letters are the costly part) stay as compiled.
  const bool same = c.a == lengths[0] && c.b == lengths[1] && c.c == lengths[2] && c.alpha == angles[0] &&
                    c.beta == angles[1] && c.gamma == angles[2];
  // Matching numbers are not enough: both lists must exist and be current, or the full path is
  // taken. The flag is still raised, so whatever follows it sees a cell change even here.
  if (same && c.List != 0 && !c.Stale && Scene_Axes->List != 0 && !Scene_Axes->Stale) {
    Scene_Change_Flags.cell = true;
    box_centre_and_size();
    return;
  }
  c.a = lengths[0];
  c.b = lengths[1];
  c.c = lengths[2];
  c.alpha = angles[0];
  c.beta = angles[1];
  c.gamma = angles[2];
  const float ca = std::cos(c.alpha * deg_to_rad), cb = std::cos(c.beta * deg_to_rad),
              cg = std::cos(c.gamma * deg_to_rad), sg = std::sin(c.gamma * deg_to_rad);
  // The volume of a cell with unit edges. For angles 90, 90, 120 it is sqrt(1 - 0.25) = 0.866. The
  // max keeps rounding, or angles that cannot close a cell, from giving the root a negative
  // number.
  const float root = std::sqrt(std::max(0.0f, 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg));
  c.volume = c.a * c.b * c.c * root;
  // Puts a along x and b in the xy plane, with c taking the rest. With gamma = 120 and the other
  // angles 90, the b column is (-0.5b, 0.866b, 0) and the c column is (0, 0, c). Edges of 1 give
  // the unit vectors.
  auto fill = [&](math3d::Matrix3<float>& m, float a, float b, float cc) {
    const float v = a * b * cc * root;
    m(1, 1) = a, m(2, 1) = 0, m(3, 1) = 0;
    m(1, 2) = b * cg, m(2, 2) = b * sg, m(3, 2) = 0;
    m(1, 3) = cc * cb, m(2, 3) = cc * (ca - cb * cg) / sg, m(3, 3) = v / (a * b * sg);
  };
  fill(c.Cell_Matrix, c.a, c.b, c.c);
  fill(c.Unit_Axis_Matrix, 1, 1, 1);
  // Set before the compile calls, which clear it on success. Without OpenGL it stays set and the
  // Draw functions do the work later.
  c.Stale = true;
  Scene_Axes->Stale = true;
  if (GL_Ready()) {
    compile_cell();
    compile_axes();
  }
  Scene_Change_Flags.cell = true;
  box_centre_and_size();
}

void Set_Scene_Box(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  // Within the 50 cells each way of the box dialog, so that the loops over
  // the cells of the box stay bounded.
  auto limit = [](float v) { return std::isfinite(v) ? std::clamp(v, -50.0f, 50.0f) : 0.0f; };
  // A limit that is NaN or infinite becomes 0, and 80 becomes 50.
  Scene_Box = Scene_Box_Record{limit(xmin), limit(xmax), limit(ymin), limit(ymax), limit(zmin), limit(zmax)};
  box_centre_and_size();
  Scene_Change_Flags.box = true;
}

void Set_Default_Box() {
  Scene_Box = Scene_Box_Record{};
  box_centre_and_size();
}

bool In_Scene_Box(const Vec3& x) {
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  return b.xmin <= x[0] && x[0] <= b.xmax && b.ymin <= x[1] && x[1] <= b.ymax && b.zmin <= x[2] && x[2] <= b.zmax;
}

// Without a cell the coordinates pass through unchanged. The map is linear with no offset, so it
// also turns whole-cell translations into Cartesian shifts.
Vec3 Frac_To_Cart(const Vec3& x) {
  if (!Scene_Cell) return x;
  const auto& m = Scene_Cell->Cell_Matrix;
  Vec3 r{0, 0, 0};
  for (int i = 1; i <= 3; ++i)
    r[static_cast<std::size_t>(i - 1)] = m(i, 1) * x[0] + m(i, 2) * x[1] + m(i, 3) * x[2];
  return r;
}

std::vector<Vec3> Frac_To_Cart_List(const std::vector<Vec3>& x) {
  std::vector<Vec3> r;
  r.reserve(x.size());
  for (const auto& v : x) r.push_back(Frac_To_Cart(v));
  return r;
}

// Truncation goes towards zero: limits -0.15 to 1.15 give cell 0 alone, -1.2 to 2.3 give -1, 0 and
// 1, and 0 to 0.9 give none. One axis without cells empties the whole result.
std::vector<std::array<int, 3>> Multiple_Cells() {
  std::vector<std::array<int, 3>> cells;
  if (!Scene_Box) return cells;
  const auto& b = *Scene_Box;
  // Clamped before the cast, since converting a float outside the range of int is undefined.
  auto whole = [](float v) { return static_cast<int>(std::trunc(std::clamp(v, -1.0e6f, 1.0e6f))); };
  for (int i = whole(b.xmin); i <= whole(b.xmax) - 1; ++i)
    for (int j = whole(b.ymin); j <= whole(b.ymax) - 1; ++j)
      for (int k = whole(b.zmin); k <= whole(b.zmax) - 1; ++k) cells.push_back({i, j, k});
  return cells;
}

void Draw_Cell() {
  if (!Scene_Cell || Scene_Cell->Cell_NoDisplay || !GL_Ready()) return;
  if (Scene_Cell->Stale) compile_cell();
  const auto& c = *Scene_Cell;
  // The lines carry no normals, so they are drawn unlit in their plain colour. Lighting is on when
  // the function returns, whatever it was before.
  glDisable(GL_LIGHTING);
  glLineWidth(c.Line_Width);
  glColor4fv(c.Cell_Colour.data());
  if (c.Cell_Multiple) {
    for (const auto& ijk : Multiple_Cells()) {
      const Vec3 t = Frac_To_Cart({static_cast<float>(ijk[0]), static_cast<float>(ijk[1]), static_cast<float>(ijk[2])});
      glPushMatrix();
      glTranslatef(t[0], t[1], t[2]);
      glCallList(c.List);
      glPopMatrix();
    }
  } else {
    glCallList(c.List);
  }
  glEnable(GL_LIGHTING);
}

Rgba Axis_Label_Colour(int i, const Rgba& b) {
  static const Rgba dark[3] = {{0.75f, 0, 0, 1}, {0, 0.45f, 0, 1}, {0, 0, 0.85f, 1}};
  static const Rgba light[3] = {{1, 0.45f, 0.45f, 1}, {0.45f, 1, 0.45f, 1}, {0.55f, 0.7f, 1, 1}};
  // Weighted by how bright the eye finds red, green and blue: a pure green background gives 0.587
  // and takes the dark shades, a pure red one gives 0.299 and takes the light ones.
  const float luminance = 0.299f * b[0] + 0.587f * b[1] + 0.114f * b[2];
  const auto k = static_cast<std::size_t>(std::clamp(i, 0, 2));
  return luminance >= 0.5f ? dark[k] : light[k];
}

namespace {

// The screen plane of the view: x to the right, y up, z towards the viewer,
// about the box centre.
Vec3 to_eye(const std::array<float, 16>& view, const Vec3& p) {
  const Vec3 d{p[0] - Box_Centre[0], p[1] - Box_Centre[1], p[2] - Box_Centre[2]};
  Vec3 e{0, 0, 0};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t k = 0; k < 3; ++k) e[r] += view[4 * k + r] * d[k];
  return e;
}

// The inverse of to_eye. It reads the matrix with its indices swapped, and the transpose is the
// inverse only for a pure rotation, so `view` must hold no scaling.
Vec3 from_eye(const std::array<float, 16>& view, const Vec3& e) {
  Vec3 p = Box_Centre;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t k = 0; k < 3; ++k) p[r] += view[4 * r + k] * e[k];
  return p;
}

struct Box2 {
  float x0, y0, x1, y1;
};

// Measures from the disc's centre to the nearest point of the box, 0 when the centre is inside. A
// box 0 to 2 by 0 to 1 and a disc at (3, 0.5) of radius 1.2 meet, as 1 < 1.44. Mere touching does
// not count.
bool box_meets_disc(const Box2& b, float cx, float cy, float r) {
  const float dx = std::max({b.x0 - cx, 0.0f, cx - b.x1});
  const float dy = std::max({b.y0 - cy, 0.0f, cy - b.y1});
  return dx * dx + dy * dy < r * r;
}

bool boxes_meet(const Box2& a, const Box2& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The spheres the atoms draw now, for the letters to keep clear of; none
// when the box holds so many images that looking at them every frame would
// slow the view down.
std::vector<Scene_Sphere> drawn_spheres() {
  constexpr double most = 20000;
  std::vector<Scene_Sphere> out;
  if (!Scene_Box) return out;
  const auto& b = *Scene_Box;
  auto span = [](float lo, float hi) {
    // Counts the translations from trunc(lo) - 1 to trunc(hi) + 1, the range Atom_Sphere_Positions
    // goes through. The default box gives 4 on each axis, 64 cells in all.
    return std::max(0.0, std::trunc(static_cast<double>(hi)) - std::trunc(static_cast<double>(lo)) + 3.0);
  };
  const double cells = span(b.xmin, b.xmax) * span(b.ymin, b.ymax) * span(b.zmin, b.zmax);
  double images = 0;
  for (const auto& a : Scene_Atoms())
    if (!a.NoDisplay) images += cells * std::max(1, a.Equiv_Count);
  // The estimate counts images before the box cuts them, so it is on the high side. With 64 cells
  // and 4 equivalent positions an atom costs 256, so 78 such atoms pass and 79 do not.
  if (!(images <= most)) return out;
  for (const auto& a : Scene_Atoms()) {
    if (a.NoDisplay) continue;
    for (const Vec3& r : Atom_Sphere_Positions(a)) out.push_back({Frac_To_Cart(r), a.Radius * Shapes.sphere_radius});
  }
  return out;
}

}  // namespace

std::array<Axis_Label_Place, 3> Axis_Label_Places(const std::array<float, 16>& view,
                                                  const std::vector<Scene_Sphere>& spheres,
                                                  const std::array<std::array<float, 2>, 3>& sizes,
                                                  const std::array<float, 4>& room) {
  std::array<Axis_Label_Place, 3> out;
  for (auto& p : out) p.centre = Box_Centre;
  if (!Scene_Axes || !Scene_Cell) return out;
  const auto& ax = *Scene_Axes;
  const Vec3 o = Frac_To_Cart(ax.Origin);
  const Vec3 oe = to_eye(view, o);
  // Runs parallel to `radii`: entry j of both describes one disc. Spheres come first, then nine
  // discs for each arrow, and depth is dropped because only overlap on the screen matters.
  std::vector<std::pair<float, float>> discs;  // screen centres
  discs.reserve(spheres.size());
  for (const auto& s : spheres) {
    const Vec3 e = to_eye(view, s.centre);
    discs.emplace_back(e[0], e[1]);
  }
  std::vector<float> radii;
  for (const auto& s : spheres) radii.push_back(s.radius);
  // All three arrows are entered before any letter is placed, so the first letter also avoids the
  // arrows of the other two.
  std::array<Vec3, 3> ends{};
  for (std::size_t i = 0; i < 3; ++i) {
    Vec3 D{0, 0, 0};
    for (int r = 1; r <= 3; ++r)
      D[static_cast<std::size_t>(r - 1)] = Scene_Cell->Unit_Axis_Matrix(r, static_cast<int>(i) + 1) * ax.Length;
    ends[i] = {o[0] + D[0], o[1] + D[1], o[2] + D[2]};
    // The arrows themselves: a letter is put clear of them too.
    for (int k = 0; k <= 8; ++k) {
      const float t = static_cast<float>(k) / 8;
      const Vec3 e = to_eye(view, {o[0] + t * D[0], o[1] + t * D[1], o[2] + t * D[2]});
      discs.emplace_back(e[0], e[1]);
      // At the default length of 2 the points lie at most 0.25 angstrom apart on the screen, so
      // discs of radius 0.15 overlap and leave no hole along the arrow.
      radii.push_back(k == 0 ? 0.25f : 0.15f);
    }
  }
  std::vector<Box2> placed;
  // Room between the arrow's end and the letter: the arrow head's radius.
  const float gap = 0.3f;
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3 te = to_eye(view, ends[i]);
    float ux = te[0] - oe[0], uy = te[1] - oe[1];
    float n = std::hypot(ux, uy);
    // The arrow's length on the screen has dropped below 0.3 of its true length, which happens
    // within about 17 degrees of the line of sight. Its direction there is too weak to steer the
    // letter.
    if (!(n >= 0.3f * ax.Length)) {
      // Seen end on: beside it, away from the middle of the picture.
      ux = oe[0];
      uy = oe[1];
      n = std::hypot(ux, uy);
      // The axes' origin itself sits at the middle, so no direction is left and the lower left
      // diagonal is used.
      if (!(n > 1e-6f)) ux = uy = -1, n = std::sqrt(2.0f);
    }
    ux /= n;
    uy /= n;
    const float hw = 0.5f * sizes[i][0], hh = 0.5f * sizes[i][1];
    Box2 best{};
    bool found = false;
    static const float turns[8] = {0, 45, -45, 90, -90, 135, -135, 180};
    // Around the end, then a little farther out while a crowded picture
    // leaves no room close to it.
    for (int k = 0; k < 8 * 6 && !found; ++k) {
      const float t = turns[k % 8] * 0.017453292f;
      const float vx = ux * std::cos(t) - uy * std::sin(t), vy = ux * std::sin(t) + uy * std::cos(t);
      // The distance from the letter's centre to its edge along v, and the gap.
      const float d = gap + 0.4f * static_cast<float>(k / 8) + std::fabs(vx) * hw + std::fabs(vy) * hh;
      // With the direction along x and a half width of 0.4, the centre lands 0.7 from the tip, so
      // the letter's near edge keeps the gap of 0.3.
      const float cx = te[0] + vx * d, cy = te[1] + vy * d;
      const Box2 b{cx - hw, cy - hh, cx + hw, cy + hh};
      bool clear = b.x0 >= room[0] && b.y0 >= room[1] && b.x1 <= room[2] && b.y1 <= room[3];
      for (std::size_t j = 0; clear && j < discs.size(); ++j)
        clear = !box_meets_disc(b, discs[j].first, discs[j].second, radii[j]);
      for (const Box2& q : placed) clear = clear && !boxes_meet(b, q);
      // The first place, straight past the tip, is the fallback: it stays when none of the 48
      // tries is clear, and `found` then remains false.
      if (k == 0 || clear) best = b;
      found = clear;
    }
    // Entered even when it is not clear, so later letters still keep off it.
    placed.push_back(best);
    // The search used only x and y; the tip's own depth is put back here to make a point of the
    // scene.
    out[i].centre = from_eye(view, {0.5f * (best.x0 + best.x1), 0.5f * (best.y0 + best.y1), te[2]});
    out[i].half_w = hw;
    out[i].half_h = hh;
    out[i].clear = found;
  }
  return out;
}

void Draw_Axis_Labels(const std::array<float, 16>& view, const Rgba& background) {
  if (!Scene_Axes || Scene_Axes->NoDisplay || !Scene_Cell || !GL_Ready()) return;
  static const char* letters[3] = {"a", "b", "c"};
  // Letters 1.5 angstrom to the em; the ink of a and c reaches the font's
  // x-height, that of b its ascender (DejaVu Sans: 0.55 and 0.76 em).
  constexpr float em = 1.5f;
  static const float ink[3] = {0.55f, 0.76f, 0.55f};
  const guikit_gl::Gl_Text_Font& font = guikit_gl::gl_text_font();
  std::array<std::array<float, 2>, 3> sizes{};
  for (std::size_t i = 0; i < 3; ++i)
    sizes[i] = {em * static_cast<float>(guikit_gl::gl_text_width(letters[i], font)), em * ink[i]};
  // The screen plane in view: the square viewport spans 2 s across.
  const Viewport v = Scene_Viewport();
  double s = View_Zoom * Box_Size;
  if (!(s > 0) || !std::isfinite(s)) s = 1.0;
  // Turns a window pixel into angstrom from the box centre. With s = 10 and a viewport of side 400
  // starting at pixel 100, pixel 0 gives -15 and pixel 600 gives 15, so the strips beside the
  // square count as room too.
  auto plane = [&](int px, int at) { return static_cast<float>((px - at) * 2.0 * s / std::max(1, v.side) - s); };
  const std::array<float, 4> room{plane(0, v.x), plane(0, v.y), plane(View_Width, v.x), plane(View_Height, v.y)};
  const auto places = Axis_Label_Places(view, drawn_spheres(), sizes, room);
  // The inverse of the view's rotation (its transpose) turns the letters to
  // face the viewer.
  std::array<float, 16> facing{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      facing[static_cast<std::size_t>(4 * c + r)] = view[static_cast<std::size_t>(4 * r + c)];
  facing[15] = 1;
  // Both states are remembered and restored, so the caller gets back what it had.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3& p = places[i].centre;
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    glMultMatrixf(facing.data());
    // Moves the text by half its size after the turn is set up, so it is centred on its place in
    // the screen plane and not along the scene's axes.
    glTranslatef(-places[i].half_w, -places[i].half_h, 0);
    glScalef(em, em, em);
    glColor4fv(Axis_Label_Colour(static_cast<int>(i), background).data());
    guikit_gl::draw_gl_text(letters[i]);
    glPopMatrix();
  }
  if (lighting) glEnable(GL_LIGHTING);
  if (depth) glEnable(GL_DEPTH_TEST);
}

void Draw_Axes() {
  if (!Scene_Axes || Scene_Axes->NoDisplay || !GL_Ready()) return;
  if (Scene_Axes->Stale) compile_axes();
  const Vec3 o = Frac_To_Cart(Scene_Axes->Origin);
  glPushMatrix();
  // The origin is applied outside the list, so moving the axes needs no new compile.
  glTranslatef(o[0], o[1], o[2]);
  glCallList(Scene_Axes->List);
  glPopMatrix();
}

void Set_Scene_SpaceGroup(std::string_view symbol, const std::vector<std::string>* texts, bool fixed) {
  // Every read starts from P 1 and most files then name their symbol: the
  // last few groups built without error from a symbol alone are copied, not
  // built again.
  static std::vector<std::pair<std::string, symmetry::SpaceGroup_Type>> built;
  // An empty list of texts counts as no texts, and the symbol then decides.
  const bool by_symbol = texts == nullptr || texts->empty();
  if (!Scene_SpaceGroup) Scene_SpaceGroup.emplace();
  if (by_symbol)
    for (const auto& [name, group] : built)
      if (name == symbol) {
        *Scene_SpaceGroup = group;
        // A copied group must reset this as well, or the flag of an earlier group built from texts
        // would remain.
        Scene_Group_From_Texts = false;
        Scene_Change_Flags.group = true;
        return;
      }
  Scene_Group_From_Texts = !by_symbol;
  if (Scene_Group_From_Texts) {
    std::vector<runtime::Fixed_Text<80>> t(texts->size());
    for (std::size_t i = 0; i < texts->size(); ++i) t[i] = (*texts)[i];
    symmetry::Set_SpaceGroup(symbol, *Scene_SpaceGroup, text::Const_Text_Array(t), static_cast<int>(t.size()),
                             fixed ? "FIX" : "GEN");
  } else {
    symmetry::Set_SpaceGroup(symbol, *Scene_SpaceGroup);
    // A symbol that failed is not stored, so asking for it again runs the build, and its error
    // report, once more.
    if (!symmetry::Symmetry_Error_State.flag) {
      // Holds at most four groups and drops the one built longest ago. Finding a group does not
      // move it up.
      if (built.size() == 4) built.erase(built.begin());
      built.emplace_back(std::string(symbol), *Scene_SpaceGroup);
    }
  }
  Scene_Change_Flags.group = true;
}

void Set_Default_SpaceGroup() { Set_Scene_SpaceGroup("P 1"); }

// Only forgets the numbers and deletes nothing in OpenGL. A zero List makes the next compile take
// a new identifier, and also keeps Set_Scene_Cell from taking its shortcut for an unchanged cell.
void Reset_Frame_Lists() {
  if (Scene_Cell) {
    Scene_Cell->List = 0;
    Scene_Cell->Stale = true;
  }
  if (Scene_Axes) {
    Scene_Axes->List = 0;
    Scene_Axes->Stale = true;
  }
}

}  // namespace qv::viewer3d
