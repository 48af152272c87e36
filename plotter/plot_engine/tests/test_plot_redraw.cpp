// The picture of the main window and what is drawn over it: the overlays of
// the calculation tools over the copied bitmap and again after a refresh,
// the quick-view window restored first, the title screen, and the marks and
// box of the cursor read-out.
#include "plotter/plot_engine/plot_redraw.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/readout_marks.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_state/plot_state.h"

using namespace qv;
using namespace qv::plot_engine;
namespace ps = qv::plot_state;
using engine_test::Engine;
using engine_test::to_plot;
using guikit::Item_Kind;

namespace {

const guikit::Display_List& bitmap_list() { return *guikit::display_list(guikit::Target_Ref::of_bitmap(Plot_Bitmap)); }

// The items drawn into the window after the copy of the bitmap.
std::vector<guikit::Draw_Item> overlay() {
  const auto& w = engine_test::window_list();
  const std::size_t n = bitmap_list().size();
  if (w.size() < n) return {};
  return {w.begin() + static_cast<std::ptrdiff_t>(n), w.end()};
}

std::vector<const guikit::Draw_Item*> of(const std::vector<guikit::Draw_Item>& list, Item_Kind kind, int colour = -1) {
  std::vector<const guikit::Draw_Item*> out;
  for (const auto& it : list)
    if (it.kind == kind && (colour < 0 || it.colour == static_cast<std::uint32_t>(colour))) out.push_back(&it);
  return out;
}

void clear_tables() {
  ps::Selected_Peak_List = {};
  ps::Background_Point_List = {};
  ps::Peak_Mark_Table = {};
  ps::HKLGen_Reflection_List = {};
}

class Redraw : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    // One profile of 101 points on 0..100, a peak in the middle.
    auto& p = ps::Profile_Pattern(1);
    p.scat_var = "2theta";
    p.npts = 101;
    for (int j = 0; j <= 100; ++j) {
      p.x.push_back(static_cast<float>(j));
      p.y.push_back(10.0f + 90.0f * std::exp(-0.02f * static_cast<float>((j - 50) * (j - 50))));
    }
    p.has_x = p.has_y = true;
    p.xmin = 0, p.xmax = 100, p.ymin = 10, p.ymax = 100;
    ps::Profile_Info(1).profile_file = "a.dat";
    ps::nperfiles = 1;
    Plot_ReMake();
  }
  // The window's limits in plot units.
  const ps::Plot_Limits_Type& L = ps::Plot_Limits;
};

}  // namespace

TEST_F(Redraw, OverlaysOverTheCopiedBitmapAndAgainAfterARefresh) {
  const int Black = 0, Blue = ps::Rgb(0, 0, 255), Green = ps::Rgb(0, 128, 0);
  const int Outer = ps::Rgb(128, 128, 0), Inner = ps::Rgb(0, 0, 200);
  const struct {
    int code;
    std::function<void()> fill;
    int lines, line_colour, line_width, discs;
  } cases[] = {
      // Peak marks: a black stroke from y_min to each peak's top.
      {2, [] { ps::Selected_Peak_List.count = 2, ps::Selected_Peak_List.peak[0] = {20, 40, 0},
               ps::Selected_Peak_List.peak[1] = {50, 100, 0}; }, 2, Black, 2, 0},
      {2, [] { ps::Selected_Peak_List.count = 0; }, 0, Black, 2, 0},
      // Background points: the line back from each point to the one before, a marker at each.
      {3, [] { auto& B = ps::Background_Point_List; B.count = 3, B.point[0] = {5, 12}, B.point[1] = {40, 20}, B.point[2] = {95, 11}; },
       2, Blue, 2, 6},
      {3, [] { auto& B = ps::Background_Point_List; B.count = 1, B.point[0] = {5, 12}; }, 0, Blue, 2, 0},
      // Generated reflections: green sticks of width 1.
      {4, [] { auto& H = ps::HKLGen_Reflection_List; H.hklgen_refl = {{30, 60, {}}, {70, 80, {}}, {90, 0, {}}}, H.hklgen_count = 3; },
       3, Green, 1, 0},
      // Fitting: the lower point only, its marker.
      {1, [] { auto& R = ps::Peak_Mark_Table.Fitting_Range; R = {}; R.x_lo = 30, R.y_lo = 10, R.lo_chosen = true; }, 0, Blue, 1, 2},
      // Both points, two background points, one peak with its width and one
      // without a position (which ends the list).
      {1, [] {
         auto& T = ps::Peak_Mark_Table;
         T.Fitting_Range = {30, 10, true, 70, 14, true};
         ps::Background_Point_List.count = 2, ps::Background_Point_List.point[0] = {30, 10}, ps::Background_Point_List.point[1] = {70, 14};
         T.count = 2;
         T.record[0].position_flag = true, T.record[0].Position = 50, T.record[0].Intensity = 100;
         T.record[0].width_flag = true, T.record[0].hm_x = 45, T.record[0].hm_y = 56;
         T.record[1].position_flag = false;
       }, 2, Blue, 1, 2 + 4 + 2 + 4},  // the drop and the half width; the background line is the inner disc's colour
      // A fit already done: nothing.
      {1, [] { ps::Peak_Mark_Table.fit_result_available = true; }, 0, Blue, 1, 0},
  };
  for (const auto& c : cases) {
    c.fill();
    Set_Mouse_Mode(c.code);
    Plot_Redraw();
    const auto over = overlay();
    // The bitmap holds the picture alone.
    EXPECT_TRUE(of(bitmap_list(), Item_Kind::Ellipse).empty()) << c.code;
    std::size_t lines = 0;
    for (const auto* it : of(over, Item_Kind::Polyline))
      if (it->colour == static_cast<std::uint32_t>(c.line_colour)) {
        ++lines;
        EXPECT_EQ(it->line_width, c.line_width) << c.code;
      }
    EXPECT_EQ(lines, static_cast<std::size_t>(c.lines)) << "code " << c.code;
    const auto discs = of(over, Item_Kind::Ellipse);
    ASSERT_EQ(discs.size(), static_cast<std::size_t>(c.discs)) << "code " << c.code;
    for (std::size_t i = 0; i < discs.size(); i += 2) {
      EXPECT_EQ(discs[i]->colour, static_cast<std::uint32_t>(Outer));
      EXPECT_EQ(discs[i + 1]->colour, static_cast<std::uint32_t>(Inner));
      EXPECT_EQ(discs[i]->fill, guikit::Fill_Mode::Solid);
      // Aspect 0.75 on the window; the outer disc 1.2 times the inner.
      EXPECT_NEAR(discs[i]->points[1].y / discs[i]->points[1].x, 0.75, 1e-6);
      EXPECT_NEAR(discs[i]->points[1].x / discs[i + 1]->points[1].x, 1.2, 1e-6);
    }
    // A refresh copies the bitmap and draws the same overlay again.
    Refresh_Plot_Window();
    const auto again = overlay();
    ASSERT_EQ(again.size(), over.size()) << c.code;
    for (std::size_t i = 0; i < over.size(); ++i) EXPECT_EQ(again[i].points.size(), over[i].points.size());
    clear_tables();
  }
}

TEST_F(Redraw, OverlayGeometryInPlotUnits) {
  ps::Selected_Peak_List.count = 1, ps::Selected_Peak_List.peak[0] = {40, 77, 0};
  Set_Mouse_Mode(2);
  Plot_Redraw();
  auto over = overlay();
  auto lines = of(over, Item_Kind::Polyline);
  ASSERT_EQ(lines.size(), 1u);
  const double hx = engine_test::pixel_x() / 2 + 1e-9, hy = engine_test::pixel_y() / 2 + 1e-9;
  EXPECT_NEAR(to_plot(lines[0]->points[0]).x, 40, hx);
  EXPECT_NEAR(to_plot(lines[0]->points[0]).y, L.y_min, hy);
  EXPECT_NEAR(to_plot(lines[0]->points[1]).y, 77, hy);
  // The fitting tool's drop from the peak to the line between the window's points.
  clear_tables();
  auto& T = ps::Peak_Mark_Table;
  T.Fitting_Range = {30, 10, true, 70, 14, true};
  T.count = 1;
  T.record[0].position_flag = true, T.record[0].Position = 60, T.record[0].Intensity = 90;
  Set_Mouse_Mode(1);
  Plot_Redraw();
  over = overlay();
  lines = of(over, Item_Kind::Polyline, ps::Rgb(0, 0, 255));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(to_plot(lines[0]->points[1]).y, 13.0, hy);  // 10 + (60 - 30) * 4 / 40
  // Both window points at one x: a flat background line at the lower point, no division by zero.
  T.Fitting_Range = {30, 10, true, 30, 14, true};
  Plot_Redraw();
  over = overlay();
  lines = of(over, Item_Kind::Polyline, ps::Rgb(0, 0, 255));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(to_plot(lines[0]->points[1]).y, 10.0, hy);
  // An export-style redraw outside "calculation" draws no overlay.
  Set_Mode_Single();
  Plot_Redraw();
  EXPECT_TRUE(overlay().empty());
}

TEST_F(Redraw, RefreshRestoresTheQuickViewFirstAndEveryModeFromItsBitmap) {
  const int qv_window = guikit::open_child_window("Quick View", 400, 300);
  ASSERT_GT(qv_window, 0);
  ps::QuickView_Window = qv_window;
  ps::QuickView_Open = true;
  ps::QuickView_Bitmap = guikit::create_bitmap(400, 300);
  guikit::select_bitmap(ps::QuickView_Bitmap);
  guikit::set_graphics_units(0, 0, 1200, 800);
  guikit::draw_line(0, 0, 1200, 800);
  guikit::select_window(guikit::Main_Window);
  // The main window scribbled over, as a dialog closing over it would leave it.
  for (const auto& mode : {std::function<void()>([] { Set_Mode_Multi("log"); }), std::function<void()>([] { Set_Mode_Single(); })}) {
    mode();
    Plot_Redraw();
    const std::size_t n = bitmap_list().size();
    guikit::draw_line(0, 0, 1200, 800);
    Refresh_Plot_Window();
    EXPECT_EQ(engine_test::window_list().size(), n);
  }
  const auto* q = guikit::display_list(guikit::Target_Ref::window(qv_window));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->size(), guikit::display_list(guikit::Target_Ref::of_bitmap(ps::QuickView_Bitmap))->size());
  EXPECT_EQ(guikit::current_window(), guikit::Main_Window);
}

TEST_F(Redraw, TitleScreen) {
  auto& cfg = ps::Plotter_Configuration;
  cfg.Program_Name = "Serapont-2006";
  cfg.Subtitle_1 = "First line";
  cfg.Subtitle_2 = "Second line";
  cfg.Version_Text = "Version: 0.50";
  cfg.Version_Date = "Date: 2006";
  ps::Plot_Preferences.main_window.background = ps::Rgb(1, 2, 3);
  Set_Mode_None();
  Plot_Redraw();
  const struct {
    const char* text;
    double y;
    int style;
  } want[] = {{"Serapont-2006", 480, guikit::Text_Bold},
              {"First line", 400, guikit::Text_Bold | guikit::Text_Italic},
              {"Second line", 360, guikit::Text_Bold | guikit::Text_Italic},
              {"Version: 0.50  Date: 2006", 160, guikit::Text_Bold}};
  for (const auto& w : want) {
    const auto t = engine_test::texts(w.text);
    ASSERT_EQ(t.size(), 1u) << w.text;
    EXPECT_NEAR(t[0]->points[0].x, 600, 1e-6);
    EXPECT_NEAR(800 - t[0]->points[0].y, w.y, 1e-6);
    EXPECT_EQ(t[0]->justify, guikit::Justify::Centre);
    EXPECT_EQ(t[0]->text_style, w.style);
    EXPECT_EQ(t[0]->font, 101);
  }
  EXPECT_EQ(engine_test::window_list().front().colour, static_cast<std::uint32_t>(ps::Rgb(1, 2, 3)));
}

TEST_F(Redraw, ReadoutMarksAndBox) {
  // A PRF profile of two phases: reflection 2 of phase 2 marked over row 2 only.
  auto& info = ps::Profile_Info(1);
  info.origin = "PRF";
  info.n_phases = 2;
  info.n_refl = 3;
  info.refl_pos = {20, 40, 60};
  info.refl_phase = {1, 2, 7};  // phase 7 has no row
  Plot_ReMake();
  std::size_t before = engine_test::window_list().size();
  const std::vector<int> list{2, 3, 9};
  Mark_PRF_Reflections(3, list);
  std::vector<const guikit::Draw_Item*> red;
  for (std::size_t i = before; i < engine_test::window_list().size(); ++i) red.push_back(&engine_test::window_list()[i]);
  ASSERT_EQ(red.size(), 1u) << "phase 7 and index 9 have no mark";
  EXPECT_EQ(red[0]->colour, static_cast<std::uint32_t>(ps::Rgb(255, 0, 0)));
  EXPECT_EQ(red[0]->line_width, 3);
  const double hy = engine_test::pixel_y() / 2 + 1e-6;
  EXPECT_NEAR(to_plot(red[0]->points[0]).x, 40, engine_test::pixel_x() / 2);
  EXPECT_NEAR(to_plot(red[0]->points[0]).y, L.tick_band_bottom + L.tick_top[1], hy);
  EXPECT_NEAR(to_plot(red[0]->points[1]).y, L.tick_band_bottom + L.tick_bottom[1], hy);

  // Magenta sticks from y_min, also up to a height of 0.
  ps::HKLGen_Reflection_List.hklgen_refl = {{30, 60, {}}, {50, 0, {}}};
  ps::HKLGen_Reflection_List.hklgen_count = 2;
  before = engine_test::window_list().size();
  Draw_HKLGen_Sticks(2, std::vector<int>{1, 2});
  ASSERT_EQ(engine_test::window_list().size(), before + 2);
  const auto& stick = engine_test::window_list().back();
  EXPECT_EQ(stick.colour, static_cast<std::uint32_t>(ps::Rgb(255, 0, 255)));
  EXPECT_NEAR(to_plot(stick.points[0]).y, L.y_min, hy);
  EXPECT_NEAR(to_plot(stick.points[1]).y, 0, hy);

  // The box of 14 characters and 3 lines at the right edge: 140 x 60 units,
  // moved 600 left; line 1 at the bottom.
  before = engine_test::window_list().size();
  const std::vector<std::string> lines{"line one", "line two", "line three"};
  const float x = L.graph_x_min + (L.graph_x_max - L.graph_x_min) * (1150.0f - 180.0f) / 840.0f;  // window X 1150
  const float y = L.graph_y_min + (L.graph_y_max - L.graph_y_min) * (300.0f - 120.0f) / 560.0f;   // window Y 300
  Draw_Readout_Box(x, y, 3, 14, lines);
  const auto& w = engine_test::window_list();
  ASSERT_GT(w.size(), before);
  const auto& box = w[before];
  ASSERT_EQ(box.kind, Item_Kind::Rectangle);
  EXPECT_EQ(box.colour, static_cast<std::uint32_t>(ps::Rgb(220, 220, 220)));
  EXPECT_NEAR(box.points[0].x, 550, 0.01);
  EXPECT_NEAR(box.points[1].x, 690, 0.01);
  EXPECT_NEAR(800 - box.points[0].y, 300, 0.01);
  EXPECT_NEAR(800 - box.points[1].y, 360, 0.01);
  int black_edges = 0, white_edges = 0;
  std::vector<const guikit::Draw_Item*> text;
  for (std::size_t i = before + 1; i < w.size(); ++i) {
    if (w[i].kind == Item_Kind::Polyline) (w[i].colour == 0 ? black_edges : white_edges) += 1;
    if (w[i].kind == Item_Kind::Text) text.push_back(&w[i]);
  }
  EXPECT_EQ(black_edges, 2);
  EXPECT_EQ(white_edges, 2);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0]->text, "line one");
  EXPECT_NEAR(text[0]->points[0].x, 555, 0.01);       // half a character in
  EXPECT_NEAR(800 - text[0]->points[0].y, 310, 0.01);  // half a line up
  EXPECT_NEAR(800 - text[2]->points[0].y, 350, 0.01);
  EXPECT_NEAR(text[0]->size, 0.75 * 0.015 * 800, 0.01);  // a cell 0.015 of the window high (the kit's em is 3/4 of it)
  // Nothing for an empty list or no lines.
  before = w.size();
  Mark_PRF_Reflections(0, list);
  Draw_HKLGen_Sticks(0, list);
  Draw_Readout_Box(x, y, 0, 14, lines);
  EXPECT_EQ(engine_test::window_list().size(), before);
}
