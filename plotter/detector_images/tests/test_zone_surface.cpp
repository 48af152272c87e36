// The zone surface of the spot drawn off screen (Mesa's llvmpipe): a
// non-blank picture whose bright part moves as the view turns, the surface
// window's loop with a drag and the wheel, and the wheel's limits.
#include <gtest/gtest.h>

#include <cmath>

#include "detector_fixture.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/images/image.h"

using namespace detector_test;
namespace gl = qv::guikit_gl;

namespace {

auto& S() { return di::Detector2D_State; }
constexpr std::uint32_t Grey = 192 + 256 * 192 + 65536 * 192;

class Surface_Test : public Detector_Test {
 protected:
  void SetUp() override {
    Detector_Test::SetUp();
    load_current_numor();
    auto& s = S();
    s.Frame_Current = 10;
    // Square roots: the spot about 32 high over a zone 15 pixels wide, so
    // the eye at 3 times the height sees the whole zone.
    s.Intensity_Scale = 2;
    di::Build_Frame_Image();
    s.Zone_X1 = 9, s.Zone_X2 = 24, s.Zone_Y1 = 5, s.Zone_Y2 = 20;  // the spot at (16.5, 12)
    s.Win2D_Handle = qv::guikit::open_child_window("Graphics in 2D", 400, 300);
    s.Win_Surface3D = qv::guikit::open_child_window("3D Surface", 220, 280);
    ASSERT_GT(s.Win_Surface3D, 0);
    qv::guikit::select_window(s.Win_Surface3D);
    ASSERT_TRUE(gl::attach_gl(qv::guikit::Target_Ref::window(s.Win_Surface3D))) << qv::guikit::error_message();
    qv::guikit::set_background_colour(static_cast<int>(Grey));
  }
  // The centre of the pixels that are not the background, and their count.
  long centre(double& cx, double& cy) {
    qv::images::Image im;
    EXPECT_TRUE(qv::guikit::target_picture(qv::guikit::Target_Ref::window(S().Win_Surface3D), im));
    long n = 0;
    cx = cy = 0;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x)
        if (im.pixel(x, y) != Grey) ++n, cx += x, cy += y;
    if (n > 0) cx /= n, cy /= n;
    return n;
  }
};

}  // namespace

TEST_F(Surface_Test, TheSpotsSurfaceIsDrawnAndMovesAsTheViewTurns) {
  ASSERT_TRUE(di::Build_Zone_Surface());
  std::array<double, 16> R = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double d = 0;
  for (float v : S().Frame_Image) d = std::max<double>(d, v);
  d *= 3;
  gl::select_gl(qv::guikit::Target_Ref::window(S().Win_Surface3D));
  di::Redraw_Surface_View(d, R);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const long n0 = centre(x0, y0);
  EXPECT_GT(n0, 500) << "the surface covers part of the window";
  R = di::Rotate_View(R, 2, 30);
  di::Redraw_Surface_View(d, R);
  const long n1 = centre(x1, y1);
  EXPECT_GT(n1, 100);
  EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 3.0) << "from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
}

TEST_F(Surface_Test, TheLoopTurnsByTheDragAndZoomsWithinItsLimits) {
  const int w = S().Win_Surface3D;
  qv::guikit::enable_messages(qv::guikit::Message_Kind::Mouse_Move, true);
  // 180 / 220 degrees a pixel: 110 pixels across is 90 degrees about y.
  script().mouse_down_px(w, 0, 1, 10, 100).mouse_move_px(w, 0, 120, 100).mouse_up_px(w, 0, 1, 120, 100);
  for (int k = 0; k < 300; ++k) script().mouse_down_px(w, 0, 4, 100, 100);
  script().close(w);
  try {
    di::Show_Zone_Surface3D();
  } catch (const qv::guikit_session::test::Script_Aborted& a) {
    ADD_FAILURE() << a.report;
  }
  EXPECT_TRUE(harness->passed()) << harness->report();
  EXPECT_EQ(di::Surface_Last_Distance, 10.0) << harness->report();
  // The eye's direction, the third column of R: turned by -90 degrees about y.
  EXPECT_NEAR(di::Surface_Last_Rotation[8], -1.0, 1e-6);
  EXPECT_NEAR(di::Surface_Last_Rotation[10], 0.0, 1e-6);
  EXPECT_EQ(S().Win_Surface3D, -1);
  EXPECT_FALSE(qv::guikit::window_exists(w));
}

TEST(SurfaceZoom, StepsStopAtTenAndFiveHundred) {
  const struct { double d; int button; double want; } cases[] = {
      {12, 4, 10}, {10, 4, 10}, {-3, 4, 10}, {496, 5, 500}, {700, 5, 500}, {700, 4, 695}, {20, 1, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(di::Zoom_Step(c.d, c.button), c.want) << c.d << " " << c.button;
}
