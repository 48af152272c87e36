// Pictures of the scene drawn off screen and checked by numbers: a sphere's
// area, the projected corners of a cell, the multiple cells of a box, the
// pixels of one atom's spheres, the tip of an axis after a rotation, and a
// redraw that compiles nothing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_session/harness.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_main.h"
#include "platform/images/image.h"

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

// A square bitmap of side s with a current context and a fresh view.
class Picture {
 public:
  explicit Picture(int s) : side(s) {
    bitmap = guikit::create_bitmap(s, s);
    EXPECT_TRUE(guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap)));
    Reset_Shape_Lists();
    Reset_Atom_Lists();
    Reset_Frame_Lists();
    Init_GL_View();
    View_Width = View_Height = s;
    View_Quaternion = {1, 0, 0, 0};
    View_Matrix = Quaternion_To_Matrix(View_Quaternion);
    Background_Colour = {0, 0, 0, 1};
  }
  ~Picture() {
    guikit_gl::release_gl(guikit::Target_Ref::of_bitmap(bitmap));
    guikit::destroy_bitmap(bitmap);
  }
  images::Image draw() {
    Draw_Scene();
    images::Image im;
    EXPECT_TRUE(guikit::target_picture(guikit::Target_Ref::of_bitmap(bitmap), im));
    return im;
  }
  int side;
  int bitmap = 0;
};

long count_not(const images::Image& im, Rgb background) {
  long n = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) n += at(im, x, y) == background ? 0 : 1;
  return n;
}

void fresh_scene(const std::string& text) {
  Scene_Cell.reset();
  Scene_Axes.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs");
}

}  // namespace

TEST(ViewPictures, SphereCoversItsProjectedDisc) {
  Harness h;
  Picture p(400);
  fresh_scene("CELL 4 4 4 90 90 90\nBOX 0.4 0.6 0.4 0.6 0.4 0.6\nATOM X1 Fe 0.5 0.5 0.5 RADIUS 1\n");
  Scene_Axes->NoDisplay = true;
  Scene_Cell->Cell_NoDisplay = true;
  View_Zoom = 1.0;
  Set_Graphic_Quality(60);  // a polygon of 60 sides: 0.2 % short of the disc
  const images::Image im = p.draw();
  // Box_Size 0.2 x 4 = 0.8 angstrom; the sphere list's radius 0.3 times 1.
  const double r_px = 0.3 * 1.0 * 400 / (2 * View_Zoom * Box_Size);
  const double area = std::numbers::pi * r_px * r_px;
  EXPECT_NEAR(static_cast<double>(count_not(im, {0, 0, 0})), area, 0.01 * area);
}


namespace {

// The pixel of a Cartesian point in a picture of side s (identity view).
std::array<double, 2> pixel_of(const Vec3& x, int s) {
  const double half = View_Zoom * Box_Size;
  const double px = (x[0] - Box_Centre[0]) / half * s / 2 + s / 2.0;
  const double py = s / 2.0 - (x[1] - Box_Centre[1]) / half * s / 2;
  return {px, py};
}

bool lit_near(const images::Image& im, std::array<double, 2> p, Rgb background, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = static_cast<int>(std::floor(p[0])) + dx, y = static_cast<int>(std::floor(p[1])) + dy;
      if (x >= 0 && y >= 0 && x < im.width && y < im.height && !(at(im, x, y) == background)) return true;
    }
  return false;
}

struct Extent {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Extent extent(const images::Image& im, Rgb background) {
  Extent e;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (!(at(im, x, y) == background)) {
        e.x1 = std::min(e.x1, x), e.x2 = std::max(e.x2, x), e.y1 = std::min(e.y1, y), e.y2 = std::max(e.y2, y);
      }
  return e;
}

}  // namespace

TEST(ViewPictures, TriclinicCellEdgesEndAtTheProjectedCorners) {
  Harness h;
  Picture p(400);
  fresh_scene("CELL 4 5 6 80 100 110\nBOX 0 1 0 1 0 1\n");
  Scene_Axes->NoDisplay = true;
  Scene_Cell->Cell_Colour = {1, 1, 1, 1};
  Scene_Cell->Line_Width = 1;
  View_Zoom = 1.2;
  const images::Image im = p.draw();
  double x1 = 1e9, x2 = -1e9, y1 = 1e9, y2 = -1e9;
  for (int i = 0; i < 8; ++i) {
    const Vec3 f{static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1)};
    const auto c = pixel_of(Frac_To_Cart(f), 400);
    EXPECT_TRUE(lit_near(im, c, {0, 0, 0}, 1)) << "corner " << i;
    x1 = std::min(x1, c[0]), x2 = std::max(x2, c[0]), y1 = std::min(y1, c[1]), y2 = std::max(y2, c[1]);
  }
  const Extent e = extent(im, {0, 0, 0});
  EXPECT_NEAR(e.x1, x1, 1.0);
  EXPECT_NEAR(e.x2, x2, 1.0);
  EXPECT_NEAR(e.y1, y1, 1.0);
  EXPECT_NEAR(e.y2, y2, 1.0);
}

TEST(ViewPictures, MultipleCellsOfTheBox) {
  Harness h;
  Picture p(400);
  for (const auto& [box, cells, from, to] :
       {std::tuple{"BOX 0 3 0 1 0 1", 3u, 0.0f, 3.0f}, std::tuple{"BOX -1.5 1.5 0 1 0 1", 2u, -1.0f, 1.0f}}) {
    fresh_scene(std::string("CELL 2 2 2 90 90 90 MULTIPLE\n") + box + "\n");
    Scene_Axes->NoDisplay = true;
    Scene_Cell->Cell_Colour = {1, 1, 1, 1};
    View_Zoom = 0.6;
    EXPECT_EQ(Multiple_Cells().size(), cells);
    const images::Image im = p.draw();
    const Extent e = extent(im, {0, 0, 0});
    EXPECT_NEAR(e.x1, pixel_of(Frac_To_Cart({from, 0, 0}), 400)[0], 1.0) << box;
    EXPECT_NEAR(e.x2, pixel_of(Frac_To_Cart({to, 0, 0}), 400)[0], 1.0) << box;
  }
}

TEST(ViewPictures, AChangedAtomRecoloursExactlyItsOwnSpheres) {
  Harness h;
  Picture p(300);
  fresh_scene("CELL 4 4 4 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.2 0.2 0.3\nATOM O1 O 0.4 0.1 0.2\n");
  Scene_Axes->NoDisplay = true;
  Scene_Cell->Cell_NoDisplay = true;
  const images::Image before = p.draw();
  Atom_Changes colour_change;
  colour_change.colour = Rgba{0, 0, 1, 1};
  Set_Scene_Atom(2, colour_change);
  const images::Image after = p.draw();
  Atom_Changes no_display_change;
  no_display_change.no_display = true;
  Set_Scene_Atom(1, no_display_change);
  const images::Image alone = p.draw();
  long changed = 0, own = 0, wrong = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool differs = !(at(before, x, y) == at(after, x, y));
      const bool mine = !(at(alone, x, y) == Rgb{0, 0, 0});
      changed += differs;
      own += mine;
      wrong += differs != mine;
    }
  EXPECT_GT(own, 1000);
  EXPECT_EQ(changed, own);
  EXPECT_EQ(wrong, 0);
}

TEST(ViewPictures, RotationAboutZTurnsTheATipOntoTheBTip) {
  Harness h;
  Picture p(400);
  // The box is centred on the axes' origin in x and y, so that the turn of
  // the scene about the box centre turns the axes about their origin.
  fresh_scene("CELL 3 3 3 90 90 90\nBOX -0.8 0.2 -0.8 0.2 -0.8 0.2\n");
  Scene_Cell->Cell_NoDisplay = true;
  const Vec3 o = Scene_Axes->Origin;
  // A point inside each arrow's head, 0.85 of the axis length from the origin.
  const Vec3 tip_b = Frac_To_Cart({o[0], o[1] + 0.85f * 2 / 3, o[2]});
  const auto at_b = pixel_of(tip_b, 400);
  const images::Image plain = p.draw();
  const Rgb g = at(plain, static_cast<int>(at_b[0]), static_cast<int>(at_b[1]));
  EXPECT_GT(g.g, 100);
  EXPECT_LT(g.r, 60);
  Quaternion q;
  Read_Scene_Text("CELL 3 3 3 90 90 90\nBOX -0.8 0.2 -0.8 0.2 -0.8 0.2\nROTAX 90 0 0 1\n", "t.kvs", &q);
  Scene_Cell->Cell_NoDisplay = true;
  View_Quaternion = q;
  View_Matrix = Quaternion_To_Matrix(q);
  const images::Image turned = p.draw();
  const Rgb r = at(turned, static_cast<int>(at_b[0]), static_cast<int>(at_b[1]));
  EXPECT_GT(r.r, 100);
  EXPECT_LT(r.g, 60);
}

TEST(ViewPictures, ARedrawCompilesNothingAndADeletedAtomIsNotDrawn) {
  Harness h;
  Picture p(200);
  fresh_scene("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.2 0.2 0.2\nATOM O1 O 0.7 0.7 0.7\n");
  p.draw();
  const auto compiled = List_Compile_Count();
  p.draw();
  EXPECT_EQ(List_Compile_Count(), compiled);
  // The deleted atom's list name goes back to OpenGL, which may hand it to
  // the next new list: the master list must not call it any more.
  Scene_Axes->NoDisplay = true;
  Scene_Cell->Cell_NoDisplay = true;
  Delete_Scene_Atom(2);
  const unsigned reused = glGenLists(1);
  glNewList(reused, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3f(-100, -100, 0), glVertex3f(100, -100, 0), glVertex3f(100, 100, 0), glVertex3f(-100, 100, 0);
  glEnd();
  glEnable(GL_LIGHTING);
  glEndList();
  const images::Image im = p.draw();
  EXPECT_EQ(at(im, 5, 5), (Rgb{0, 0, 0}));
  glDeleteLists(reused, 1);
}

// The axes' letters face the viewer, stand over an atom that lies in front of
// them and take a shade that contrasts with the background.
TEST(ViewPictures, AxisLettersStayReadable) {
  struct Shade {
    Rgba background;
    bool dark;
  };
  for (const Shade s : {Shade{{0.9f, 0.9f, 0.9f, 1}, true}, Shade{{0, 0, 0, 1}, false},
                        Shade{{1, 1, 1, 1}, true}, Shade{{0.1f, 0.1f, 0.3f, 1}, false}})
    for (int i = 0; i < 3; ++i) {
      const Rgba c = Axis_Label_Colour(i, s.background);
      const auto lum = [](const Rgba& x) { return 0.299f * x[0] + 0.587f * x[1] + 0.114f * x[2]; };
      // At least a luminance difference of 0.3 from the background.
      EXPECT_GT(std::fabs(lum(c) - lum(s.background)), 0.3f) << i;
      EXPECT_EQ(lum(c) < lum(s.background), s.dark) << i;
    }
  Harness h;
  Picture p(400);
  // A large atom at the end of the a axis, in front of it (towards the viewer).
  fresh_scene("CELL 3 3 3 90 90 90\nBOX -0.8 0.8 -0.8 0.8 -0.8 0.8\n"
              "ATOM X1 Fe 0.53 -0.13 0.5 RADIUS 5\n");
  Scene_Cell->Cell_NoDisplay = true;
  Background_Colour = {0.9f, 0.9f, 0.9f, 1};
  const images::Image im = p.draw();
  for (int i = 0; i < 3; ++i) {
    const Rgba c = Axis_Label_Colour(i, Background_Colour);
    const Rgb want{static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
                   static_cast<int>(std::lround(c[2] * 255))};
    long n = 0;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        const Rgb q = at(im, x, y);
        n += std::abs(q.r - want.r) <= 2 && std::abs(q.g - want.g) <= 2 && std::abs(q.b - want.b) <= 2 ? 1 : 0;
      }
    EXPECT_GT(n, 20) << "the letter of axis " << i << " is not shown in its colour";
  }
  Background_Colour = {0, 0, 0, 1};
}

// Export Graphics draws into a bitmap of its own, whose context starts from
// OpenGL's defaults, as does the view's context attached anew after it:
// set up as the view's, each draws the scene as the view did (shaded
// coloured atoms, not flat discs), and the exported picture is the view's
// of that size pixel for pixel.
TEST(ViewPictures, TheExportAndTheViewAfterItDrawAsTheViewDid) {
  Harness h;
  const int bitmap = guikit::create_bitmap(600, 480);
  const auto view = guikit::Target_Ref::of_bitmap(bitmap);
  ASSERT_TRUE(guikit_gl::attach_gl(view));
  Reset_Shape_Lists();
  Reset_Atom_Lists();
  Reset_Frame_Lists();
  Init_GL_View();
  View_Width = 600;
  View_Height = 480;
  View_Quaternion = Quaternion_From_Axis_Angle(25, {1, 1, 0});
  View_Matrix = Quaternion_To_Matrix(View_Quaternion);
  Background_Colour = {0.9f, 0.9f, 0.9f, 1.0f};
  fresh_scene("CELL 5.64 5.64 5.64 90 90 90\nBOX 0 1 0 1 0 1\nATOM Na NA 0 0 0\nATOM Cl CL 0.5 0.5 0.5\n");
  Draw_Scene();
  images::Image shown;
  ASSERT_TRUE(guikit::target_picture(view, shown));
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/exported_view.png";
  ASSERT_TRUE(Export_Picture(path));
  images::Image exported;
  std::string why;
  ASSERT_TRUE(images::read_image_file(path, exported, why)) << why;
  ASSERT_TRUE(guikit_gl::attach_gl(view));
  Set_Up_GL_Context();
  Draw_Scene();
  images::Image again;
  ASSERT_TRUE(guikit::target_picture(view, again));
  ASSERT_EQ(exported.width, 600);
  ASSERT_EQ(exported.height, 480);
  long differ_export = 0, differ_again = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 600; ++x) {
      differ_export += at(exported, x, y) == at(shown, x, y) ? 0 : 1;
      differ_again += at(again, x, y) == at(shown, x, y) ? 0 : 1;
    }
  EXPECT_EQ(differ_export, 0);
  EXPECT_EQ(differ_again, 0);
  // Shaded: a sphere's lit side is brighter than its rim.
  long shades = 0;
  std::vector<bool> seen(1 << 15);
  for (int y = 0; y < 480; y += 2)
    for (int x = 0; x < 600; x += 2) {
      const Rgb c = at(shown, x, y);
      const int key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
      if (!seen[static_cast<std::size_t>(key)]) ++shades, seen[static_cast<std::size_t>(key)] = true;
    }
  EXPECT_GT(shades, 50);
  guikit_gl::release_gl(view);
  guikit::destroy_bitmap(bitmap);
}
