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
#include "viewer3d/view.h"

namespace qv::viewer3d {


namespace {

constexpr float deg_to_rad = 0.017453292f;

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

void compile_cell() {
  auto& c = *Scene_Cell;
  if (c.List == 0) c.List = New_List_Id();
  if (!Begin_List(c.List)) return;
  const Vec3 O = Frac_To_Cart({0, 0, 0}), X = Frac_To_Cart({1, 0, 0}), Y = Frac_To_Cart({0, 1, 0}),
             Z = Frac_To_Cart({0, 0, 1}), XY = Frac_To_Cart({1, 1, 0}), XZ = Frac_To_Cart({1, 0, 1}),
             YZ = Frac_To_Cart({0, 1, 1}), XYZ = Frac_To_Cart({1, 1, 1});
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

void compile_axes() {
  auto& ax = *Scene_Axes;
  if (ax.List == 0) ax.List = New_List_Id();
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
    glRotatef(-g.elevation, 0, 1, 0);
    glScalef(g.r, 0.7f, 0.7f);
    glTranslatef(0.5f, 0, 0);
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
  const float root = std::sqrt(std::max(0.0f, 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg));
  c.volume = c.a * c.b * c.c * root;
  auto fill = [&](math3d::Matrix3<float>& m, float a, float b, float cc) {
    const float v = a * b * cc * root;
    m(1, 1) = a, m(2, 1) = 0, m(3, 1) = 0;
    m(1, 2) = b * cg, m(2, 2) = b * sg, m(3, 2) = 0;
    m(1, 3) = cc * cb, m(2, 3) = cc * (ca - cb * cg) / sg, m(3, 3) = v / (a * b * sg);
  };
  fill(c.Cell_Matrix, c.a, c.b, c.c);
  fill(c.Unit_Axis_Matrix, 1, 1, 1);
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

std::vector<std::array<int, 3>> Multiple_Cells() {
  std::vector<std::array<int, 3>> cells;
  if (!Scene_Box) return cells;
  const auto& b = *Scene_Box;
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
  const float luminance = 0.299f * b[0] + 0.587f * b[1] + 0.114f * b[2];
  const auto k = static_cast<std::size_t>(std::clamp(i, 0, 2));
  return luminance >= 0.5f ? dark[k] : light[k];
}

void Draw_Axis_Labels(const std::array<float, 16>& view, const Rgba& background) {
  if (!Scene_Axes || Scene_Axes->NoDisplay || !Scene_Cell || !GL_Ready()) return;
  static const char* letters[3] = {"a", "b", "c"};
  const auto& ax = *Scene_Axes;
  const Vec3 o = Frac_To_Cart(ax.Origin);
  // The inverse of the view's rotation (its transpose) turns the letters to
  // face the viewer.
  std::array<float, 16> facing{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      facing[static_cast<std::size_t>(4 * c + r)] = view[static_cast<std::size_t>(4 * r + c)];
  facing[15] = 1;
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  for (int i = 0; i < 3; ++i) {
    Vec3 e{0, 0, 0};
    e[static_cast<std::size_t>(i)] = ax.Length;
    Vec3 D{0, 0, 0};
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 3; ++k)
        D[static_cast<std::size_t>(r - 1)] += Scene_Cell->Unit_Axis_Matrix(r, k) * e[static_cast<std::size_t>(k - 1)];
    glPushMatrix();
    glTranslatef(o[0] + D[0], o[1] + D[1], o[2] + D[2]);
    glMultMatrixf(facing.data());
    glScalef(1.5f, 1.5f, 1.5f);
    glColor4fv(Axis_Label_Colour(i, background).data());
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
  glTranslatef(o[0], o[1], o[2]);
  glCallList(Scene_Axes->List);
  glPopMatrix();
}

void Set_Scene_SpaceGroup(std::string_view symbol, const std::vector<std::string>* texts, bool fixed) {
  // Every read starts from P 1 and most files then name their symbol: the
  // last few groups built without error from a symbol alone are copied, not
  // built again.
  static std::vector<std::pair<std::string, symmetry::SpaceGroup_Type>> built;
  const bool by_symbol = texts == nullptr || texts->empty();
  if (!Scene_SpaceGroup) Scene_SpaceGroup.emplace();
  if (by_symbol)
    for (const auto& [name, group] : built)
      if (name == symbol) {
        *Scene_SpaceGroup = group;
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
    if (!symmetry::Symmetry_Error_State.flag) {
      if (built.size() == 4) built.erase(built.begin());
      built.emplace_back(std::string(symbol), *Scene_SpaceGroup);
    }
  }
  Scene_Change_Flags.group = true;
}

void Set_Default_SpaceGroup() { Set_Scene_SpaceGroup("P 1"); }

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
