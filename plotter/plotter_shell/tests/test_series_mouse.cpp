// The mouse on the contour map and in the 3-D views.
#include <cmath>

#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/series_mouse.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"

using namespace shell_test;
namespace pe = qv::plot_engine;

// Plays mouse events on the contour map and the 3-D views of eight profiles, and checks what they
// leave in the shared plot limits, pattern grid and view angles. The map has to be drawn before
// g() is called, since g() turns plot coordinates into window ones by the scale current at that
// moment. Events are queued through s() or drag() and take effect in loop(), so a test reads the
// plot state after it.
class Series_Mouse : public Shell {
 protected:
  // Eight profiles of 201 points over 10..50 on the map of all of them.
  void map() {
    start(8, "");
    sh::Reset_Series_Mouse();
    ps::Plot_Mode = "graph2dcontour";
    ps::Present_XSpace = "2theta";
    bool failed = true;
    std::string message;
    pe::Build_Pattern_Grid(9.9f, 50.1f, 1, 8, failed, message);
    ASSERT_FALSE(failed) << message;
    pe::Plot_Graph2DContour(9.9f, 50.1f, 1, 8);
  }
  struct G {
    double x, y;
  };
  static G g(float x, float y) { return {sh::graphics_x(x), sh::graphics_y(y)}; }
  qv::guikit_session::Script& s() { return h->script(); }
  void drag(G a, G b) {
    s().mouse_down(0, 0, 1, a.x, a.y).mouse_move(0, 0, b.x, b.y).mouse_up(0, 0, 1, b.x, b.y);
  }
};

TEST_F(Series_Mouse, FrameZoomsIntoXAndProfiles) {
  map();
  const auto& L = ps::Plot_Limits;
  s().mouse_move(0, 0, g(30, 2.6f).x, g(30, 2.6f).y).expect_status(4, " Pattern:   3").expect_status(3, " X=      30.0000");
  // The profile ends go to the nearest whole number: 2.4 gives 2 and 5.6 gives 6, and the rebuilt
  // grid holds 6 - 2 + 1 = 5 rows.
  drag(g(10.5f, 2.4f), g(20, 5.6f));
  loop();
  EXPECT_NEAR(L.x_min, 10.5, 1e-3);
  EXPECT_NEAR(L.x_max, 20, 1e-3);
  EXPECT_EQ(L.first_pattern, 2);
  EXPECT_EQ(L.last_pattern, 6);
  EXPECT_EQ(L.contour_first, 2);
  EXPECT_EQ(ps::Pattern_Grid.ny, 5);
}

TEST_F(Series_Mouse, FrameBeyondTheLeftEdgeKeepsTheMapEdge) {
  map();
  const auto& L = ps::Plot_Limits;
  // The press at 60 is a window coordinate left of the map, so x_min stays at the map's 9.9 while
  // the profiles 2 to 7 are still taken.
  drag({60, g(0, 2).y}, g(30, 7));
  loop();
  EXPECT_FLOAT_EQ(L.x_min, 9.9f);
  EXPECT_NEAR(L.x_max, 30, 1e-3);
  EXPECT_EQ(L.first_pattern, 2);
  EXPECT_EQ(L.last_pattern, 7);
}

TEST_F(Series_Mouse, NarrowFrameIsAClick) {
  map();
  const auto& L = ps::Plot_Limits;
  // The frame is 0.015 wide in x; that alone makes it a click, though it spans profiles 2 to 6.
  drag(g(20, 2), g(20.015f, 6));
  loop();
  EXPECT_FLOAT_EQ(L.x_min, 9.9f);
  EXPECT_FLOAT_EQ(L.x_max, 50.1f);
  EXPECT_EQ(L.first_pattern, 1);
  EXPECT_EQ(L.last_pattern, 8);
}

TEST_F(Series_Mouse, RightButtonResetsToEverything) {
  map();
  const auto& L = ps::Plot_Limits;
  drag(g(20, 2), g(30, 6));
  // g() is evaluated before loop() plays the drag, so this point is placed by the full map's
  // scale, not the zoomed one.
  s().mouse_down(0, 0, 3, g(25, 4).x, g(25, 4).y);
  loop();
  EXPECT_FLOAT_EQ(L.x_min, L.x_data_min);
  EXPECT_FLOAT_EQ(L.x_max, L.x_data_max);
  EXPECT_EQ(L.first_pattern, 1);
  EXPECT_EQ(L.last_pattern, 8);
  EXPECT_EQ(ps::Pattern_Grid.ny, 8);
}

TEST_F(Series_Mouse, TurningTheThreeDViews) {
  map();
  ps::Plot_Mode = "graph3d";
  ps::View_Rotation = 0;
  ps::View_Elevation = 22;
  // Straight up: elevation +1, rotation -1 (X not greater).
  s().mouse_down(0, 0, 1, 500, 300).mouse_move(0, 0, 500, 320);
  s().expect_status(3, " Rotation :    -1.00").expect_status(4, " Elevation :    23.00");
  s().mouse_up(0, 0, 1, 500, 320).mouse_move(0, 0, 100, 100);
  loop();
  EXPECT_EQ(ps::View_Elevation, 23.0f);
  EXPECT_EQ(ps::View_Rotation, -1.0f);
}

TEST_F(Series_Mouse, TurningStopsAtTheLimits) {
  map();
  ps::Plot_Mode = "graph3dsurf";
  bool failed = true;
  std::string message;
  pe::Build_Pattern_Grid(9.9f, 50.1f, 1, 8, failed, message);
  ps::View_Rotation = 180;
  ps::View_Elevation = 0;
  // Both moves go right and down, which would turn to 181 and -1; each angle is held at its limit
  // instead.
  s().mouse_down(0, 0, 1, 500, 300).mouse_move(0, 0, 600, 200).mouse_move(0, 0, 700, 100);
  s().expect_status(3, " Rotation :   180.00").expect_status(4, " Elevation :     0.00");
  loop();
  EXPECT_EQ(ps::View_Rotation, 180.0f);
  EXPECT_EQ(ps::View_Elevation, 0.0f);
}

TEST_F(Series_Mouse, TemperatureMapFindsProfilesByBisection) {
  start(8, "");
  sh::Reset_Series_Mouse();
  // The temperatures run from 100 to 170 and have to be set before the grid is built, which is why
  // map() is not used here.
  for (int k = 1; k <= 8; ++k) ps::Profile_Pattern(k).t_sample = 90.0f + 10.0f * static_cast<float>(k);
  ps::Plot_Mode = "graph2dcontour";
  ps::Present_XSpace = "2theta";
  bool failed = true;
  std::string message;
  pe::Build_Pattern_Grid(9.9f, 50.1f, 1, 8, failed, message);
  ASSERT_FALSE(failed) << message;
  ASSERT_EQ(ps::Pattern_Grid.grid_y_legend.trimmed(), "Temperature");
  pe::Plot_Graph2DContour(9.9f, 50.1f, 1, 8);
  // On this axis both ends take the lower profile of the pair around them: 148 gives profile 5
  // (140), although 150 is nearer. That leaves 5 - 2 + 1 = 4 rows.
  drag(g(20, 112), g(30, 148));
  loop();
  const auto& L = ps::Plot_Limits;
  EXPECT_EQ(L.first_pattern, 2);  // 110 < 112 <= 120
  EXPECT_EQ(L.last_pattern, 5);   // 140 < 148 <= 150
  EXPECT_EQ(ps::Pattern_Grid.ny, 4);
}
