// Bonds, polyhedra and moments drawn off screen and checked by numbers: the
// band of one bond (its width, its ends, its two colours), the pixels of
// rutile's TiO6 octahedron against the two-dimensional hull of its six
// projected vertices (translucent, every covered pixel off the background),
// the disc of a helix's envelope and the length of a moment arrow.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_session/harness.h"
#include "viewer3d/bonds.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/view.h"

using namespace qv;
using namespace qv::viewer3d;
using guikit_session::test::Harness;

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb at(const images::Image& im, int x, int y) {
  const std::uint32_t p = im.pixel(x, y);
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}

const Rgb black{0, 0, 0};

class Picture {
 public:
  explicit Picture(int s) : side(s) {
    bitmap = guikit::create_bitmap(s, s);
    EXPECT_TRUE(guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap)));
    Reset_Shape_Lists();
    Reset_Atom_Lists();
    Reset_Frame_Lists();
    Reset_Bond_Lists();
    Reset_Polyhedra_Lists();
    Reset_Magnetic_Lists();
    Init_GL_View();
    View_Width = View_Height = s;
    View_Quaternion = {1, 0, 0, 0};
    View_Matrix = Quaternion_To_Matrix(View_Quaternion);
  }
  ~Picture() {
    guikit_gl::release_gl(guikit::Target_Ref::of_bitmap(bitmap));
    guikit::destroy_bitmap(bitmap);
  }
  images::Image draw() {
    Scene_Axes->NoDisplay = true;
    Scene_Cell->Cell_NoDisplay = true;
    Background_Colour = {0, 0, 0, 1};
    View_Zoom = 1.0;
    Draw_Scene();
    images::Image im;
    EXPECT_TRUE(guikit::target_picture(guikit::Target_Ref::of_bitmap(bitmap), im));
    return im;
  }
  // The pixel (column, row from the top) of a Cartesian point.
  std::array<double, 2> pixel_of(const Vec3& x) const {
    const double half = View_Zoom * Box_Size;
    return {(x[0] - Box_Centre[0]) / half * side / 2 + side / 2.0, side / 2.0 - (x[1] - Box_Centre[1]) / half * side / 2};
  }
  double px_per_angstrom() const { return side / (2 * View_Zoom * Box_Size); }
  int side;
  int bitmap = 0;
};

void fresh_scene(const std::string& text) {
  Scene_Cell.reset();
  Scene_Axes.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs");
}

long lit(const images::Image& im) {
  long n = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) n += at(im, x, y) == black ? 0 : 1;
  return n;
}

}  // namespace

TEST(ObjectPictures, BondBand) {
  Harness h;
  Picture p(400);
  fresh_scene("CELL 4 4 4 90 90 90\nBOX 0.2 0.8 0.2 0.8 0.2 0.8\nATOM A1 Fe 0.25 0.5 0.5 NODISPLAY\n"
              "ATOM B1 O 0.75 0.5 0.5 NODISPLAY\nBOND A1 B1 1.9 2.1 RADIUS 1.5\n");
  Set_Graphic_Quality(60);
  const images::Image im = p.draw();
  const double k = p.px_per_angstrom();
  const auto a = p.pixel_of(Frac_To_Cart({0.25f, 0.5f, 0.5f})), b = p.pixel_of(Frac_To_Cart({0.75f, 0.5f, 0.5f}));
  // Width of the band across it, in two columns.
  for (int x : {static_cast<int>(a[0] + 20), static_cast<int>(b[0] - 20)}) {
    int n = 0;
    for (int y = 0; y < im.height; ++y) n += at(im, x, y) == black ? 0 : 1;
    EXPECT_NEAR(n, 2 * 0.05 * 1.5 * k, 1.0) << x;
  }
  // Its ends at the projected atom centres.
  const int row = static_cast<int>(a[1]);
  int first = -1, last = -1;
  for (int x = 0; x < im.width; ++x)
    if (!(at(im, x, row) == black)) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_NEAR(first, a[0], 1.0);
  EXPECT_NEAR(last + 1, b[0], 1.0);
  // The colour changes at the midpoint: iron's half and oxygen's half.
  const int mid = static_cast<int>((a[0] + b[0]) / 2);
  const Rgb left = at(im, mid - 3, row), right = at(im, mid + 3, row);
  EXPECT_FALSE(left == right);
  EXPECT_GT(right.r, right.g + 40);  // oxygen red
  for (int x = first; x < mid - 1; ++x) EXPECT_TRUE(at(im, x, row) == left || std::abs(at(im, x, row).r - left.r) < 40);
}

TEST(ObjectPictures, OctahedronCoversItsProjectedHull) {
  Harness h;
  Picture p(400);
  fresh_scene("CELL 4.594 4.594 2.959 90 90 90\nSPACEG P 42/m n m\nBOX 0.45 0.55 0.45 0.55 0.45 0.55\n"
              "ATOM Ti1 Ti 0 0 0 NODISPLAY\nATOM O1 O 0.3048 0.3048 0 NODISPLAY\nCONN Ti O 1.9 2.0 NODISPLAY\n"
              "POLY Ti1 COLOR 0.2 0.9 0.3 0.5\n");
  ASSERT_EQ(Scene_Poly_Defs().size(), 1u);
  View_Zoom = 1.0;
  Draw_Scene();  // the box centre and size
  View_Zoom = 1.0;
  // The octahedron about (0.5, 0.5, 0.5): seen down c, but turned a little
  // so that no face is edge-on.
  View_Quaternion = Quaternion_From_Axis_Angle(20, {1, 0.5f, 0});
  View_Matrix = Quaternion_To_Matrix(View_Quaternion);
  // The six ligands of the centre copy, projected by the view rotation.
  const auto& poly = Scene_Poly_Defs()[0].Polyhedra[0];
  std::size_t copy = 0;
  for (std::size_t m = 0; m < poly.Centres.size(); ++m)
    if (std::fabs(poly.Centres[m][0] - 0.5f) < 1e-3f) copy = m;
  ASSERT_EQ(poly.Ligand_Count(copy), 6);
  // Pixel of a Cartesian point after the rotation about the box centre.
  const Matrix4& M = View_Matrix;
  std::vector<std::array<double, 2>> q;
  const Vec3 c = Box_Centre;
  for (const Vec3& l : poly.Ligands[copy]) {
    const Vec3 x = Frac_To_Cart(l);
    const double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
    const Vec3 r{static_cast<float>(M[0] * d[0] + M[4] * d[1] + M[8] * d[2] + c[0]),
                 static_cast<float>(M[1] * d[0] + M[5] * d[1] + M[9] * d[2] + c[1]), 0};
    q.push_back(p.pixel_of(r));
  }
  // Their two-dimensional hull (monotone chain), counter-clockwise on screen.
  std::sort(q.begin(), q.end());
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  std::vector<std::array<double, 2>> hull(2 * q.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < q.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], q[i]) <= 0) --k;
    hull[k++] = q[i];
  }
  for (std::size_t i = q.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], q[i]) <= 0) --k;
    hull[k++] = q[i];
  }
  hull.resize(k - 1);
  ASSERT_GE(hull.size(), 4u);
  // Signed distance of a pixel centre from the polygon (positive inside).
  auto inside = [&](double x, double y) {
    double dmin = 1e9;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const auto& a = hull[i];
      const auto& b = hull[(i + 1) % hull.size()];
      const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
      dmin = std::min(dmin, ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) / len);
    }
    return dmin;
  };
  Background_Colour = {0, 0, 0, 1};
  Scene_Axes->NoDisplay = true;
  Scene_Cell->Cell_NoDisplay = true;
  Draw_Scene();
  images::Image im;
  ASSERT_TRUE(guikit::target_picture(guikit::Target_Ref::of_bitmap(p.bitmap), im));
  long covered = 0, wrong = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const bool on = !(at(im, x, y) == black);
      const double d = inside(x + 0.5, y + 0.5);
      covered += on ? 1 : 0;
      if (on != (d > 0) && std::fabs(d) > 1.0) ++wrong;
    }
  EXPECT_GT(covered, 1000);
  EXPECT_EQ(wrong, 0);
}

TEST(ObjectPictures, HelixEnvelopeAndArrowLength) {
  Harness h;
  {
    Picture p(400);
    fresh_scene("CELL 4 4 4 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\nATOM Fe1 Fe 0.5 0.5 0.5 NODISPLAY\n{\nK 0 0 0.2\n"
                "SYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0.5 0.5 0.5 SCALE 2 GROUP ENVELOP\nSKP 1 1 1 0 0 0 1 0 0\n}\n");
    ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
    Set_Graphic_Quality(60);
    const images::Image im = p.draw();
    const double r = 0.5 * 2 * 1.0 * p.px_per_angstrom();
    const double area = std::numbers::pi * r * r;
    EXPECT_NEAR(static_cast<double>(lit(im)), area, 0.01 * area);
  }
  {
    Picture p(400);
    fresh_scene("CELL 4 4 4 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\nATOM Fe1 Fe 0.5 0.5 0.5 NODISPLAY\n{\nK 0 0 0\n"
                "SYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0.5 0.5 0.5 SCALE 1.5\nSKP 1 1 1.2 0 0 0 0 0 0\n}\n");
    const images::Image im = p.draw();
    const auto c = p.pixel_of(Frac_To_Cart({0.5f, 0.5f, 0.5f}));
    int first = -1, last = -1;
    for (int x = 0; x < im.width; ++x)
      if (!(at(im, x, static_cast<int>(c[1])) == black)) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_NEAR(last + 1 - first, 1.2 * 1.5 * p.px_per_angstrom(), 1.0);
  }
}

TEST(ObjectPictures, DeletionsCompileTheMasterListsAgain) {
  Harness h;
  Picture p(64);
  fresh_scene("CELL 4.594 4.594 2.959 90 90 90\nSPACEG P 42/m n m\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.3048 0.3048 0\n"
              "CONN Ti O 1.9 2.0\nBOND O1 O1 2.5 2.6\nPOLY Ti1\n");
  p.draw();
  const unsigned bonds = Bond_Master_List(), polys = Polyhedra_Master_List();
  ASSERT_NE(bonds, 0u);
  ASSERT_NE(polys, 0u);
  const auto before = List_Compile_Count();
  Remove_Bond_Def(2);
  EXPECT_EQ(List_Compile_Count(), before + 1);  // the master list, without the freed list
  Delete_Scene_Polyhedra(1);
  EXPECT_EQ(List_Compile_Count(), before + 2);
  // The next frame compiles nothing more.
  p.draw();
  EXPECT_EQ(List_Compile_Count(), before + 2);
}
