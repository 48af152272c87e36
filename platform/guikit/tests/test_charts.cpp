// Histograms, error bars, label positions, legends, polar plots and pies;
// the histogram and the error-bar plot as PNG and SVG snapshots checked
// against the rasterisation of the SVG by rsvg-convert.
#include "platform/guikit/presentation_charts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/guikit/guikit.h"
#include "platform/guikit/tests/vector_snapshots.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/process.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;
namespace fs = std::filesystem;
using guikit::snapshot_test::scratch;

namespace {

// In pixels, and deliberately checked as unequal sides: a mix-up of width and height moves the
// expected positions.
constexpr int W = 600, H = 400;

// Presentation area 0.15..0.85 both ways, graphics units 0..1.
void frame_units(double x1, double y1, double x2, double y2) {
  // A failed ASSERT in a helper leaves only the helper; the calling test is marked failed but runs
  // on.
  ASSERT_TRUE(set_graphics_area(0, 0, 1, 1));
  ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
  ASSERT_TRUE(set_presentation_area(0.15, 0.15, 0.85, 0.85));
  ASSERT_TRUE(set_presentation_units(x1, y1, x2, y2));
}

// The pixel where a presentation x must land, worked out apart from the kit: x = 2 in 0..4 gives
// 600 * (0.15 + 0.35) = 300.
double px_x(double x, double x1, double x2) { return W * (0.15 + 0.7 * (x - x1) / (x2 - x1)); }
// Pixel rows count downwards, hence the subtraction from H: in 0..10, y = 0 lands at 340 and y =
// 10 at 60.
double px_y(double y, double y1, double y2) { return H - H * (0.15 + 0.7 * (y - y1) / (y2 - y1)); }

void snapshots_agree(const fs::path& dir, const std::string& stem) {
  snapshot_test::snapshots_agree(dir, stem, W, H);
}

}  // namespace

TEST(Charts, HistogramBarsStandInTheirSlots) {
  test::Harness h;
  const fs::path dir = scratch("histogram");
  ASSERT_TRUE(open_main_window("Histogram", W, H));
  frame_units(0, 0, 4, 10);
  ASSERT_TRUE(clear_target());
  // Two sets of four values; the x range only spans the slots.
  const double values[] = {3, 7, 5, 9, 2, 4, 8, 1};
  const int colours[] = {0x3050E0, 0x30B040};
  ASSERT_TRUE(plot_histogram(values, 2, colours));
  ASSERT_TRUE(set_colour(0));
  ASSERT_TRUE(plot_frame());
  ASSERT_TRUE(set_char_size(0.015, 0.035));
  ASSERT_TRUE(plot_axes());
  ASSERT_TRUE(plot_x_label_at("Slot", 'R'));
  ASSERT_TRUE(plot_y_label_at("Counts", "CV"));
  const Legend_Entry legend[] = {{"set 1", false, 0, Line_Style::Solid, 1, 0, 0, 0, true, colours[0]},
                                 {"set 2", false, 0, Line_Style::Solid, 1, 0, 0, 0, true, colours[1]}};
  ASSERT_TRUE(plot_legend(legend, 0.86, 0.6, 0.99, 0.85));
  // Bars by the numbers: slot j is 1 wide, each set's bar 0.4 of it from 0.1.
  std::vector<const Draw_Item*> bars;
  // The legend uses the bars' colours too, so colour alone does not single them out. A bar's first
  // point lies on the base line at 340, in the lower half, while the legend sits in the upper
  // half. The pointers hold only as long as the display list is not changed.
  for (const auto& it : *display_list(Target_Ref::window(Main_Window)))
    if (it.kind == Item_Kind::Rectangle && it.fill == Fill_Mode::Solid &&
        (it.colour == static_cast<std::uint32_t>(colours[0]) || it.colour == static_cast<std::uint32_t>(colours[1])) &&
        it.points[0].y > 0.5 * H)
      bars.push_back(&it);
  ASSERT_EQ(bars.size(), 8u);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j) {
      // The bars come set by set. For k = 1, j = 2 this is bar 6 with value 8: x from 2.5 to 2.9,
      // pixels 352.5 to 394.5, and its top at 116.
      const Draw_Item& b = *bars[static_cast<std::size_t>(4 * k + j)];
      EXPECT_NEAR(b.points[0].x, px_x(j + 0.1 + 0.4 * k, 0, 4), 1e-9);
      EXPECT_NEAR(b.points[1].x, px_x(j + 0.5 + 0.4 * k, 0, 4), 1e-9);
      EXPECT_NEAR(b.points[0].y, px_y(0, 0, 10), 1e-9);
      EXPECT_NEAR(b.points[1].y, px_y(values[4 * k + j], 0, 10), 1e-9);
    }
  snapshots_agree(dir, "histogram");
  // Seven values cannot be shared out evenly between two sets, so the call must refuse them.
  EXPECT_FALSE(plot_histogram(std::span<const double>(values, 7), 2, colours));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Charts, ErrorBarsFromLowToHigh) {
  test::Harness h;
  const fs::path dir = scratch("error_bars");
  ASSERT_TRUE(open_main_window("Error bars", W, H));
  frame_units(0, 0, 10, 20);
  ASSERT_TRUE(clear_target());
  std::vector<double> xs, ys, lo, hi;
  for (int i = 1; i <= 9; ++i) {
    xs.push_back(i);
    ys.push_back(2 + 1.8 * i);
    // The full length of the bar, half of it on either side of the point: for i = 5 the point is
    // 11, s is 1.3 and the bar runs from 10.35 to 11.65.
    const double s = 0.3 + 0.2 * i;
    lo.push_back(ys.back() - 0.5 * s);
    hi.push_back(ys.back() + 0.5 * s);
  }
  lo[4] = NAN;  // left out
  ASSERT_TRUE(plot_error_bars(xs, lo, hi, 0x0000FF));
  ASSERT_TRUE(plot_scatter(xs, ys, 221, 0));
  ASSERT_TRUE(set_colour(0));
  ASSERT_TRUE(plot_frame());
  ASSERT_TRUE(set_char_size(0.015, 0.035));
  ASSERT_TRUE(plot_axes());
  ASSERT_TRUE(plot_title_at("Error bars", 'L'));
  std::vector<const Draw_Item*> bars;
  // An error bar is recognised by its colour and by both points having the same x; the markers are
  // drawn in colour 0. Nine points with one NaN end leave eight bars.
  for (const auto& it : *display_list(Target_Ref::window(Main_Window)))
    if (it.kind == Item_Kind::Polyline && it.colour == 0x0000FFu && it.points[0].x == it.points[1].x) bars.push_back(&it);
  ASSERT_EQ(bars.size(), 8u);
  // i walks the data and k the bars drawn. k stands still at the point left out, so bars[4] is
  // compared with xs[5].
  for (std::size_t k = 0, i = 0; i < xs.size(); ++i) {
    if (i == 4) continue;
    EXPECT_NEAR(bars[k]->points[0].x, px_x(xs[i], 0, 10), 1e-9);
    EXPECT_NEAR(bars[k]->points[0].y, px_y(lo[i], 0, 20), 1e-9);
    EXPECT_NEAR(bars[k]->points[1].y, px_y(hi[i], 0, 20), 1e-9);
    ++k;
  }
  snapshots_agree(dir, "error_bars");
  // The low ends are one shorter than the points, which must be refused.
  EXPECT_FALSE(plot_error_bars(xs, std::span<const double>(lo).subspan(1), hi, 0));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Charts, LabelPositionCodes) {
  test::Harness h;
  ASSERT_TRUE(open_main_window("Labels", W, H));
  frame_units(0, 0, 1, 1);
  ASSERT_TRUE(set_char_size(0.01, 0.03));
  const double top = px_y(1, 0, 1), bottom = px_y(0, 0, 1), mid = 0.5 * (top + bottom);
  // At 90 degrees the text reads upwards, so a label at the top is right-justified to end there;
  // at -90 it reads downwards and starts there. The last row holds codes without a meaning of
  // their own, which must act like C9.
  const struct { const char* code; double angle; Justify j; double y; } ys[] = {
      {"T9", 90, Justify::Right, top},    {"C9", 90, Justify::Centre, mid},  {"B9", 90, Justify::Left, bottom},
      {"TR", -90, Justify::Left, top},    {"CR", -90, Justify::Centre, mid}, {"BR", -90, Justify::Right, bottom},
      {"--", 90, Justify::Centre, mid},   {"  ", 90, Justify::Centre, mid},  {"XY", 90, Justify::Centre, mid},
  };
  for (const auto& c : ys) {
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(plot_y_label_at("Intensity", c.code)) << c.code;
    // The label is the last thing drawn since the clear, so it is the last item of the list.
    const Draw_Item& t = display_list(Target_Ref::window(Main_Window))->back();
    EXPECT_EQ(t.angle, c.angle) << c.code;
    EXPECT_EQ(t.justify, c.j) << c.code;
    EXPECT_NEAR(t.points[0].y, c.y, 1e-9) << c.code;
    EXPECT_LT(t.points[0].x, px_x(0, 0, 1)) << c.code << ": left of the axis";
  }
  // Upright letters one under the other: T starts at the top, B ends at the bottom.
  for (const char* code : {"TV", "CV", "BV"}) {
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(plot_y_label_at("Abc", code));
    const Display_List& l = *display_list(Target_Ref::window(Main_Window));
    // Clearing leaves one item at index 0, and the three letters follow as items 1 to 3.
    ASSERT_EQ(l.size(), 4u) << code;
    EXPECT_EQ(l[1].text, "A");
    EXPECT_EQ(l[3].text, "c");
    EXPECT_EQ(l[1].angle, 0);
    EXPECT_LT(l[1].points[0].y, l[3].points[0].y) << code << ": A above c";
    // The first base line a character below the top, the last a tenth of one above the bottom.
    const double ch = 0.03 * H;
    // A character is 12 pixels high here, so T puts the first base line at 72 and B the last at
    // 338.8. CV is checked for the order of its letters alone.
    if (code[0] == 'T') {
      EXPECT_NEAR(l[1].points[0].y, top + ch, 1e-9);
    }
    if (code[0] == 'B') {
      EXPECT_NEAR(l[3].points[0].y, bottom - 0.1 * ch, 1e-9);
    }
  }
  const struct { char code; Justify j; double x; } xs[] = {
      {'L', Justify::Left, px_x(0, 0, 1)}, {'R', Justify::Right, px_x(1, 0, 1)}, {'C', Justify::Centre, 0.5 * W},
      {'N', Justify::Centre, 0.5 * W},     {' ', Justify::Centre, 0.5 * W}};
  for (const auto& c : xs) {
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(plot_title_at("Title", c.code));
    ASSERT_TRUE(plot_x_label_at("2Theta", c.code));
    const Display_List& l = *display_list(Target_Ref::window(Main_Window));
    // Item 1 is the title and item 2 the x label, after the item the clear leaves. The expected x
    // is 90 for L, 510 for R and 300 for the rest.
    EXPECT_EQ(l[1].justify, c.j) << c.code;
    EXPECT_NEAR(l[1].points[0].x, c.x, 1e-9) << c.code;
    EXPECT_LT(l[1].points[0].y, top) << "the title above the frame";
    EXPECT_EQ(l[2].justify, c.j) << c.code;
    EXPECT_GT(l[2].points[0].y, bottom) << "the x label below it";
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Charts, PolarPlotsAndPies) {
  test::Harness h;
  ASSERT_TRUE(open_main_window("Polar", W, H));
  frame_units(0, 0, 1, 1);
  ASSERT_TRUE(clear_target());
  // A refused radius must leave the units usable, which the conversion below shows.
  EXPECT_FALSE(set_polar_units(0));
  double gx, gy;
  ASSERT_TRUE(polar_to_graphics(0, 1, gx, gy)) << "the radius 1 stands in";
  ASSERT_TRUE(set_polar_units(4));
  // The circle: centre (0.5, 0.5), radius half the smaller side of the area (140 pixels).
  const struct { double a, r, px, py; } pts[] = {{0, 4, 300 + 140, 200}, {90, 4, 300, 200 - 140}, {180, 2, 300 - 70, 200},
                                                 {270, 1, 300, 200 + 35}};
  for (const auto& p : pts) {
    // The area is 420 by 280 pixels, so radius 4 reaches 140 pixels. Angles run anticlockwise from
    // the right: radius 1 at 270 degrees is 140 / 4 = 35 pixels below the centre.
    ASSERT_TRUE(polar_to_graphics(p.a, p.r, gx, gy));
    double px, py;
    ASSERT_TRUE(graphics_to_pixels(gx, gy, px, py));
    EXPECT_NEAR(px, p.px, 1e-9) << p.a;
    EXPECT_NEAR(py, p.py, 1e-9) << p.a;
  }
  ASSERT_TRUE(plot_polar_axes());
  const double angles[] = {0, 45, 90}, radii[] = {1, 2, 3};
  // Counted after the axes are drawn, so the difference is due to the markers alone.
  const std::size_t before = display_list(Target_Ref::window(Main_Window))->size();
  ASSERT_TRUE(plot_polar(angles, radii, 0, 0xFF));
  EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->size(), before + 1) << "one run of markers";
  EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->back().points.size(), 3u);
  EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->back().symbol, 1) << "symbol 0 shows a dot";
  // A pie of three slices from 90 degrees, the second pulled out.
  ASSERT_TRUE(clear_target());
  // The positive values add up to 4, so the slices take 90, 180 and 90 degrees: 90 to 180, 180 to
  // 360, and 360 to 450.
  const double v[] = {1, 2, -5, 1};
  const int c[] = {0xFF, 0xFF00, 0xFF0000};
  // The string is read by position: the blank leaves the first slice in place and the second
  // character pulls out the second.
  ASSERT_TRUE(plot_pie(v, c, 90, " E"));
  const Display_List& l = *display_list(Target_Ref::window(Main_Window));
  // One item from the clear and two for each slice, so the slices start at items 1, 3 and 5.
  ASSERT_EQ(l.size(), 1u + 2 * 3) << "a negative value gives no slice";
  // Slice 1 spans 90..180 degrees: its first arc point is straight up at 0.9 of 140 pixels.
  EXPECT_NEAR(l[1].points[1].x, 300, 1e-9);
  // Point 0 of a slice is its tip and point 1 the start of its arc; 0.9 * 140 = 126 pixels above
  // the centre.
  EXPECT_NEAR(l[1].points[1].y, 200 - 126, 1e-9);
  // Slice 2 is pulled out by 14 pixels along its middle, 270 degrees.
  EXPECT_NEAR(l[3].points[0].x, 300, 1e-9);
  // The tip moves from 200 to 214, a tenth of the 140 pixels, straight down.
  EXPECT_NEAR(l[3].points[0].y, 214, 1e-9);
  // Colours go by the place of the value, skipped ones included: the last slice is value 3, and
  // with three colours that is colour 0 again.
  EXPECT_EQ(l[5].colour, 0xFFu) << "the colours repeat";
  EXPECT_TRUE(h.passed()) << h.report();
}
