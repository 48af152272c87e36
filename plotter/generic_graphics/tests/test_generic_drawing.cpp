// The drawings, checked on the display list (limits, bars, slots, legend,
// scatter, histogram bars, polar points, pie slices) and against PNG
// goldens under ImageMagick's compare.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/os/process.h"
#include "plotter/generic_graphics/tests/drawing_scenes.h"
#include "plotter/generic_graphics/tests/gg_fixture.h"

namespace {

using namespace qv::generic_graphics;
namespace gk = qv::guikit;
using gg_test::data_file;
using gk::Item_Kind;

// Inside the frame (150, 90)-(850, 510) of the 1000 x 600 picture: not
// the legend's samples.
bool in_frame(const gk::Draw_Item& it) {
  for (const auto& p : it.points)
    if (p.x < 149.5 || p.x > 850.5 || p.y < 89.5 || p.y > 510.5) return false;
  return !it.points.empty();
}

const gk::Display_List& list_of(int bitmap) { return *gk::display_list(gk::Target_Ref::of_bitmap(bitmap)); }

int line_colour(int slot) { return qv::plot_state::Rgb(20 * slot, 0, 255 - 20 * slot); }
int marker_colour(int slot) { return qv::plot_state::Rgb(0, 20 * slot, 0); }

int draw(const char* file) {
  for (const auto& s : gg_test::scenes)
    if (std::string(s.file) == file) return gg_test::draw_scene(QV_TEST_DATA_DIR, s);
  return gg_test::draw_scene(QV_TEST_DATA_DIR, {"-", file});
}

// Pixels of the frame's plot units: 1000 x 600, frame 0.15..0.85.
struct Frame {
  Axis_Limits L;
  double px(double x) const { return 1000 * (0.15 + 0.7 * (x - L.xmin) / (L.xmax - L.xmin)); }
  double py(double y) const { return 600 - 600 * (0.15 + 0.7 * (y - L.ymin) / (L.ymax - L.ymin)); }
  double height(double dy) const { return 600 * 0.7 * dy / (L.ymax - L.ymin); }
};

class Drawing : public gg_test::Generic {};

TEST_F(Drawing, XYLimitsBarsSlotsLegendAndScatter) {
  const int b = draw("xy.gdf");
  ASSERT_NE(b, 0) << h->report();
  // Plot 3 has error bars: the largest |sigma| of the whole array (0.4, of
  // plots 3, 6, 9 and 12) widens Y on both sides.
  const Axis_Limits L = Generic_XY_Limits();
  EXPECT_DOUBLE_EQ(L.xmin, 0);
  EXPECT_DOUBLE_EQ(L.xmax, 3);
  EXPECT_NEAR(L.ymin, 0 - 0.4, 1e-6);
  EXPECT_NEAR(L.ymax, 13.5 + 0.4, 1e-6);
  const Frame f{L};
  const auto& list = list_of(b);

  // Bars of plot 3 (slot 3): vertical two-point lines, sigma 0.4 long in all,
  // centred on the points (i, 2 + 0.5 i).
  int bars = 0;
  for (const auto& it : list) {
    if (it.kind != Item_Kind::Polyline || it.points.size() != 2 || it.colour != static_cast<unsigned>(line_colour(3))) continue;
    if (std::abs(it.points[0].x - it.points[1].x) > 1e-6) continue;
    const double len = std::abs(it.points[0].y - it.points[1].y);
    const double mid = 0.5 * (it.points[0].y + it.points[1].y);
    EXPECT_NEAR(len, f.height(0.4), 0.01);
    const double i = std::round((it.points[0].x - f.px(0)) / (f.px(1) - f.px(0)));
    EXPECT_NEAR(mid, f.py(2 + 0.5 * i), 0.01);
    ++bars;
  }
  EXPECT_EQ(bars, 4);

  // Plot 13 takes slot 1: two curves in slot 1's colour, none in a 13th.
  int slot1 = 0;
  for (const auto& it : list)
    if (it.kind == Item_Kind::Polyline && it.points.size() == 4 && it.colour == static_cast<unsigned>(line_colour(1))) {
      ++slot1;
    }
  EXPECT_EQ(slot1, 2);

  // Plot 4 is a scatter plot: its markers, no line in its colour.
  int lines4 = 0, markers4 = 0;
  for (const auto& it : list) {
    if (it.kind == Item_Kind::Polyline && it.points.size() == 4 && it.colour == static_cast<unsigned>(line_colour(4))) ++lines4;
    if (it.kind == Item_Kind::Marker && in_frame(it) && it.colour2 == static_cast<unsigned>(marker_colour(4)))
      markers4 += static_cast<int>(it.points.size());
  }
  EXPECT_EQ(lines4, 0);
  EXPECT_EQ(markers4, 4);

  // Plot 4 asks for the legend: every plot has its entry.
  std::set<std::string> texts;
  for (const auto& it : list)
    if (it.kind == Item_Kind::Text) texts.insert(it.text);
  for (int k = 0; k < 13; ++k) EXPECT_TRUE(texts.count("c" + std::to_string(k))) << k;
  EXPECT_TRUE(texts.count("Thirteen curves"));
}

// A long curve is drawn through fewer points, with its ends and its
// lowest and highest points kept.
TEST_F(Drawing, LongCurveKeepsEndsAndExtremes) {
  const std::filesystem::path p = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "long.gdf";
  {
    std::ofstream f(p);
    f << "N_PLOTS 1\n{/ a\nN_POINTS 20000\n";
    for (int i = 0; i < 20000; ++i) f << 0.01 * i << " " << std::sin(0.37 * i) * (1 + i / 20000.0) << "\n";
    f << "/}\n";
  }
  qv::plot_state::Plot_Preferences = qv::plot_state::Default_Plot_Preferences();
  gg_test::distinct_slot_colours();
  int error = 0;
  Read_Generic_Data_File(p.string(), error);
  ASSERT_EQ(error, 0);
  const int b = gk::create_bitmap(1000, 600);
  gk::select_bitmap(b);
  Draw_Generic_XY();
  const gk::Draw_Item* curve = nullptr;
  for (const auto& it : list_of(b))
    if (it.kind == Item_Kind::Polyline && it.colour == static_cast<unsigned>(line_colour(1)) &&
        (curve == nullptr || it.points.size() > curve->points.size()))
      curve = &it;
  ASSERT_NE(curve, nullptr);
  EXPECT_LT(curve->points.size(), 4u * 701u);
  const Frame f{Generic_XY_Limits()};
  const auto& g = Generic_Graph_Data;
  float lo = g.Y(1, 1), hi = lo;
  for (int i = 1; i <= 20000; ++i) lo = std::min(lo, g.Y(i, 1)), hi = std::max(hi, g.Y(i, 1));
  double top = 1e9, bottom = -1e9;
  for (const auto& q : curve->points) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
  EXPECT_NEAR(top, f.py(hi), 1e-3);
  EXPECT_NEAR(bottom, f.py(lo), 1e-3);
  EXPECT_NEAR(curve->points.front().x, f.px(g.X(1, 1)), 1e-3);
  EXPECT_NEAR(curve->points.back().x, f.px(g.X(20000, 1)), 1e-3);
  EXPECT_NEAR(curve->points.back().y, f.py(g.Y(20000, 1)), 1e-3);
}

TEST_F(Drawing, XYWithoutLegendRequest) {
  const int b = draw("notype.gdf");
  ASSERT_NE(b, 0);
  for (const auto& it : list_of(b)) EXPECT_FALSE(it.kind == Item_Kind::Text && it.text == "plain");
}

// An empty chart is drawn over 0..1, never over the unusable 1e36.
TEST_F(Drawing, EmptyChartOverUnitLimits) {
  Reset_Generic_Graph_Data();
  Generic_Graph_Data.size_arrays(0, 0);
  for (auto draw_one : {+[] { Draw_Generic_XY(); }, +[] { Draw_Generic_Histogram(); }, +[] { Draw_Generic_Polar(); },
                        +[] { Draw_Generic_Pie(); }}) {
    const int b = gk::create_bitmap(1000, 600);
    gk::select_bitmap(b);
    draw_one();
    for (const auto& it : list_of(b))
      for (const auto& p : it.points) EXPECT_TRUE(std::isfinite(p.x) && std::abs(p.x) < 1e4 && std::abs(p.y) < 1e4);
  }
  const Axis_Limits L = Generic_XY_Limits();
  EXPECT_EQ(L.xmin, 0);
  EXPECT_EQ(L.ymax, 1);
  // One point: its range is widened by 0.5 on each side, so that it shows.
  Generic_Graph_Data.n_plots = 1;
  Generic_Graph_Data.size_arrays(1, 1);
  Generic_Graph_Data.plots[0].n_points = 1;
  Generic_Graph_Data.X(1, 1) = 2;
  Generic_Graph_Data.Y(1, 1) = -3;
  const Axis_Limits one = Generic_XY_Limits();
  EXPECT_EQ(one.xmin, 1.5);
  EXPECT_EQ(one.xmax, 2.5);
  EXPECT_EQ(one.ymin, -3.5);
  EXPECT_EQ(one.ymax, -2.5);
}

TEST_F(Drawing, HistogramBaseAndZeroBars) {
  int b = draw("histo.gdf");
  ASSERT_NE(b, 0);
  Axis_Limits L = Generic_Histogram_Limits();
  EXPECT_EQ(L.ymin, 0);
  EXPECT_EQ(L.ymax, 5);
  // Set 2 has two values of three: its third bar is a zero bar.
  int bars2 = 0;
  for (const auto& it : list_of(b))
    if (it.kind == Item_Kind::Rectangle && in_frame(it) && it.fill == gk::Fill_Mode::Solid &&
        it.colour == static_cast<unsigned>(line_colour(2)))
      ++bars2;
  EXPECT_EQ(bars2, 3);
  b = draw("histo_neg.gdf");
  ASSERT_NE(b, 0);
  L = Generic_Histogram_Limits();
  EXPECT_EQ(L.ymin, -3);
}

TEST_F(Drawing, PolarPointsByDegreesInMarkerColours) {
  const int b = draw("polar.gdf");
  ASSERT_NE(b, 0);
  // The largest circle of 0.1..0.8 of 1000 x 600: centre (450, 330), radius
  // 210; the largest radius is 2. The point (2, 90 degrees) is straight up.
  bool up = false, left = false;
  for (const auto& it : list_of(b)) {
    if (it.kind != Item_Kind::Marker) continue;
    for (const auto& q : it.points) {
      if (std::abs(q.x - 450) < 0.5 && std::abs(q.y - 120) < 0.5) {
        up = true;
        EXPECT_EQ(it.colour, static_cast<unsigned>(marker_colour(1)));
      }
      // Plot 2's (1.5, 180 degrees): left of the centre by 3/4 of the radius.
      if (std::abs(q.x - (450 - 157.5)) < 0.5 && std::abs(q.y - 330) < 0.5) {
        left = true;
        EXPECT_EQ(it.colour, static_cast<unsigned>(marker_colour(2)));
      }
    }
  }
  EXPECT_TRUE(up);
  EXPECT_TRUE(left);
}

TEST_F(Drawing, PieSlicesFromNinetyDegrees) {
  const int b = draw("pie.gdf");
  ASSERT_NE(b, 0);
  // y of plot 1: 10, 30, 60.5 (and -1, no slice); plot 2 is not drawn.
  const double v[3] = {10, 30, 60.5}, total = 100.5;
  double start = 90;
  std::vector<const gk::Draw_Item*> slices;
  for (const auto& it : list_of(b))
    if (it.kind == Item_Kind::Polygon && it.fill == gk::Fill_Mode::Solid) slices.push_back(&it);
  ASSERT_EQ(slices.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const auto& pts = slices[static_cast<std::size_t>(k)]->points;
    auto angle = [&](const gk::Pixel_Point& p) {
      double a = std::atan2(-(p.y - pts[0].y), p.x - pts[0].x) * 180 / M_PI;
      return a;
    };
    const double a0 = angle(pts[1]), a1 = angle(pts.back());
    const double want0 = start, want1 = start + 360 * v[k] / total;
    auto same = [](double a, double b) { return std::abs(std::remainder(a - b, 360.0)) < 0.1; };
    EXPECT_TRUE(same(a0, want0)) << k << ": " << a0 << " vs " << want0;
    EXPECT_TRUE(same(a1, want1)) << k << ": " << a1 << " vs " << want1;
    EXPECT_EQ(slices[static_cast<std::size_t>(k)]->colour, static_cast<unsigned>(line_colour(k + 1)));
    start = want1;
  }
}

TEST_F(Drawing, PieColoursRepeatAfterTwelve) {
  const std::filesystem::path p = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "pie14.gdf";
  {
    std::ofstream f(p);
    f << "N_PLOTS 1\nPLOT_TYPE piechart\n{/ f\nN_POINTS 14\n";
    for (int i = 1; i <= 14; ++i) f << i << " 1 s" << i << "\n";
    f << "/}\n";
  }
  int error = 0;
  qv::plot_state::Plot_Preferences = qv::plot_state::Default_Plot_Preferences();
  gg_test::distinct_slot_colours();
  Read_Generic_Data_File(p.string(), error);
  ASSERT_EQ(error, 0);
  const int b = gk::create_bitmap(1000, 600);
  gk::select_bitmap(b);
  Draw_Generic_Pie();
  std::vector<unsigned> colours;
  for (const auto& it : list_of(b))
    if (it.kind == Item_Kind::Polygon && it.fill == gk::Fill_Mode::Solid) colours.push_back(it.colour);
  ASSERT_EQ(colours.size(), 14u);
  EXPECT_EQ(colours[12], colours[0]);
  EXPECT_EQ(colours[13], colours[1]);
  EXPECT_NE(colours[11], colours[0]);
}

// Differing pixels under ImageMagick's compare, -1 when it cannot run.
long differing_pixels(const std::string& a, const std::string& b) {
  const std::string out = std::string(QV_TEST_OUTPUT_DIR) + "/compare_out.txt";
  std::vector<std::string> cmd{QV_PYTHON, std::string(QV_SOURCE_DIR) + "/plotter/plot_engine/tests/data/run_capture.py",
                               out, QV_COMPARE, "-metric", "AE", "-fuzz", "2%", a, b, "null:"};
  const auto r = qv::os::run(cmd, qv::os::Run_Wait);
  if (r.outcome != qv::os::Run_Outcome::Exited || (r.exit_status != 0 && r.exit_status != 1)) return -1;
  std::ifstream f(out);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  return std::atol(text.c_str());
}

TEST_F(Drawing, MatchesThePngGoldens) {
  if (std::string(QV_COMPARE).empty()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const auto& s : gg_test::scenes) {
    const int b = gg_test::draw_scene(QV_TEST_DATA_DIR, s);
    ASSERT_NE(b, 0) << s.name;
    const std::string png = std::string(QV_TEST_OUTPUT_DIR) + "/drawn_" + s.name + ".png";
    ASSERT_TRUE(gk::write_png(gk::Target_Ref::of_bitmap(b), png));
    const long d = differing_pixels(png, data_file(std::string("golden_") + s.name + ".png"));
    EXPECT_GE(d, 0) << s.name;
    EXPECT_LE(d, static_cast<long>(0.005 * 1000 * 600)) << s.name;
  }
}

}  // namespace
