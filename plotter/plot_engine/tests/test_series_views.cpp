// The pattern grid of a profile series, the contour map and the 3-D views.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/guikit/presentation_grids.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "platform/guikit/main_window.h"
#include "platform/os/process.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_engine/tests/series_scene.h"

namespace ps = qv::plot_state;
namespace pe = qv::plot_engine;
namespace gk = qv::guikit;
using engine_test::Engine;

namespace {

// Profile k: x = 10 + i (i = 0..n-1), y(i) = f(k, i), sample temperature t.
void profile(int k, int n, float t, const std::function<float(int, int)>& f) {
  // Profiles are numbered from 1. The slot is overwritten with a fresh pattern first, so points
  // pushed by an earlier scene do not stay in front of the new ones.
  auto& p = ps::Profile_Pattern(k);
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = "2theta";
  p.npts = n;
  p.has_x = p.has_y = true;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(10.0f + static_cast<float>(i));
    p.y.push_back(f(k, i));
  }
  p.t_sample = t;
  // The count only grows here, so a caller that wants a shorter list sets nperfiles to 0 first.
  // Rewriting profile 4 of 4 leaves the count at 4.
  ps::nperfiles = std::max(ps::nperfiles, k);
}

// Loads `count` profiles with y = 100 k + i, so a grid value names its source: 305 is point 5 of
// profile 3. Without `temps` the sample temperatures are all 0; otherwise `temps` needs at least
// `count` entries.
void series(int count, int n, std::vector<float> temps = {}) {
  ps::nperfiles = 0;
  for (int k = 1; k <= count; ++k)
    profile(k, n, temps.empty() ? 0.0f : temps[static_cast<std::size_t>(k - 1)],
            [](int kk, int i) { return static_cast<float>(kk * 100 + i); });
  ps::Present_XSpace = "2theta";
}

// Runs the grid builder and folds its two outputs into one string, "built" or the refusal text, so
// a test can compare either outcome with a single EXPECT_EQ.
std::string build(float lo, float hi, int first, int last, bool log = false) {
  bool failed = false;
  // If the builder failed without setting a message, "untouched" would come back and match none of
  // the expected texts.
  std::string message = "untouched";
  if (log)
    pe::Build_Pattern_Grid(lo, hi, first, last, failed, message, "log");
  else
    pe::Build_Pattern_Grid(lo, hi, first, last, failed, message);
  return failed ? message : std::string("built");
}

}  // namespace

// The refusals and builds of the grid, in the order of its checks.
TEST_F(Engine, PatternGridChecks) {
  // `setup` prepares the profile list and x-space, the four numbers are the X window and the
  // profile range, and `expect` is what build() returns.
  struct Case {
    const char* name;
    std::function<void()> setup;
    float lo, hi;
    int first, last;
    const char* expect;
  };
  // With x = 10, 11, ... the window 9.5..19.5 holds 10..19, ten points, and 9.5..18.5 holds nine.
  // The limits themselves do not count: 10..20 keeps 11..19, nine points, while 10..21 keeps ten.
  // Abscissae are compared exactly, so one step of nextafter is enough to refuse, and two NaNs at
  // the same place also differ because NaN equals nothing. The d-space case has too few profiles
  // and points as well, which shows that the x-space is checked first.
  const Case cases[] = {
      {"three profiles", [] { series(3, 30); }, 0, 100, 1, 3, "Data points along Y < 4"},
      {"range of three", [] { series(6, 30); }, 0, 100, 2, 4, "Data points along Y < 4"},
      {"ten abscissae", [] { series(4, 30); }, 9.5f, 19.5f, 1, 4, "built"},
      {"nine abscissae", [] { series(4, 30); }, 9.5f, 18.5f, 1, 4, "Data points along X < 10"},
      {"limits on abscissae", [] { series(4, 30); }, 10.0f, 20.0f, 1, 4, "Data points along X < 10"},
      {"limits on abscissae, wider", [] { series(4, 30); }, 10.0f, 21.0f, 1, 4, "built"},
      {"last digit", [] { series(4, 30); ps::Profile_Pattern(3).x[7] = std::nextafter(17.0f, 18.0f); }, 0, 100, 1, 4,
       "X-values of different patterns are not equal "},
      {"NaN abscissa", [] { series(4, 30); ps::Profile_Pattern(2).x[0] = NAN; ps::Profile_Pattern(1).x[0] = NAN; }, 0,
       100, 1, 4, "X-values of different patterns are not equal "},
      {"sizes", [] { series(4, 30); profile(4, 29, 0, [](int, int) { return 1.0f; }); }, 0, 100, 1, 4,
       "X Size mismatch data"},
      {"d-space first", [] { series(3, 5); ps::Present_XSpace = "d-space"; }, 0, 100, 1, 3,
       "Graphic type not permitted in present xspace"},
      {"nothing loaded", [] { ps::nperfiles = 0; ps::Present_XSpace = "----"; }, 0, 100, 1, 4,
       "Graphic type not permitted in present xspace"},
      {"range beyond the list", [] { series(4, 30); }, 0, 100, 2, 5, "Profile range outside the loaded profiles"},
  };
  for (const Case& c : cases) {
    // Each setup starts again from series() or resets the count and x-space itself, so the changes
    // of one case do not leak into the next.
    c.setup();
    EXPECT_EQ(build(c.lo, c.hi, c.first, c.last), c.expect) << c.name;
  }
  // Permitted x-spaces, exactly.
  for (const char* xs : {"TOF", "mono", "Distance", "Lambda", "2theta"}) {
    series(4, 30);
    ps::Present_XSpace = xs;
    EXPECT_EQ(build(0, 100, 1, 4), "built") << xs;
  }
  // The comparison is case-sensitive: "tof" and "2Theta" are refused although "TOF" and "2theta"
  // pass.
  for (const char* xs : {"tof", "q-space", "s-space", "2Theta"}) {
    series(4, 30);
    ps::Present_XSpace = xs;
    EXPECT_EQ(build(0, 100, 1, 4), "Graphic type not permitted in present xspace") << xs;
  }
}

TEST_F(Engine, PatternGridRefusalKeepsOldGrid) {
  series(5, 30);
  ASSERT_EQ(build(0, 100, 1, 5), "built");
  // A copy, not a reference, since the comparison below must hold the values from before the
  // refused build.
  const auto before = ps::Pattern_Grid.grid_z;
  // Shifting one abscissa of profile 2 makes the next build fail its equality check. The old
  // values and the old nx of 30 must survive, so a refusal may not leave a half-written grid
  // behind.
  ps::Profile_Pattern(2).x[3] += 0.5f;
  EXPECT_EQ(build(0, 100, 1, 5), "X-values of different patterns are not equal ");
  EXPECT_EQ(ps::Pattern_Grid.grid_z, before);
  EXPECT_EQ(ps::Pattern_Grid.nx, 30);
}

TEST_F(Engine, PatternGridTemperaturesAndValues) {
  // Temperatures serve as the Y axis when they run in one direction, otherwise the profile numbers
  // do. A turn back (30 then 25) gives "Pattern". Equal values at the start (300, 300, 250, 200)
  // still give "Temperature", but equal values in the middle of a falling run (40, 30, 30, 20)
  // give "Pattern".
  struct Case {
    std::vector<float> t;
    const char* legend;
  };
  const Case cases[] = {{{10, 20, 30, 25}, "Pattern"},
                        {{300, 300, 250, 200}, "Temperature"},
                        {{10, 20, 30, 40}, "Temperature"},
                        {{40, 30, 30, 20}, "Pattern"}};
  for (const Case& c : cases) {
    series(4, 12, c.t);
    ASSERT_EQ(build(0, 100, 1, 4), "built");
    EXPECT_EQ(ps::Pattern_Grid.grid_y_legend.trimmed(), c.legend);
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(ps::Pattern_Grid.grid_y[static_cast<std::size_t>(j)],
                std::string(c.legend) == "Pattern" ? j + 1.0f : c.t[static_cast<std::size_t>(j)]);
  }
  // The values, X index first, inside the window 11.5..25.5 (i = 2..15).
  series(6, 30);
  // Profiles 2..5 and x = 12..25 remain, 4 rows of 14 points. The first node is therefore 2 * 100
  // + 2 = 202, which the shifts by 2 in the check below express.
  ASSERT_EQ(build(11.5f, 25.5f, 2, 5), "built");
  // A reference to the shared grid, so after the logarithmic build further down G shows the new
  // values without being taken again.
  const auto& G = ps::Pattern_Grid;
  ASSERT_EQ(G.nx, 14);
  ASSERT_EQ(G.ny, 4);
  EXPECT_EQ(G.grid_x.front(), 12.0f);
  EXPECT_EQ(G.grid_x.back(), 25.0f);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 14; ++i)
      EXPECT_EQ(G.grid_z[static_cast<std::size_t>(i + 14 * j)], static_cast<float>((j + 2) * 100 + i + 2));
  // The logarithms of values floored at 1.
  ps::nperfiles = 0;
  // One constant value per profile: 0, 0.5 and 1 all end at log(1) = 0 because of the floor, and
  // 100 gives about 4.605. With 10 points a row, node 10 * j is the first point of row j, and node
  // 30 belongs to profile 4.
  const float v[4] = {0.0f, 0.5f, 1.0f, 100.0f};
  for (int k = 1; k <= 4; ++k) profile(k, 10, 0, [&](int kk, int) { return v[kk - 1]; });
  ASSERT_EQ(build(0, 100, 1, 4, true), "built");
  for (int j = 0; j < 3; ++j) EXPECT_EQ(G.grid_z[static_cast<std::size_t>(10 * j)], 0.0f);
  EXPECT_FLOAT_EQ(G.grid_z[30], std::log(100.0f));
}

// The granularity cases agree with rounding down to a multiple of 4 inside 4..20: 19 gives 16, 3
// gives 4, 25 gives 20. The level count is held in 3..50.
TEST(SeriesViews, CustomLevelsAndClamps) {
  const struct {
    int in, out;
  } gran[] = {{8, 8}, {10, 8}, {3, 4}, {25, 20}, {4, 4}, {5, 4}, {19, 16}, {-100, 4}};
  for (const auto& c : gran) EXPECT_EQ(pe::Clamp_Granularity(c.in), c.out) << c.in;
  const struct {
    int in, out;
  } lev[] = {{1, 3}, {60, 50}, {3, 3}, {4, 4}, {50, 50}};
  for (const auto& c : lev) EXPECT_EQ(pe::Clamp_Levels(c.in), c.out) << c.in;
  // The step is (10 - 2) / 8 = 1, so the thresholds are 3, 4, ..., 10: the minimum itself is not
  // among them and the last one is the maximum.
  const auto t = pe::Custom_Thresholds(2.0, 10.0, 8);
  ASSERT_EQ(t.size(), 8u);
  for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(t[static_cast<std::size_t>(k - 1)], 2.0 + k * 1.0);
  const std::vector<std::string> labels = {"1 Min", "2", "3", "4", "5", "6", "7", "8 Max"};
  EXPECT_EQ(pe::Custom_Key_Labels(8), labels);
  // Channels are rounded to nearest rather than cut: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(pe::Ramp_Colour(ps::Rgb(0, 0, 0), ps::Rgb(255, 100, 10), 0.5), ps::Rgb(128, 50, 5));
}

// Angles near the circle wrap, as -90 to 270 and 360 to 0, but a far-off one is not reduced: 1e9
// modulo 360 would be 280, and 0 is expected. NaN becomes 0 too. Elevation is clamped to 0..45.
TEST(SeriesViews, AngleRules) {
  const struct {
    double in, out;
  } rot[] = {{0, 0}, {45, 45}, {-90, 270}, {360, 0}, {-360, 0}, {1e9, 0}, {359, 359}, {NAN, 0}};
  for (const auto& c : rot) EXPECT_EQ(pe::View_Rotation_Drawn(c.in), c.out) << c.in;
  const struct {
    double in, out;
  } el[] = {{22, 22}, {60, 45}, {-5, 0}, {1e9, 45}};
  for (const auto& c : el) EXPECT_EQ(pe::View_Elevation_Drawn(c.in), c.out) << c.in;
}

namespace {

// A grid of 4 profiles of 40 points: a Gaussian ridge across X.
void ridge(int count = 6) {
  ps::nperfiles = 0;
  for (int k = 1; k <= count; ++k)
    profile(k, 40, 0, [](int kk, int i) { return 100.0f * std::exp(-0.02f * (i - 20) * (i - 20)) * kk; });
  ps::Present_XSpace = "2theta";
}

}  // namespace

TEST_F(Engine, ContourMapTypes) {
  // The ridge peaks at i = 20, x = 30, with height 100 k, so the grid has 40 x 6 nodes with its
  // maximum of 600 on the last profile.
  ridge();
  ASSERT_EQ(build(0, 100, 1, 6), "built");
  // A reference into the shared preferences: what is set through `c` is what the next plot call
  // reads, and what that call writes back can be read here.
  auto& c = ps::Plot_Preferences.contour2d;
  c.min_z_colour = ps::Rgb(0, 0, 255);
  c.max_z_colour = ps::Rgb(255, 0, 0);
  c.title = "Series";
  ps::Plot_Mode = "graph2dcontour";
  for (int type : {1, 2}) {
    c.graph_type = type;
    pe::Plot_Graph2DContour(10, 49, 1, 6);
    EXPECT_EQ(ps::Plot_Limits.graph_x_min, 10.0f);
    EXPECT_EQ(ps::Plot_Limits.contour_last, 6);
    // The lowest level is drawn in exactly the minimum colour and the highest in the maximum
    // colour, so the lines can be found by colour. Types 1 and 2 differ here in line width, 1
    // against 2.
    const auto lo = engine_test::items(gk::Item_Kind::Polyline, c.min_z_colour);
    ASSERT_FALSE(lo.empty());
    for (const auto* it : lo) EXPECT_EQ(it->line_width, type == 1 ? 1.0 : 2.0);
    EXPECT_FALSE(engine_test::items(gk::Item_Kind::Polyline, c.max_z_colour).empty());
  }
  // One title after two plots shows that a new plot replaces the display list instead of adding to
  // it.
  EXPECT_EQ(engine_test::texts("Series").size(), 1u);
  EXPECT_TRUE(engine_test::texts("(Log-Scale)").empty());
  ps::Plot_Mode = "graph2dcontour_log";
  // The trailing blanks must be dropped before the suffix is joined, otherwise the text would read
  // "Series    (Log-Scale)" and the exact search below would miss it.
  c.title = "Series   ";
  pe::Plot_Graph2DContour(10, 49, 1, 6);
  EXPECT_EQ(engine_test::texts("Series (Log-Scale)").size(), 1u);
  // Type 3: filled polygons in ramp colours; type 5: the custom colours, the
  // key labels and the clamps written back.
  c.graph_type = 3;
  pe::Plot_Graph2DContour(10, 49, 1, 6);
  // The ramp at 0.5 is the colour of the middle one of the 11 bands, number 5 of 0..10.
  EXPECT_FALSE(engine_test::items(gk::Item_Kind::Polygon, pe::Ramp_Colour(c.min_z_colour, c.max_z_colour, 0.5)).empty());
  c.graph_type = 5;
  // Both values lie outside the rules on purpose: 10 is drawn as 8 and 60 as 50, and the
  // preferences must hold the corrected numbers afterwards.
  c.granularity = 10;
  c.n_levels = 60;
  // The red channel carries the slot number. With 8 classes, slots 0..7 are used, so red 70 must
  // appear and red 80, the first slot past the end, must not.
  for (int i = 0; i < 20; ++i) c.custom_colours[static_cast<std::size_t>(i)] = ps::Rgb(10 * i, 200, 7);
  pe::Plot_Graph2DContour(10, 49, 1, 6);
  EXPECT_EQ(c.granularity, 8);
  EXPECT_EQ(c.n_levels, 50);
  EXPECT_EQ(engine_test::texts("1 Min").size(), 1u);
  EXPECT_EQ(engine_test::texts("8 Max").size(), 1u);
  EXPECT_FALSE(engine_test::items(gk::Item_Kind::Polygon, ps::Rgb(70, 200, 7)).empty());
  EXPECT_TRUE(engine_test::items(gk::Item_Kind::Polygon, ps::Rgb(80, 200, 7)).empty());
  // The Y label follows the legend of the grid.
  EXPECT_EQ(engine_test::texts("Pattern").size(), 1u);
}

TEST_F(Engine, ContourMapNonFiniteCellsStayEmpty) {
  ridge();
  ASSERT_EQ(build(0, 100, 1, 6), "built");
  // The grid is altered after the build, at X index 20 of row 2, an inner node with four cells
  // round it, and at X index 5 of row 0, an edge node with two.
  ps::Pattern_Grid.grid_z[20 + 40 * 2] = NAN;
  ps::Pattern_Grid.grid_z[5] = INFINITY;
  auto& c = ps::Plot_Preferences.contour2d;
  for (int type = 1; type <= 5; ++type) {
    c.graph_type = type;
    pe::Plot_Graph2DContour(10, 49, 1, 6);
    // A bad value must not reach the screen coordinates of any item, whether lines, polygons or
    // labels. The assertion prints the map type that failed.
    for (const auto& it : engine_test::window_list())
      for (const auto& p : it.points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << type;
  }
  // The surface leaves out the cells around them.
  ps::Plot_Preferences.surface3d.graph_type = 1;
  pe::Plot_Graph3DSurf(30, 22);
  // 40 x 6 nodes make 39 * 5 = 195 cells, of which 195 - 6 = 189 must remain. Solid fill tells the
  // cells from polygons drawn in another fill mode.
  std::size_t quads = 0;
  for (const auto& it : engine_test::window_list()) {
    quads += it.kind == gk::Item_Kind::Polygon && it.fill == gk::Fill_Mode::Solid;
    for (const auto& p : it.points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_EQ(quads, 39u * 5u - 4u - 2u);  // four cells round the NaN, two beside the edge node
}

TEST_F(Engine, Graph3DStackCurves) {
  ps::nperfiles = 0;
  // Three unequal lengths: each curve must come out with 800 points, the size of the shortest
  // profile, although the other two have more.
  const int sizes[3] = {1000, 800, 1200};
  for (int k = 1; k <= 3; ++k) profile(k, sizes[k - 1], 0, [](int, int i) { return static_cast<float>(i % 50); });
  auto& styles = ps::Plot_Preferences.profile_styles;
  styles[0].line_colour = ps::Rgb(1, 2, 3);
  styles[1].line_colour = ps::Rgb(4, 5, 6);
  styles[2].line_colour = ps::Rgb(7, 8, 9);
  // The arguments are the number of profiles, the X window, the Y window, the rotation and the
  // elevation.
  pe::Plot_Graph3D(3, 10, 1200, 0, 50, 30, 22);
  for (int s = 0; s < 3; ++s) {
    const auto lines = engine_test::items(gk::Item_Kind::Polyline, styles[static_cast<std::size_t>(s)].line_colour);
    ASSERT_EQ(lines.size(), 1u) << s;
    EXPECT_EQ(lines[0]->points.size(), 800u);
  }
  // Profile 13 takes slot 1's colour.
  ps::nperfiles = 0;
  for (int k = 1; k <= 13; ++k) profile(k, 20, 0, [](int, int i) { return static_cast<float>(i); });
  // Red 20 + s marks slot s. There are 12 slots and profile 13 wraps round to the first, so red 20
  // is found on two curves and red 21 on one.
  for (int s = 0; s < 12; ++s) styles[static_cast<std::size_t>(s)].line_colour = ps::Rgb(20 + s, 0, 0);
  pe::Plot_Graph3D(13, 10, 29, 0, 20, -90, 60);
  EXPECT_EQ(engine_test::items(gk::Item_Kind::Polyline, ps::Rgb(20, 0, 0)).size(), 2u);
  EXPECT_EQ(engine_test::items(gk::Item_Kind::Polyline, ps::Rgb(21, 0, 0)).size(), 1u);
}

// Number of solid polygons in the current window list, which on a surface plot is the number of
// grid cells drawn.
std::size_t solid_quads() {
  std::size_t n = 0;
  for (const auto* it : engine_test::items(gk::Item_Kind::Polygon)) n += it->fill == gk::Fill_Mode::Solid;
  return n;
}

TEST_F(Engine, Graph3DSurfaceBackToFront) {
  ridge();
  ASSERT_EQ(build(0, 100, 1, 6), "built");
  auto& s = ps::Plot_Preferences.surface3d;
  s.title = "Surface";
  for (int style = 1; style <= 5; ++style) {
    s.graph_type = style;
    pe::Plot_Graph3DSurf(45, 22);
    // No cell is missing in any of the five styles: all 39 * 5 = 195 appear, also where the ridge
    // hides some of them.
    EXPECT_EQ(solid_quads(), 39u * 5u) << style;
    const auto title = engine_test::texts("Surface");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->colour, static_cast<std::uint32_t>(ps::Rgb(0, 0, 255)));
    EXPECT_EQ(title[0]->font, 103);
  }
  // Extreme angles are taken by the rules, never looped over.
  pe::Plot_Graph3DSurf(1e9f, -1e9f);
  EXPECT_EQ(solid_quads(), 39u * 5u);
}

// The box corners on screen against the numpy projection of
// make_projection_reference.py, within half a pixel.
TEST_F(Engine, SurfaceBoxCornersAgainstNumpy) {
  ridge();
  ASSERT_EQ(build(0, 100, 1, 6), "built");
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/projection_reference.txt");
  ASSERT_TRUE(f.good());
  float rot = 0, el = 0;
  int cases = 0;
  // A record is the rotation, the elevation and eight x, y pairs. The loop ends when the next pair
  // of angles cannot be read.
  while (f >> rot >> el) {
    double want[16];
    for (double& v : want) f >> v;
    pe::Plot_Graph3DSurf(rot, el);
    for (int k = 0; k < 8; ++k) {
      // The plot call stores the projected corners in Last_Surface_Corners, so they must be read
      // before the next case is drawn. The corner order has to be the one of the reference file.
      EXPECT_NEAR(pe::Last_Surface_Corners[static_cast<std::size_t>(k)][0], want[2 * k], 0.5) << rot << " " << el << " " << k;
      EXPECT_NEAR(pe::Last_Surface_Corners[static_cast<std::size_t>(k)][1], want[2 * k + 1], 0.5) << rot << " " << el << " " << k;
    }
    ++cases;
  }
  // Without this count an empty or shortened reference file would let the loop end early and the
  // test pass with little or nothing compared.
  EXPECT_EQ(cases, 8);
}

namespace {

struct Segment {
  double x0, y0, x1, y1;
};
// Projects the point on the segment's line and clamps the parameter to the ends. For (13, 4) and
// the segment (0, 0)-(10, 0), t = 1.3 becomes 1 and the distance to (10, 0) is 5. A segment of
// zero length takes t = 0, which avoids dividing by zero and measures to the point itself.
double segment_distance(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

}  // namespace

// The contour lines of types 1 and 2, read back from the display list into
// the map's units, against matplotlib's contour of the same grid and
// levels (make_contour_reference.py): the total length of each level within
// 0.5 %, every point within half a grid step of matplotlib's lines.
TEST_F(Engine, ContourLinesAgainstMatplotlib) {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/contour_reference.txt");
  std::string word;
  int nx = 0, ny = 0;
  f >> word >> nx >> ny;
  ASSERT_EQ(word, "grid");
  // The grid is filled directly from the file, without profiles or the builder, so the plot is
  // compared on the very values the reference was made from.
  auto& G = ps::Pattern_Grid;
  G.nx = nx;
  G.ny = ny;
  G.grid_z.resize(static_cast<std::size_t>(nx * ny));
  for (float& v : G.grid_z) f >> v;
  G.grid_x.clear();
  G.grid_y.clear();
  for (int i = 0; i < nx; ++i) G.grid_x.push_back(10.0f + static_cast<float>(i));
  for (int j = 0; j < ny; ++j) G.grid_y.push_back(1.0f + static_cast<float>(j));
  G.grid_y_legend = "Pattern";
  std::vector<double> levels, lengths;
  std::vector<std::vector<Segment>> ref;
  int k, n;
  double value, length;
  // A "level" line holds its number, value, total length and segment count n, followed by n
  // segment lines of one word and four coordinates.
  while (f >> word >> k >> value >> length >> n) {
    ASSERT_EQ(word, "level");
    levels.push_back(value);
    lengths.push_back(length);
    ref.emplace_back();
    for (int s = 0; s < n; ++s) {
      Segment g;
      f >> word >> g.x0 >> g.y0 >> g.x1 >> g.y1;
      ref.back().push_back(g);
    }
  }
  ASSERT_EQ(levels.size(), 10u);
  // Bilinear value of the grid at a point in map units, X index running fastest. The position is
  // clamped to the grid, so a point read back slightly outside is still valid, and the cell index
  // stops at nx - 2 so that i + 1 exists: x = 49 gives i = 38, u = 1.
  auto z_at = [&](double x, double y) {
    const double fx = std::clamp(x - 10.0, 0.0, nx - 1.0), fy = std::clamp(y - 1.0, 0.0, ny - 1.0);
    const int i = std::min(static_cast<int>(fx), nx - 2), j = std::min(static_cast<int>(fy), ny - 2);
    const double u = fx - i, v = fy - j;
    auto z = [&](int a, int b) { return static_cast<double>(G.grid_z[static_cast<std::size_t>(a + nx * b)]); };
    return (1 - u) * (1 - v) * z(i, j) + u * (1 - v) * z(i + 1, j) + (1 - u) * v * z(i, j + 1) + u * v * z(i + 1, j + 1);
  };
  for (int type : {1, 2}) {
    ps::Plot_Preferences.contour2d.graph_type = type;
    pe::Plot_Graph2DContour(10.0f, 49.0f, 1, 12);
    std::vector<double> ours(10, 0.0);
    double worst = 0;
    for (const auto& it : engine_test::window_list()) {
      // Contour lines are recognised as clipped polylines of at least two points; other items of
      // the list, such as unclipped lines, would spoil the lengths.
      if (it.kind != gk::Item_Kind::Polyline || !it.clipped || it.points.size() < 2) continue;
      std::vector<engine_test::Plot_Point> p;
      for (const auto& q : it.points) p.push_back(engine_test::to_plot(q));
      // The display list does not say which level a line belongs to. The grid value at its first
      // point lies close to that level, so the nearest level is taken.
      const double z0 = z_at(p[0].x, p[0].y);
      int level = 0;
      for (int l = 1; l < 10; ++l)
        if (std::abs(levels[static_cast<std::size_t>(l)] - z0) < std::abs(levels[static_cast<std::size_t>(level)] - z0)) level = l;
      // Lengths are summed over all lines of a level, because one level may be drawn in several
      // pieces and cut differently from the reference.
      for (std::size_t s = 1; s < p.size(); ++s) ours[static_cast<std::size_t>(level)] += std::hypot(p[s].x - p[s - 1].x, p[s].y - p[s - 1].y);
      for (const auto& q : p) {
        double best = 1e9;
        // Distances are measured against segments of the same level only, so a line in the wrong
        // place is not excused by a neighbouring level that happens to run there.
        for (const Segment& g : ref[static_cast<std::size_t>(level)]) best = std::min(best, segment_distance(q.x, q.y, g));
        worst = std::max(worst, best);
      }
    }
    for (int l = 0; l < 10; ++l)
      EXPECT_NEAR(ours[static_cast<std::size_t>(l)], lengths[static_cast<std::size_t>(l)], 0.005 * lengths[static_cast<std::size_t>(l)])
          << "type " << type << " level " << l + 1;
    EXPECT_LE(worst, 0.5) << "type " << type;
  }
}

// The filled types at 50 sampled pixels of the frame: type 3 in the ramp
// colour of the band of the value there (points near a band's edge left
// out), type 4 in the ramp colour of the bilinear value, within 1 a channel.
TEST_F(Engine, FilledMapsAtSampledPixels) {
  // The grid of the contour reference, made here the same way.
  auto& G = ps::Pattern_Grid;
  // Two ridges: one slants from x = 30 at y = 1 to x = 46.5 at y = 12, the other stands at x = 45
  // and grows with y from 40 to 172. Values are pushed with X running fastest, as the index p + 40
  // * q below expects.
  G.nx = 40;
  G.ny = 12;
  G.grid_x.clear();
  G.grid_y.clear();
  G.grid_z.clear();
  for (int i = 0; i < 40; ++i) G.grid_x.push_back(10.0f + static_cast<float>(i));
  for (int j = 0; j < 12; ++j) G.grid_y.push_back(1.0f + static_cast<float>(j));
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 40; ++i) {
      const double x = 10.0 + i, y = 1.0 + j;
      const double a = (x - 30 - 1.5 * (y - 1)) / 3, b = (x - 45) / 4;
      G.grid_z.push_back(static_cast<float>(100 * std::exp(-a * a) + 40 * (1 + 0.3 * (y - 1)) * std::exp(-b * b)));
    }
  G.grid_y_legend = "Pattern";
  const auto zr = std::minmax_element(G.grid_z.begin(), G.grid_z.end());
  const double zmin = *zr.first, zmax = *zr.second;
  auto bilinear = [&](double x, double y) {
    const double fx = x - 10.0, fy = y - 1.0;
    // Cell indices stop at 38 and 10, one short of the last node, so the neighbours p + 1 and q +
    // 1 stay inside the 40 x 12 grid.
    const int i = std::clamp(static_cast<int>(fx), 0, 38), j = std::clamp(static_cast<int>(fy), 0, 10);
    const double u = fx - i, v = fy - j;
    auto z = [&](int p, int q) { return static_cast<double>(G.grid_z[static_cast<std::size_t>(p + 40 * q)]); };
    return (1 - u) * (1 - v) * z(i, j) + u * (1 - v) * z(i + 1, j) + (1 - u) * v * z(i, j + 1) + u * v * z(i + 1, j + 1);
  };
  auto& c = ps::Plot_Preferences.contour2d;
  c.min_z_colour = ps::Rgb(20, 40, 250);
  c.max_z_colour = ps::Rgb(250, 200, 10);
  // Largest difference over the three low bytes of two colours; the top byte is ignored.
  auto channel_gap = [](std::uint32_t a, int b) {
    int worst = 0;
    for (int s = 0; s < 3; ++s) worst = std::max(worst, std::abs(static_cast<int>((a >> (8 * s)) & 255) - ((b >> (8 * s)) & 255)));
    return worst;
  };
  for (int type : {3, 4}) {
    c.graph_type = type;
    pe::Plot_Graph2DContour(10.0f, 49.0f, 1, 12);
    int sampled = 0;
    // Counts tries as well as samples: pixels skipped near a band's edge are replaced by later
    // ones, and the limit of 2000 keeps the loop finite.
    for (int s = 0; sampled < 50 && s < 2000; ++s) {
      // Pixel centres spread over the frame (180..1020 by 120..680).
      const int px = 181 + (s * 37) % 838, py = 121 + (s * 53) % 558;
      const auto p = engine_test::to_plot({px + 0.5, py + 0.5});
      const double z = bilinear(p.x, p.y);
      int want = 0;
      if (type == 3) {
        // Eleven equal bands span the range of the grid. A value at t = 4.6 lies in band 4 and
        // takes the ramp colour at 0.4. At t = 4.9 the pixel is left out, since a small shift
        // there would change the whole colour.
        const double t = (z - zmin) / (zmax - zmin) * 11.0;
        if (std::abs(t - std::round(t)) < 0.15) continue;  // near a band's edge
        const int band = std::clamp(static_cast<int>(t), 0, 10);
        want = pe::Ramp_Colour(c.min_z_colour, c.max_z_colour, band / 10.0);
      } else {
        want = pe::Ramp_Colour(c.min_z_colour, c.max_z_colour, (z - zmin) / (zmax - zmin));
      }
      std::uint32_t got = 0;
      ASSERT_TRUE(gk::target_pixel(gk::Target_Ref::window(gk::Main_Window), px, py, got));
      EXPECT_LE(channel_gap(got, want), 1) << "type " << type << " at " << p.x << ", " << p.y;
      ++sampled;
    }
    // Makes sure that the loop ended by reaching 50 compared pixels and not by running out of
    // tries.
    EXPECT_EQ(sampled, 50);
  }
}

namespace {

// Runs a command through the Python helper, waits for its end and returns the text of the output
// file. `status` is the exit status, or -1 when the process did not exit normally, a value the
// caller's check for 0 or 1 rejects.
std::string run_capture(const std::vector<std::string>& argv, int& status) {
  const std::string out = std::string(QV_TEST_OUTPUT_DIR) + "/series_reader_output.txt";
  std::vector<std::string> cmd{QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/run_capture.py", out};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  const auto r = qv::os::run(cmd, qv::os::Run_Wait);
  status = r.outcome == qv::os::Run_Outcome::Exited ? r.exit_status : -1;
  std::ifstream f(out);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// One snapshot per contour type, surface style and the stack against its
// golden (make_series_goldens.cpp) under ImageMagick's compare -fuzz 2 %:
// at most 0.5 % of the pixels differ.
TEST(SeriesSnapshots, EveryTypeAndStyleAgainstItsGolden) {
  if (std::string(QV_COMPARE).empty()) GTEST_SKIP() << "ImageMagick's compare is not installed";
  for (const char* scene : engine_test::Series_Scenes) {
    // Each scene gets its own harness and a main window of fixed size, since the pixel comparison
    // needs an image of the same dimensions as the golden.
    qv::guikit_session::test::Harness h(plot_engine_resources());
    gk::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 1200;
    o.height = 800;
    ASSERT_TRUE(gk::open_main_window(o));
    ASSERT_TRUE(engine_test::draw_series_scene(scene)) << scene;
    const std::string got = std::string(QV_TEST_OUTPUT_DIR) + "/series_" + scene + ".png";
    ASSERT_TRUE(gk::write_png(gk::Target_Ref::window(gk::Main_Window), got));
    int status = 0;
    const std::string golden = std::string(QV_TEST_DATA_DIR) + "/series_" + scene + ".png";
    const std::string text = run_capture({QV_COMPARE, "-metric", "AE", "-fuzz", "2%", got, golden, "null:"}, status);
    // ImageMagick's compare exits with 0 for similar images, 1 for different ones and 2 on error.
    // Status 1 is therefore still a result to be judged by the count, while anything else stops
    // the test.
    ASSERT_TRUE(status == 0 || status == 1) << scene << ": " << text;
    // The AE metric prints the number of differing pixels, which atol reads from the start of the
    // text. The limit is 0.005 * 960000 = 4800 pixels.
    EXPECT_LE(std::atol(text.c_str()), static_cast<long>(0.005 * 1200 * 800)) << scene;
  }
  // This test does not use the Engine fixture, so it puts the shared state back itself after the
  // scenes have changed it.
  ps::Reset_Plot_State();
}

// The grid of 20 profiles equals numpy's array of the same profiles
// (make_grid_reference.py), linear and logarithmic, value for value.
TEST_F(Engine, PatternGridOfTwentyAgainstNumpy) {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/grid_reference.txt");
  ASSERT_TRUE(f.good());
  std::string word;
  ps::nperfiles = 0;
  for (int k = 1; k <= 20; ++k) {
    int kk;
    float t;
    f >> word >> kk >> t;
    ASSERT_EQ(word, "profile");
    std::vector<float> y(50);
    for (float& v : y) f >> v;
    profile(kk, 50, t, [&](int, int i) { return y[static_cast<std::size_t>(i)]; });
    // Replaces the abscissae of profile() by 5, 5.25, ..., 17.25. Steps of a quarter are exact in
    // binary, so the profiles pass the exact comparison of X values.
    for (int i = 0; i < 50; ++i) ps::Profile_Pattern(kk).x[static_cast<std::size_t>(i)] = 5.0f + 0.25f * static_cast<float>(i);
  }
  ps::Present_XSpace = "2theta";
  int nx = 0, ny = 0;
  f >> word >> nx >> ny;
  // The rest of the file follows in this order: the X axis, the Y axis, the linear values, then
  // the logarithms, with X running fastest in both blocks.
  std::vector<float> gx(static_cast<std::size_t>(nx)), gy(static_cast<std::size_t>(ny)),
      z(static_cast<std::size_t>(nx * ny)), zl(z.size());
  for (float& v : gx) f >> v;
  for (float& v : gy) f >> v;
  for (float& v : z) f >> v;
  for (float& v : zl) f >> v;
  // Profiles 3..18 give 16 rows, and the window keeps x = 7.25..16.25, i = 9..45, which is 37
  // points a row.
  ASSERT_EQ(build(7.1f, 16.3f, 3, 18), "built");
  const auto& G = ps::Pattern_Grid;
  ASSERT_EQ(G.nx, nx);
  ASSERT_EQ(G.ny, ny);
  EXPECT_EQ(G.grid_x, gx);
  EXPECT_EQ(G.grid_y, gy);
  EXPECT_EQ(G.grid_y_legend.trimmed(), "Temperature");
  EXPECT_EQ(G.grid_z, z);
  ASSERT_EQ(build(7.1f, 16.3f, 3, 18, true), "built");
  // The linear values are copies and must be equal bit for bit; logarithms may differ in the last
  // digits between two libraries, so they are compared within a few units in the last place.
  for (std::size_t i = 0; i < zl.size(); ++i) EXPECT_FLOAT_EQ(G.grid_z[i], zl[i]) << i;
}

// Painter's order: on a flat grid the cells are drawn from the back of the
// picture (its top) to the front, whatever the rotation.
TEST_F(Engine, SurfaceCellsFromBackToFront) {
  ps::nperfiles = 0;
  // A constant height makes the screen position of a cell depend on its place in the grid alone,
  // so the mean y tells near from far. It also tries the surface with a Z range of zero.
  for (int k = 1; k <= 5; ++k) profile(k, 12, 0, [](int, int) { return 7.0f; });
  ps::Present_XSpace = "2theta";
  ASSERT_EQ(build(0, 100, 1, 5), "built");
  for (float rotation : {0.0f, 30.0f, 120.0f, 200.0f, -45.0f}) {
    pe::Plot_Graph3DSurf(rotation, 30.0f);
    double previous = -1e9;
    int quads = 0;
    for (const auto* it : engine_test::items(gk::Item_Kind::Polygon)) {
      if (it->fill != gk::Fill_Mode::Solid) continue;
      double y = 0;
      for (const auto& p : it->points) y += p.y;
      y /= static_cast<double>(it->points.size());
      // Screen y grows downwards, so the mean y of the corners may not fall from one cell to the
      // next. Cells of one row can tie, and the slack of 1e-6 absorbs rounding there.
      EXPECT_GE(y, previous - 1e-6) << "rotation " << rotation << ", cell " << quads;
      previous = y;
      ++quads;
    }
    EXPECT_EQ(quads, 11 * 4);
  }
}

// The stack from the back: the farther profiles first, each over its area
// filled in the background colour.
TEST_F(Engine, StackDrawnFromTheBack) {
  ps::nperfiles = 0;
  for (int k = 1; k <= 3; ++k) profile(k, 30, 0, [](int, int i) { return static_cast<float>(i % 7); });
  auto& styles = ps::Plot_Preferences.profile_styles;
  for (int s = 0; s < 3; ++s) styles[static_cast<std::size_t>(s)].line_colour = ps::Rgb(100 + s, 0, 0);
  ps::Plot_Preferences.graph3d.background = ps::Rgb(250, 250, 240);
  // Between the rotations 30 and 300 the far side changes from the last profile to the first, and
  // the drawing order must turn round with it.
  const struct {
    float rotation;
    std::vector<int> order;  // style slots in drawing order
  } cases[] = {{30, {3, 2, 1}}, {300, {1, 2, 3}}};
  for (const auto& c : cases) {
    pe::Plot_Graph3D(3, 10, 39, 0, 7, c.rotation, 22);
    std::vector<int> order;
    for (const auto* it : engine_test::items(gk::Item_Kind::Polyline))
      if (it->colour >= 100 && it->colour <= 102) order.push_back(static_cast<int>(it->colour) - 99);
    EXPECT_EQ(order, c.order) << c.rotation;
    // One background polygon for each of the three profiles; with one missing, the curves behind
    // that profile would show through it.
    EXPECT_EQ(engine_test::items(gk::Item_Kind::Polygon, ps::Rgb(250, 250, 240)).size(), 3u);
  }
}
