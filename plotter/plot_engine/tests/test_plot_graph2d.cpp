// The drawing of profiles, read back from the display list in plot units:
// the shipped example's calculated profile point by point and as a
// snapshot against its golden, many profiles and their legend, the
// logarithmic scale, the title rules, the hidden negative numbers, the
// excluded regions, the tick colours, and bad input.
#include "plotter/plot_engine/plot_graph2d.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/os/process.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_engine/tests/rutile_scene.h"
#include "plotter/plot_state/plot_state.h"

using namespace qv;
using namespace qv::plot_engine;
namespace ps = qv::plot_state;
using engine_test::Engine;
using engine_test::items;
using engine_test::texts;
using engine_test::to_plot;
using guikit::Item_Kind;

namespace {

constexpr int Red = 0x0000FF, Blue = 0xFF0000, Green128 = 0x008000, Black = 0;

// The polylines of a colour with exactly n points.
std::vector<const guikit::Draw_Item*> curves(int colour, std::size_t n) {
  std::vector<const guikit::Draw_Item*> out;
  for (const auto* it : items(Item_Kind::Polyline, colour))
    if (it->points.size() == n) out.push_back(it);
  return out;
}

// Every point of an item list within half a pixel of (xs, ys).
void expect_points(const std::vector<guikit::Pixel_Point>& got, const std::vector<float>& xs,
                   const std::vector<double>& ys, const char* what) {
  ASSERT_EQ(got.size(), xs.size()) << what;
  const double hx = 0.5 * engine_test::pixel_x(), hy = 0.5 * engine_test::pixel_y();
  int bad = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto p = to_plot(got[i]);
    if (std::abs(p.x - xs[i]) > hx || std::abs(p.y - ys[i]) > hy) {
      if (++bad < 4) ADD_FAILURE() << what << " point " << i << ": " << p.x << ", " << p.y << " for " << xs[i] << ", " << ys[i];
    }
  }
  EXPECT_EQ(bad, 0) << what;
}

// Profile k: n points on 0..n-1 with intensities y(j).
void simple(int k, const std::vector<float>& y, const char* file = "p.dat") {
  auto& p = ps::Profile_Pattern(k);
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = "2theta";
  p.npts = static_cast<int>(y.size());
  for (std::size_t j = 0; j < y.size(); ++j) p.x.push_back(static_cast<float>(j));
  p.y = y;
  p.has_x = p.has_y = true;
  p.xmin = 0;
  p.xmax = static_cast<float>(y.size() - 1);
  // The recorded range of the finite intensities, as a reader keeps it.
  bool any = false;
  for (const float v : y) {
    if (!std::isfinite(v)) continue;
    p.ymin = any ? std::min(p.ymin, v) : v;
    p.ymax = any ? std::max(p.ymax, v) : v;
    any = true;
  }
  ps::Profile_Info(k) = ps::Profile_Info_Type{};
  ps::Profile_Info(k).profile_file = file;
  ps::Profile_Info(k).origin = "DATA";
  ps::nperfiles = std::max(ps::nperfiles, k);
}

std::string run_reader(const std::vector<std::string>& argv, int& status) {
  const std::string out = std::string(QV_TEST_OUTPUT_DIR) + "/reader_output.txt";
  std::vector<std::string> cmd{QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/run_capture.py", out};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  const auto r = os::run(cmd, os::Run_Wait);
  status = r.outcome == os::Run_Outcome::Exited ? r.exit_status : -1;
  std::ifstream f(out);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Stopped {
  int status;
};

class Drawing : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    Set_Mode_None();
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    Engine::TearDown();
  }
};

}  // namespace

// Differing pixels of two images under ImageMagick's compare (AE, fuzz 2 %), -1 when it cannot run.
long differing_pixels(const std::string& a, const std::string& b) {
  if (std::string(QV_COMPARE).empty()) return -1;
  int status = 0;
  const std::string text = run_reader({QV_COMPARE, "-metric", "AE", "-fuzz", "2%", a, b, "null:"}, status);
  if (status != 0 && status != 1) return -1;
  return std::atol(text.c_str());
}

TEST_F(Drawing, TheExampleProfilePointByPoint) {
  engine_test::Rutile r;
  ASSERT_TRUE(engine_test::read_rutile(std::string(QV_TEST_DATA_DIR) + "/rutile_profile.txt", r));
  ASSERT_TRUE(engine_test::draw_rutile_scene(QV_TEST_DATA_DIR));
  const auto& L = ps::Plot_Limits;
  EXPECT_TRUE(ps::Mode_Is("single"));
  const float mx = *std::max_element(r.yobs.begin(), r.yobs.end()), mn = *std::min_element(r.yobs.begin(), r.yobs.end());
  const float D = mx - mn;
  EXPECT_FLOAT_EQ(L.y_max, mx + 0.05f * D);
  EXPECT_FLOAT_EQ(L.y_min, mn - 0.2f * D);
  EXPECT_FLOAT_EQ(L.tick_step, 0.14f * D / 28);
  const std::size_t n = r.x.size();
  std::vector<double> yobs(r.yobs.begin(), r.yobs.end()), ycalc(r.ycalc.begin(), r.ycalc.end()), diff;
  for (std::size_t i = 0; i < n; ++i) diff.push_back(static_cast<double>(r.yobs[i] - r.ycalc[i]) + L.tick_band_bottom);
  // Observed: slot 1's markers and line (red).
  // The observed markers come first; the legend's sample marker follows.
  std::vector<guikit::Pixel_Point> marks;
  for (const auto* it : items(Item_Kind::Marker, Red))
    for (const auto& q : it->points)
      if (marks.size() < n) marks.push_back(q);
  expect_points(marks, r.x, yobs, "observed markers");
  ASSERT_EQ(curves(Red, n).size(), 1u);
  expect_points(curves(Red, n)[0]->points, r.x, yobs, "observed line");
  // Calculated (black) and difference (blue) lines.
  ASSERT_EQ(curves(Black, n).size(), 1u);
  expect_points(curves(Black, n)[0]->points, r.x, ycalc, "calculated line");
  ASSERT_EQ(curves(Blue, n).size(), 1u);
  expect_points(curves(Blue, n)[0]->points, r.x, diff, "difference line");
  // One tick per reflection, from its row's top to its bottom.
  const auto ticks = curves(Green128, 2);
  ASSERT_EQ(ticks.size(), r.refl_pos.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    expect_points(ticks[i]->points, {r.refl_pos[i], r.refl_pos[i]},
                  {L.tick_band_bottom + L.tick_top[0], L.tick_band_bottom + L.tick_bottom[0]}, "tick");
  }
  EXPECT_EQ(texts("2Theta (degrees)").size(), 1u);
  EXPECT_EQ(texts("Intensity (arb. units)").size(), 1u);
  // The title: the pattern title cut before "CELL:".
  EXPECT_EQ(texts("CELL:").size(), 0u);
  EXPECT_EQ(std::string(Last_Plot_Title.trimmed()), r.title.substr(0, r.title.find("CELL:")).substr(0, r.title.find_last_not_of(' ', r.title.find("CELL:") - 1) + 1));
}

TEST_F(Drawing, SnapshotMatchesTheGolden) {
  if (std::string(QV_COMPARE).empty()) GTEST_SKIP() << "ImageMagick's compare is not installed";
  ASSERT_TRUE(engine_test::draw_rutile_scene(QV_TEST_DATA_DIR));
  const std::string got = std::string(QV_TEST_OUTPUT_DIR) + "/rutile.png";
  const std::string golden = std::string(QV_TEST_DATA_DIR) + "/rutile_golden.png";
  ASSERT_TRUE(guikit::write_png(guikit::Target_Ref::window(guikit::Main_Window), got));
  const long differ = differing_pixels(got, golden);
  ASSERT_GE(differ, 0) << "compare failed";
  EXPECT_LE(differ, static_cast<long>(0.005 * 1200 * 800)) << "pixels differing from " << golden;
  // The comparison sees a real change: the profile drawn one point short.
  ps::Profile_Pattern(1).npts -= 400;
  Plot_Redraw();
  const std::string short_png = std::string(QV_TEST_OUTPUT_DIR) + "/rutile_short.png";
  ASSERT_TRUE(guikit::write_png(guikit::Target_Ref::window(guikit::Main_Window), short_png));
  EXPECT_GT(differing_pixels(short_png, golden), static_cast<long>(0.005 * 1200 * 800));
}

TEST_F(Drawing, ManyProfilesSlotsAndLegend) {
  // Twelve distinct slot colours (the defaults repeat after six).
  for (int s = 0; s < 12; ++s) ps::Plot_Preferences.profile_styles[s].line_colour = ps::Rgb(10 + 20 * s, 7 * s, 200 - 9 * s);
  const int slot1 = ps::Plot_Preferences.profile_styles[0].line_colour;
  for (int k = 1; k <= 13; ++k) simple(k, {1, 2, 3, float(k)}, ("p" + std::to_string(k) + ".dat").c_str());
  ps::Profile_Shown(2) = false;
  Plot_ReMake();
  EXPECT_TRUE(ps::Mode_Is("multi"));
  // Profile 13 in slot 1's colour, as profile 1; profile 12 in slot 12's.
  const int slot12 = ps::Plot_Preferences.profile_styles[11].line_colour;
  EXPECT_EQ(curves(slot1, 4).size(), 2u) << "profiles 1 and 13";
  EXPECT_EQ(curves(slot1, 2).size(), 2u) << "the legend samples of 1 and 13";
  EXPECT_EQ(curves(slot12, 4).size(), 1u);
  // The hidden profile has no curve but its legend entry.
  const int slot2 = ps::Plot_Preferences.profile_styles[1].line_colour;
  EXPECT_EQ(curves(slot2, 4).size(), 0u);
  ASSERT_EQ(texts("p2.dat").size(), 1u);
  EXPECT_NEAR(800 - texts("p2.dat")[0]->points[0].y, 0.78 * 800 - 0.35 * 0.02 * 800, 1.0);

  for (int k = 14; k <= 32; ++k) simple(k, {1, 2, 3, 4}, ("p" + std::to_string(k) + ".dat").c_str());
  Plot_ReMake();
  ASSERT_EQ(texts("p32.dat").size(), 1u);
  // The last entry's sample at Y = (0.8 - 0.62) 800 = 144.
  bool found = false;
  for (const auto* it : items(Item_Kind::Polyline, ps::Plot_Preferences.profile_styles[7].line_colour))
    if (it->points.size() == 2 && std::abs(it->points[0].y - (800 - 144)) < 0.5 && std::abs(it->points[1].y - it->points[0].y) < 1e-9)
      found = true;
  EXPECT_TRUE(found) << "the sample of entry 32 at Y = 144";
  simple(33, {1, 2, 3, 4}, "p33.dat");
  Plot_ReMake();
  EXPECT_TRUE(texts(".dat").empty()) << "33 profiles: no legend";
}

TEST_F(Drawing, LogarithmicScale) {
  simple(1, {0.5f, 1.0f, std::exp(1.0f), std::exp(3.0f)});
  simple(2, {1, 1, 1, 1});
  Plot_ReMake();
  Set_Mode_Multi("log");
  Plot_ReMake();
  const auto line = curves(Red, 4);
  ASSERT_EQ(line.size(), 1u);
  expect_points(line[0]->points, {0, 1, 2, 3}, {0, 0, 1, 3}, "ln(y), 0 where y <= 1");
  const guikit::Display_List after_remake = engine_test::window_list();
  Plot_Redraw();  // what an expose or a tool redraws
  const auto& again = engine_test::window_list();
  ASSERT_EQ(again.size(), after_remake.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    ASSERT_EQ(again[i].points.size(), after_remake[i].points.size()) << i;
    for (std::size_t j = 0; j < again[i].points.size(); ++j) EXPECT_EQ(again[i].points[j].y, after_remake[i].points[j].y);
  }
}

TEST_F(Drawing, TitleRules) {
  const struct {
    int n;
    const char* title_single;
    const char* pattern_title;
    const char* want;
  } cases[] = {
      {1, "", "Rutile run 5   CELL: 4.59 4.59 2.96", "Rutile run 5"},
      {1, "", "CELL: 4.59", ""},
      {1, "abcd", "Sample B", "Sample B"},    // four characters: ignored
      {1, "abcde", "Sample B", "abcde"},      // five: used
      {2, "abcde", "Sample B", "Plot multi file"},
  };
  for (const auto& c : cases) {
    ps::nperfiles = 0;
    for (int k = 1; k <= c.n; ++k) {
      simple(k, {1, 2, 3});
      ps::Profile_Pattern(k).title = c.pattern_title;
    }
    ps::Plot_Preferences.graph2d.title_single = c.title_single;
    plot_graph2d(c.n, 0, 2, 0, 4);
    const std::string want = c.want;
    bool found = false;
    for (const auto* t : items(Item_Kind::Text))
      if (t->points[0].y < 800 - 680 && t->text == want) found = true;  // above the frame
    EXPECT_TRUE(found || want.empty()) << c.pattern_title << " / " << c.title_single;
    if (want.empty()) {
      EXPECT_TRUE(Last_Plot_Title.is_blank());
    }
  }
  // Placement 1: no title.
  ps::Plot_Preferences.graph2d.title.placement = 1;
  plot_graph2d(2, 0, 2, 0, 4);
  EXPECT_TRUE(texts("Plot multi file").empty());
}

TEST_F(Drawing, NegativeNumbersHiddenInTheMargin) {
  const int bg = ps::Plot_Preferences.graph2d.frame_background;
  const auto rects = [bg] {
    std::vector<const guikit::Draw_Item*> out;
    for (const auto* it : items(Item_Kind::Rectangle, bg))
      if (it->fill == guikit::Fill_Mode::Solid && it->points[0].x < 1 && it->points[1].x < 181) out.push_back(it);
    return out;
  };
  simple(1, {1, 2, 3});
  ps::Profile_Info(1).origin = "PRF";
  ps::PRF_Loaded = true;
  ps::ProfilePRFactive = 1;
  // Zero at window height 300: (0 - y_min) / (y_max - y_min) = 180 / 560.
  plot_graph2d(1, 0, 2, -180, 380);
  auto r = rects();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(800 - r[0]->points[0].y, 108, 1e-3);
  EXPECT_NEAR(800 - r[0]->points[1].y, 270, 1e-3);
  EXPECT_NEAR(r[0]->points[1].x, 180, 1e-3);
  plot_graph2d(1, 0, 2, 0, 560);  // the zero line at 120: nothing
  EXPECT_TRUE(rects().empty());
  ps::Plot_Preferences.prf.hide_negative = false;
  plot_graph2d(1, 0, 2, -180, 380);
  EXPECT_TRUE(rects().empty());
}

TEST_F(Drawing, ExcludedRegionsAndTheDifferenceInsideThem) {
  engine_test::Rutile r;
  ASSERT_TRUE(engine_test::read_rutile(std::string(QV_TEST_DATA_DIR) + "/rutile_profile.txt", r));
  engine_test::load_rutile(r);
  auto& info = ps::Profile_Info(1);
  info.n_excl = 3;
  info.excl_low[0] = 30.0f, info.excl_high[0] = 31.0f;      // 21 points
  info.excl_low[1] = 40.01f, info.excl_high[1] = 40.04f;    // no point: not drawn
  info.excl_low[2] = 50.0f, info.excl_high[2] = 45.0f;      // lo > hi: skipped
  Plot_ReMake();
  const int grey = ps::Plot_Preferences.prf.excluded_colour;
  ASSERT_EQ(curves(grey, 21).size(), 1u);
  std::size_t grey_marks = 0;
  for (const auto* it : items(Item_Kind::Marker, grey)) grey_marks += it->points.size();
  EXPECT_EQ(grey_marks, 21u);
  // The difference lies on the band's bottom inside the region.
  const auto diff = curves(Blue, r.x.size());
  ASSERT_EQ(diff.size(), 1u);
  for (std::size_t i = 0; i < r.x.size(); ++i) {
    if (r.x[i] < 30.0f || r.x[i] > 31.0f) continue;
    EXPECT_NEAR(to_plot(diff[0]->points[i]).y, ps::Plot_Limits.tick_band_bottom, engine_test::pixel_y());
  }
}

TEST_F(Drawing, TickColours) {
  simple(1, {0, 10, 5, 10});
  auto& info = ps::Profile_Info(1);
  info.origin = "PRF";
  info.n_phases = 2;
  info.n_refl = 4;
  info.refl_pos = {0.5f, 1.0f, 1.5f, 2.0f};
  info.refl_phase = {1, 1, 2, 3};  // phase 3: no row
  info.refl_code = {0, 22, 3, 4};
  for (const char* l : {"(1 0 0) Nuc.", "(1 1 0) Mag.", "(2 0 0) Nuc.+Mag.", "(2 1 0)"}) info.refl_label.emplace_back(l);
  const struct {
    const char* var;
    const char* legend;
    std::vector<int> want;
  } cases[] = {
      {"2theta", "2theta", {Green128, Red, Blue}},                        // magnetic colouring
      {"Distance", "Distance (A)", {0x00FF00, Red, Blue}},               // phase table: 0 -> 1, 22 mod 20 = 2, 3
      {"Distance", "Pixel", {Green128, Red, Blue}},
  };
  for (const auto& c : cases) {
    ps::Profile_Pattern(1).scat_var = c.var;
    ps::Profile_Pattern(1).x_legend = c.legend;
    Plot_ReMake();
    // Vertical strokes with both ends inside the frame (the axis marks
    // reach out of it).
    const auto inside = [](const guikit::Pixel_Point& q) { return q.y > 120.5 && q.y < 679.5 && q.x > 180.5 && q.x < 1019.5; };
    std::vector<int> got;
    for (const auto& it : engine_test::window_list())
      if (it.kind == Item_Kind::Polyline && it.points.size() == 2 && std::abs(it.points[0].x - it.points[1].x) < 1e-9 &&
          inside(it.points[0]) && inside(it.points[1]))
        got.push_back(static_cast<int>(it.colour));
    EXPECT_EQ(got, c.want) << c.var << " " << c.legend;
  }
  // Without a "Mag." label every tick takes reflections_colour.
  info.refl_label.clear();
  for (int i = 0; i < 4; ++i) info.refl_label.emplace_back("(1 0 0)");
  ps::Profile_Pattern(1).scat_var = "2theta";
  Plot_ReMake();
  EXPECT_EQ(curves(Green128, 2).size(), 3u);
}

TEST_F(Drawing, BadInputDrawsWhatIsValid) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  ps::Plot_Preferences.graph2d.legend.placement = 1;  // no sample lines and markers
  simple(1, {1, 2, nan, 4, inf, 6, 7});
  simple(2, {1, 2, 3});
  ps::Profile_Pattern(2).npts = 10;  // arrays shorter than npts
  simple(3, {5});
  ps::Profile_Pattern(3).npts = 0;
  ps::Profile_Pattern(3).x.clear();
  // A PRF profile whose reflection arrays are shorter than n_refl.
  auto& info = ps::Profile_Info(2);
  info.origin = "PRF";
  info.n_phases = 1;
  info.n_refl = 50;
  info.refl_pos = {1.0f};
  info.refl_phase = {1, 1};
  Plot_ReMake();
  EXPECT_TRUE(ps::Mode_Is("multi"));
  // Profile 1 in two pieces around its NaN and infinity; profile 2 its three points.
  const int slot2 = ps::Plot_Preferences.profile_styles[1].line_colour;
  EXPECT_EQ(curves(Red, 2).size() + curves(Red, 3).size(), 2u);
  EXPECT_EQ(curves(slot2, 3).size(), 1u);
  EXPECT_EQ(curves(Green128, 2).size(), 1u) << "one reflection with position and phase";

  // Degenerate windows: the frame and no curve, no fault.
  for (const auto& w : std::vector<std::array<float, 4>>{{1, 1, 0, 10}, {0, 10, 3, 3}, {0, nan, 0, 1}}) {
    plot_graph2d(2, w[0], w[1], w[2], w[3]);
    EXPECT_TRUE(items(Item_Kind::Marker).empty()) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
    EXPECT_EQ(items(Item_Kind::Rectangle).size() >= 2, true);
  }
  // All-equal intensities: the limits routine's window is degenerate, nothing drawn.
  ps::nperfiles = 0;
  simple(1, {3, 3, 3});
  Plot_ReMake();
  EXPECT_TRUE(items(Item_Kind::Marker).empty());

  // A PRF profile outside 1..n stops the program with the fault.
  runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  ps::PRF_Loaded = true;
  for (const auto& [active, fault] : std::vector<std::pair<int, const char*>>{{0, "/034"}, {5, "/035"}}) {
    ps::ProfilePRFactive = active;
    testing::internal::CaptureStderr();
    EXPECT_THROW(plot_graph2d(1, 0, 2, 0, 4), Stopped);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("Fault /kserp_graphics/plot_graph2d") + fault),
              std::string::npos);
  }
}

TEST_F(Drawing, MonoProfilesGetErrorBars) {
  simple(1, {100, 400, 900});
  auto& p = ps::Profile_Pattern(1);
  p.sigma = {100, 400, 900};  // variances: bars of +-10, 20, 30
  p.has_sigma = true;
  ps::Profile_Info(1).origin = "MONO";
  plot_graph2d(1, -1, 3, 0, 1000);
  const auto red = items(Item_Kind::Polyline, Red);
  int bars = 0;
  for (const auto* it : red) {
    if (it->points.size() < 2 || std::abs(it->points[0].x - it->points[1].x) > 1e-9) continue;
    const double lo = to_plot(it->points[0]).y, hi = to_plot(it->points[1]).y;
    const double half = std::abs(hi - lo) / 2, mid = (hi + lo) / 2;
    const int j = static_cast<int>(std::lround(to_plot(it->points[0]).x));
    if (j < 0 || j > 2) continue;
    EXPECT_NEAR(half, 10.0 * (j + 1), 2 * engine_test::pixel_y());
    EXPECT_NEAR(mid, p.y[j], 2 * engine_test::pixel_y());
    ++bars;
  }
  EXPECT_EQ(bars, 3);
  EXPECT_TRUE(curves(Red, 3).empty()) << "no line through a MONO profile";
}

TEST_F(Drawing, FontSizes) {
  EXPECT_DOUBLE_EQ(Font_Width(15), 0.015);
  EXPECT_DOUBLE_EQ(Font_Height(15), 0.030);
  EXPECT_EQ(Marker_Symbol(1), 0);
  EXPECT_EQ(Marker_Symbol(8), 227);
  EXPECT_EQ(Y_Label_Position(7), "C9");
  EXPECT_EQ(Phase_Colour(20), ps::Rgb(246, 90, 1));
}
