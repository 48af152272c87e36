// The quick-view window played as a person uses it: a directory chosen,
// files refused and browsed, zoom and read-out, the transfer to the main
// window, and the drawing checked on the display list and against a golden.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/guikit/graphics.h"
#include "platform/os/process.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/quick_view/tests/quick_view_fixture.h"

using namespace quick_view_test;
using qvw::Quick_View;

namespace {

const fs::path prf_fixtures = fs::path(QV_RUTILE).parent_path() / "prf";

// A box and its OK.
std::function<void(qv::guikit_session::Script&)> box(const std::string& title, const std::string& text,
                                                      int answer = gk::Answer_Ok) {
  return [=](qv::guikit_session::Script& s) { s.expect_box(title, text).answer_box(answer); };
}

}  // namespace

TEST_F(Quick_View_Test, OpensWithThePromptAndTheBrowseButtonsGreyed) {
  const int w = open();
  ASSERT_GE(w, gk::First_Child_Window);
  EXPECT_EQ(gk::window_title(w), "Quick View PRF Window");
  int cw = 0, ch = 0;
  gk::window_client_size(w, 0, cw, ch);
  EXPECT_EQ(cw, 400);
  EXPECT_EQ(ch, 300);
  EXPECT_EQ(gk::window_toolbar(w), 30105);
  EXPECT_EQ(gk::window_status_bar_parts(w), 4);
  EXPECT_EQ(gk::window_toolbar_tooltip(w, 40126), "Set PRF file to Main Window");
  EXPECT_EQ(gk::window_toolbar_tooltip(w, 40114), "Close QuickView PRF window");
  for (const int c : {40103, 40131, 40126}) EXPECT_FALSE(enabled(c)) << c;
  for (const int c : {40127, 40114}) EXPECT_TRUE(enabled(c)) << c;
  bool prompt = false;
  for (const auto& it : *gk::display_list(gk::Target_Ref::window(w)))
    prompt = prompt || (it.kind == gk::Item_Kind::Text && it.text == "Select the directory to view");
  EXPECT_TRUE(prompt);
}

TEST_F(Quick_View_Test, RefusedFileIsNamedAndBrowsingStartsAtTheFirst) {
  const fs::path d = three_and_one_bad();
  open();
  play(choose(d), box("Attention", "Unkown format files:\r\rc_bad.prf"));
  EXPECT_EQ(Quick_View.n, 2);
  EXPECT_EQ(status(2), "( 1 / 2 )");
  EXPECT_NE(status(1).find("a_10K.prf   Temperature: 10.00 K -- -263.16 C"), std::string::npos) << status(1);
  EXPECT_FALSE(enabled(40103));
  EXPECT_TRUE(enabled(40131));
  EXPECT_TRUE(enabled(40126));
  // Next reaches the end of the list.
  play(press(40131));
  EXPECT_EQ(status(2), "( 2 / 2 )");
  EXPECT_NE(status(1).find("b_100K.prf   Temperature: 100.00 K -- -173.16 C"), std::string::npos) << status(1);
  EXPECT_TRUE(enabled(40103));
  EXPECT_FALSE(enabled(40131));
  play(press(40103));
  EXPECT_EQ(status(2), "( 1 / 2 )");
  EXPECT_FALSE(enabled(40103));
}

TEST_F(Quick_View_Test, OneValidFileLeavesNothingToBrowse) {
  write_file(dir / "one" / "x.prf", rutile_at(295));
  open();
  play(choose(dir / "one"));
  EXPECT_EQ(status(2), "( 1 / 1 )");
  EXPECT_FALSE(enabled(40103));
  EXPECT_FALSE(enabled(40131));
  EXPECT_TRUE(enabled(40126));
}

TEST_F(Quick_View_Test, DirectoriesWithoutFilesOrWithTooManyAreRefused) {
  const std::string small = read_file(prf_fixtures / "fixed_ten.prf");
  fs::create_directories(dir / "empty");
  write_file(dir / "empty" / "notes.txt", "no profile here\n");
  for (int k = 0; k < 2000; ++k) write_file(dir / "full" / ("p" + std::to_string(k) + ".prf"), small);
  open();
  play(choose(dir / "empty"), box("Error Message", "No PRF/QKX file in the selected directory "));
  EXPECT_EQ(Quick_View.n, 0);
  // 2000 are read.
  play(choose(dir / "full"));
  EXPECT_EQ(Quick_View.n, 2000);
  EXPECT_EQ(status(2), "( 1 / 2000 )");
  // One more, a fitted-profile file, is one too many; the message names the
  // limit applied.
  fs::copy_file(prf_fixtures / "peaks.qkx", dir / "full" / "extra.qkx");
  play(choose(dir / "full"), box("Error Message", "Too many PRF/QKX (> 2000) files in the selected directory "));
  EXPECT_EQ(Quick_View.n, 0);
}

TEST_F(Quick_View_Test, EntriesThatAreNoReadableProfilesAreListedNotFatal) {
  const fs::path d = dir / "odd";
  write_file(d / "good.prf", rutile_at(20));
  fs::copy_file(prf_fixtures / "peaks.qkx", d / "fit.qkx");
  fs::create_symlink("loop.prf", d / "loop.prf");  // a link to itself: no file, passed over
  const std::string long_name = std::string(230, 'n') + ".prf";  // longer than the 200 the list keeps
  write_file(d / long_name, rutile_at(30));
  write_file(d / "empty.prf", "");
  fs::create_directories(d / "folder.prf");
  open();
  std::string text = "Unkown format files:\r\rempty.prf\r" + long_name;
  text.resize(qvw::Refused_List_Length);
  play(choose(d), box("Attention", text));
  EXPECT_EQ(Quick_View.n, 2);
  EXPECT_LE(Quick_View.refused.size(), qvw::Refused_List_Length);
  EXPECT_EQ(Quick_View.valid, (std::vector<std::string>{"good.prf", "fit.qkx"}));  // .prf first, then .qkx
}

TEST_F(Quick_View_Test, ZoomStaysThroughNextAndTheRightButtonGivesTheFullView) {
  const fs::path d = three_and_one_bad();
  fs::remove(d / "c_bad.prf");
  const int w = open();
  play(choose(d));
  const qvw::View home1 = Quick_View.home;
  EXPECT_FLOAT_EQ(home1.xmin, Quick_View.pattern.xmin);
  EXPECT_FLOAT_EQ(home1.ymin, Quick_View.pattern.ymin - 0.2f * (Quick_View.pattern.ymax - Quick_View.pattern.ymin));
  // A band from pixel (120, 90) to (280, 210) of the 400 x 300 window.
  const std::string W = std::to_string(w);
  play("mouse-down " + W + " 0 1 px 120 90\nmouse-move " + W + " 0 px 200 150\nmouse-up " + W + " 0 1 px 280 210\n");
  const auto px_to_x = [&](double px) { return home1.xmin + (1200.0 * px / 400 - 180) / 840 * (home1.xmax - home1.xmin); };
  const auto py_to_y = [&](double py) { return home1.ymin + (800.0 * (300 - py) / 300 - 120) / 560 * (home1.ymax - home1.ymin); };
  const qvw::View zoom = Quick_View.view;
  EXPECT_NEAR(zoom.xmin, px_to_x(120), 1e-3);
  EXPECT_NEAR(zoom.xmax, px_to_x(280), 1e-3);
  EXPECT_NEAR(zoom.ymin, py_to_y(210), 1e-1);
  EXPECT_NEAR(zoom.ymax, py_to_y(90), 1e-1);
  // No exclusive-or band is left behind on the window.
  for (const auto& it : *gk::display_list(gk::Target_Ref::window(w))) EXPECT_FALSE(it.xor_mode);
  // The zoom is kept on the next file.
  play(press(40131));
  EXPECT_EQ(Quick_View.current, 2);
  EXPECT_FLOAT_EQ(Quick_View.view.xmin, zoom.xmin);
  EXPECT_FLOAT_EQ(Quick_View.view.ymax, zoom.ymax);
  // A click narrower than 0.02 in X redraws the view unchanged.
  play("mouse-down " + W + " 0 1 px 200 150\nmouse-up " + W + " 0 1 px 200 160\n");
  EXPECT_FLOAT_EQ(Quick_View.view.xmin, zoom.xmin);
  EXPECT_FLOAT_EQ(Quick_View.view.ymin, zoom.ymin);
  // The right button: file 2's full view.
  play("mouse-down " + W + " 0 3 px 200 150\n");
  EXPECT_FLOAT_EQ(Quick_View.view.xmin, Quick_View.pattern.xmin);
  EXPECT_FLOAT_EQ(Quick_View.view.ymax, Quick_View.pattern.ymax);
  // The read-out inside and outside the view.
  play("mouse-move " + W + " 0 px 210 150\n");
  EXPECT_EQ(status(3).substr(0, 3), "X= ");
  EXPECT_EQ(status(3).size(), 15u);
  EXPECT_EQ(status(4).substr(0, 3), "Y= ");
  play("mouse-move " + W + " 0 px 5 5\n");
  EXPECT_EQ(status(3), " ");
  EXPECT_EQ(status(4), " ");
}

TEST_F(Quick_View_Test, TransferFollowsThePlotModeAndAsksBeforeOverwriting) {
  const fs::path d = three_and_one_bad();
  fs::remove(d / "c_bad.prf");
  open();
  play(choose(d));
  // Refused in the 3-D view.
  ps::Plot_Mode = "graph3d";
  play(press(40126), box("Warning", "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting"));
  EXPECT_EQ(ps::nperfiles, 0);
  // Accepted in "multi_log": a new last slot.
  ps::Plot_Mode = "multi_log";
  play(press(40126));
  ASSERT_EQ(ps::nperfiles, 1);
  EXPECT_TRUE(ps::PRF_Loaded);
  EXPECT_EQ(ps::ProfilePRFactive, 1);
  EXPECT_EQ(ps::Profile_Info(1).profile_file.trimmed(), "a_10K.prf");
  // With a calculated profile present: No keeps it, Yes overwrites it.
  play(press(40131));
  const std::string ask = "The main window contain a PRF profile:\ra_10K.prf\r\rDo you want overwrite this profile?";
  play(press(40126), box("Warning", ask, gk::Answer_No));
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(ps::Profile_Info(1).profile_file.trimmed(), "a_10K.prf");
  play(press(40126), box("Warning", ask, gk::Answer_Yes));
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(ps::Profile_Info(1).profile_file.trimmed(), "b_100K.prf");
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).t_sample, 100.0f);
}

TEST_F(Quick_View_Test, TransferIntoAFullListIsRefusedBeforeAnySlotIsWritten) {
  write_file(dir / "one" / "x.prf", rutile_at(295));
  open();
  play(choose(dir / "one"));
  ps::Plot_Mode = "multi";
  ps::nperfiles = ps::Max_Profiles;
  ps::Profile_Info(ps::Max_Profiles).profile_file = "last.dat";
  play(press(40126), box("Error Message", "The maximum number of profiles has been attained!"));
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  EXPECT_FALSE(ps::PRF_Loaded);
  EXPECT_EQ(ps::Profile_Info(ps::Max_Profiles).profile_file.trimmed(), "last.dat");
}

TEST_F(Quick_View_Test, CloseGivesTheMenuItemBackAndKeepsTheList) {
  write_file(dir / "one" / "x.prf", rutile_at(295));
  const int w = open();
  play(choose(dir / "one"));
  play("close " + std::to_string(w) + "\n");
  EXPECT_FALSE(ps::QuickView_Open);
  EXPECT_FALSE(gk::window_exists(w));
  EXPECT_EQ(Quick_View.n, 1);
}

// ---- Drawing ------------------------------------------------------------------------

namespace {

// A profile of 11 points over 10..20 with Y from 0 to 1000, three
// reflections (one exactly at xmin, one of phase 2) and one excluded region.
void small_profile(const char* origin = "PRF", const char* var = "2theta") {
  auto& p = Quick_View.pattern;
  auto& info = Quick_View.info;
  p = {};
  info = {};
  p.npts = 11;
  for (int i = 0; i < 11; ++i) {
    p.x.push_back(10.0f + i);
    p.y.push_back(100.0f * i);
    p.y_calc.push_back(100.0f * i + 5);
  }
  p.has_x = p.has_y = p.has_y_calc = true;
  p.xmin = 10;
  p.xmax = 20;
  p.ymin = 0;
  p.ymax = 1000;
  p.scat_var = var;
  p.title = "small";
  info.origin = origin;
  info.n_refl = 3;
  info.refl_pos = {10.0f, 12.0f, 15.0f};
  info.refl_phase = {1, 1, 2};
  info.has_refl_pos = info.has_refl_phase = true;
  info.n_excl = 1;
  info.excl_low[0] = 16;
  info.excl_high[0] = 17;
}

struct Drawn {
  std::vector<gk::Draw_Item> ticks, lines, markers, solid, texts;
};

// Data units of the bitmap's pixels for the view 10..20, -200..1000 over the
// plot area of a 400 x 300 window.
double data_x(double px) { return 10 + (px - 60) / 280 * 10; }
double data_y(double py) { return -200 + ((300 - py) - 45) / 210 * 1200; }

Drawn drawn() {
  Drawn d;
  for (const auto& it : *gk::display_list(gk::Target_Ref::of_bitmap(ps::QuickView_Bitmap))) {
    if (it.kind == gk::Item_Kind::Polyline && it.points.size() == 2 && it.colour == ps::Rgb(0, 128, 0) &&
        it.points[0].x == it.points[1].x)
      d.ticks.push_back(it);
    else if (it.kind == gk::Item_Kind::Polyline && it.points.size() > 2) d.lines.push_back(it);
    else if (it.kind == gk::Item_Kind::Marker) {
      // A run of markers, one record a marker.
      gk::Draw_Item one = it;
      for (const auto& q : it.points) {
        one.points.assign(1, q);
        d.markers.push_back(one);
      }
    }
    else if (it.kind == gk::Item_Kind::Rectangle && it.fill == gk::Fill_Mode::Solid) d.solid.push_back(it);
    else if (it.kind == gk::Item_Kind::Text) d.texts.push_back(it);
  }
  return d;
}

bool has_text(const Drawn& d, const std::string& t) {
  return std::any_of(d.texts.begin(), d.texts.end(), [&](const gk::Draw_Item& i) { return i.text == t; });
}

}  // namespace

TEST_F(Quick_View_Test, TicksStandBelowTheBaseByPhaseAndOnlyInsideTheView) {
  open();
  small_profile();
  EXPECT_FLOAT_EQ(qvw::Quick_View_Base(0, 1000), -140.0f);
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  const Drawn d = drawn();
  // The reflection at xmin is not drawn; phase 1 at 12 from -42 to -53.9,
  // phase 2 at 15 from -56 to -67.9.
  ASSERT_EQ(d.ticks.size(), 2u);
  const struct { double x, top, bottom; } want[] = {{12, -42, -53.9}, {15, -56, -67.9}};
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(data_x(d.ticks[k].points[0].x), want[k].x, 1e-3);
    EXPECT_NEAR(data_y(d.ticks[k].points[0].y), want[k].top, 1e-2);
    EXPECT_NEAR(data_y(d.ticks[k].points[1].y), want[k].bottom, 1e-2);
  }
  // A lower limit above the ticks' tops draws none; one between a top and
  // its bottom cuts the tick at the limit.
  qvw::Draw_Quick_View(10, 20, -41, 1000);
  EXPECT_TRUE(drawn().ticks.empty());
  qvw::Draw_Quick_View(10, 20, -50, 1000);
  ASSERT_EQ(drawn().ticks.size(), 1u);
  EXPECT_EQ(Quick_View.view.ymin, -50.0f);
}

TEST_F(Quick_View_Test, ExcludedRegionsOnlyWhenShownAndInTheForeground) {
  open();
  small_profile();
  auto& q = ps::Plot_Preferences.quickview;
  q.foreground = ps::Rgb(250, 240, 230);
  q.excluded_colour = ps::Rgb(1, 2, 3);
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  // The plot area's fill and the one region, both in the foreground.
  Drawn d = drawn();
  ASSERT_EQ(d.solid.size(), 3u);  // the window's background, the plot area, the region
  EXPECT_EQ(d.solid[2].colour, static_cast<std::uint32_t>(q.foreground));
  EXPECT_NEAR(data_x(std::min(d.solid[2].points[0].x, d.solid[2].points[1].x)), 16, 1e-3);
  EXPECT_NEAR(data_x(std::max(d.solid[2].points[0].x, d.solid[2].points[1].x)), 17, 1e-3);
  EXPECT_EQ(q.excluded_colour, q.foreground);
  q.show_excluded = false;
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  EXPECT_EQ(drawn().solid.size(), 2u);
}

TEST_F(Quick_View_Test, MonoShowsMarkersOnlyWithTheDifferenceInItsColour) {
  open();
  ps::Plot_Preferences.prf.ydif.colour = ps::Rgb(10, 20, 30);
  small_profile("MONO", "mono");
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  Drawn d = drawn();
  EXPECT_TRUE(d.lines.empty());
  EXPECT_EQ(d.markers.size(), 33u);  // observed, calculated, difference
  EXPECT_EQ(std::count_if(d.markers.begin(), d.markers.end(),
                          [](const gk::Draw_Item& m) { return m.colour == ps::Rgb(10, 20, 30); }),
            11);
  EXPECT_TRUE(has_text(d, "Fcalc. - Fobs."));
  // Any other file kind: lines through the observed, calculated and
  // difference values, the difference in blue.
  small_profile("PRF");
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  d = drawn();
  ASSERT_EQ(d.lines.size(), 3u);
  EXPECT_EQ(d.lines[2].colour, static_cast<std::uint32_t>(ps::Rgb(0, 0, 255)));
  EXPECT_NEAR(data_y(d.lines[2].points[0].y), -140 - 5, 1e-2);
}

TEST_F(Quick_View_Test, AxisTitlesFollowTheScatteringVariableExactly) {
  const struct { const char* var; const char* x; const char* y; } cases[] = {
      {"2theta", "2Theta", "Intensity (arb. units)"}, {"TOF   ", "TOF (usec)", "Intensity (arb. units)"},
      {"mono", "Intensity (arb. units)", "Fcalc. - Fobs."}, {"2THETA", "", ""}, {"d-space", "", ""}};
  for (const auto& c : cases) {
    std::string x, y;
    qvw::Quick_View_Axis_Titles(c.var, x, y);
    EXPECT_EQ(x, c.x) << c.var;
    EXPECT_EQ(y, c.y) << c.var;
  }
  open();
  small_profile("PRF", "2THETA");
  qvw::Draw_Quick_View(10, 20, -200, 1000);
  const Drawn d = drawn();
  EXPECT_FALSE(has_text(d, "2Theta"));
  EXPECT_FALSE(has_text(d, "Intensity (arb. units)"));
  EXPECT_TRUE(has_text(d, "small"));
}

// The rutile quick view against its golden (ImageMagick's compare, fuzz 2 %,
// at most 0.5 % of the pixels).
TEST_F(Quick_View_Test, RutileMatchesItsGolden) {
  write_file(dir / "one" / "rutile.prf", rutile_at(295));
  const int w = open();
  play(choose(dir / "one"));
  const std::string got = (dir / "rutile_quick_view.png").string();
  ASSERT_TRUE(gk::write_png(gk::Target_Ref::window(w), got));
  const std::string golden = std::string(QV_QV_DATA) + "/rutile_quick_view.png";
  if (std::getenv("QV_REGEN_QUICK_VIEW_GOLDEN") != nullptr) {
    fs::copy_file(got, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden rewritten: " << golden;
  }
  if (std::string(QV_COMPARE).empty()) GTEST_SKIP() << "ImageMagick's compare is not installed";
  const auto differing = [&](const std::string& a) {
    const std::string out = (dir / "compare.txt").string();
    const auto r = qv::os::run({"/usr/bin/python3", std::string(QV_CAPTURE), out, QV_COMPARE, "-metric", "AE", "-fuzz",
                                "2%", a, golden, "null:"},
                               qv::os::Run_Wait);
    if (r.outcome != qv::os::Run_Outcome::Exited || r.exit_status > 1) return -1L;
    return std::atol(read_file(out).c_str());
  };
  const long n = differing(got);
  ASSERT_GE(n, 0) << "compare failed";
  EXPECT_LE(n, static_cast<long>(0.005 * 400 * 300));
  // The comparison sees a real change: the profile drawn 1000 points short.
  Quick_View.pattern.npts -= 1000;
  qvw::Draw_Quick_View(Quick_View.view.xmin, Quick_View.view.xmax, Quick_View.view.ymin, Quick_View.view.ymax);
  ASSERT_TRUE(gk::write_png(gk::Target_Ref::window(w), got));
  EXPECT_GT(differing(got), static_cast<long>(0.005 * 400 * 300));
}

TEST_F(Quick_View_Test, AFlatOrSinglePointProfileDrawsWithoutFailing) {
  const int w = open();
  auto& p = Quick_View.pattern;
  p = {};
  p.npts = 1;
  p.x = {5};
  p.y = {7};
  p.y_calc = {7};
  p.has_x = p.has_y = p.has_y_calc = true;
  p.xmin = p.xmax = 5;
  p.ymin = p.ymax = 7;
  Quick_View.n = 1;
  qvw::Draw_Quick_View(5, 5, 7, 7);
  // Only the background, the plot area and the border: no point, no NaN.
  for (const auto& it : *gk::display_list(gk::Target_Ref::of_bitmap(ps::QuickView_Bitmap))) {
    EXPECT_NE(it.kind, gk::Item_Kind::Marker);
    for (const auto& pt : it.points) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
  }
  // Mouse steps on that view change nothing and stop nothing.
  const std::string W = std::to_string(w);
  play("mouse-down " + W + " 0 1 px 100 100\nmouse-move " + W + " 0 px 200 200\nmouse-up " + W + " 0 1 px 200 200\n");
  EXPECT_EQ(Quick_View.view.xmin, 5.0f);
  EXPECT_EQ(Quick_View.view.xmax, 5.0f);
}
