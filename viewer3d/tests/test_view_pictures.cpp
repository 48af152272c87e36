// Pictures of the scene drawn off screen and checked by numbers: a sphere's
// area, the projected corners of a cell, the multiple cells of a box, the
// pixels of one atom's spheres, the tip of an axis after a rotation, and a
// redraw that compiles nothing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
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

