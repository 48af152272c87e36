// A pattern plot in the live plot's style, drawn off-screen, copied into a
// pane and written as PNG, SVG and PDF (plot_demo.* in the test output
// folder) for a reviewer to open.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/process.h"

using namespace qv;

using namespace guikit;
using namespace guikit_session;

namespace {

// The first test opens a window 1000 wide and splits it at 0.2, which leaves the right pane W =
// 800 pixels. The bitmap has the same size as that pane, so there the copy moves nothing and the
// pixel positions below hold.
constexpr int W = 800, H = 600;
constexpr int red = 255, black = 0, blue = 16711680, green = 32768, white = 16777215;

// x, obs and calc run in parallel: one index gives a point's position, its noisy value and its
// smooth value. margin is the unit of vertical spacing for the whole picture.
struct Pattern {
  std::vector<double> x, obs, calc;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0, margin = 0;
};

// A Gaussian on a sloping background, 200 points, with a fixed ripple as noise.
Pattern pattern() {
  Pattern p;
  for (int i = 0; i < 200; ++i) {
    const double x = 10 + 0.2 * i;
    const double c = 100 + 2 * (x - 10) + 1000 * std::exp(-(x - 30) * (x - 30) / (2 * 1.5 * 1.5));
    p.x.push_back(x);
    p.calc.push_back(c);
    // The ripple is a fixed sine of amplitude 30, not random numbers, so each run draws the same
    // picture and the pixel probes stay valid.
    p.obs.push_back(c + 30 * std::sin(1.7 * i));
  }
  p.x_min = 10;
  p.x_max = p.x.back();
  p.y_min = 0;
  p.y_max = *std::max_element(p.obs.begin(), p.obs.end());
  p.margin = 0.08 * (p.y_max - p.y_min);
  return p;
}

// Pixels of a presentation point, worked out from the areas and units alone.
double px_of(const Pattern& p, double x) { return 0.15 * W + (x - p.x_min) / (p.x_max - p.x_min) * 0.7 * W; }
double py_of(const Pattern& p, double y) {
  // These limits must match bottom and top in draw(). The highest point is about 1158, which gives
  // a margin near 93 and a range from about -278 to 1251. The result is subtracted from H because
  // pixel rows count downwards: lo lands on row 510 and hi on row 90.
  const double lo = p.y_min - 3 * p.margin, hi = p.y_max + p.margin;
  return H - (0.15 * H + (y - lo) / (hi - lo) * 0.7 * H);
}

const double reflections[] = {15, 22.5, 30, 37.5, 44};
constexpr double band_lo = 40, band_hi = 42;

// A gtest fatal assertion expands to a plain return, so this helper has to be void and hands its
// results back through the references.
void to_g(double x, double y, double& gx, double& gy) { ASSERT_TRUE(presentation_to_graphics(x, y, gx, gy)); }

// The caller must already have split the main window, since the last step selects pane 2. The
// order of drawing matters: what comes later covers what came before, so the white band hides the
// curves and the frame is drawn after it.
void draw(const Pattern& p) {
  const double bottom = p.y_min - 3 * p.margin, top = p.y_max + p.margin;
  ASSERT_TRUE(set_graphics_area(0, 0, 1, 1));
  ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
  ASSERT_TRUE(set_presentation_area(0.15, 0.15, 0.85, 0.85));
  ASSERT_TRUE(set_presentation_units(p.x_min, bottom, p.x_max, top));
  const int bmp = create_bitmap(W, H);
  ASSERT_GT(bmp, 0);
  ASSERT_TRUE(select_bitmap(bmp));
  ASSERT_TRUE(clear_target());
  ASSERT_TRUE(set_font(101));
  ASSERT_TRUE(set_char_size(0.01, 0.01));
  ASSERT_TRUE(plot_scatter(p.x, p.obs, 14, red));
  ASSERT_TRUE(plot_line(p.x, p.calc, black));
  std::vector<double> diff;
  // The difference curve is shifted to swing around two margins below zero. With a margin near 93
  // it stays between about -215 and -155, clear of the ticks above it (-23 to -70) and of the
  // lower edge at -278.
  for (std::size_t i = 0; i < p.x.size(); ++i) diff.push_back(p.obs[i] - p.calc[i] + p.y_min - 2 * p.margin);
  ASSERT_TRUE(plot_line(p.x, diff, blue));
  // One row of ticks for one phase: from Y_Min - s to Y_Min - 3 s.
  const double s = p.margin / 4;
  ASSERT_TRUE(set_colour(green));
  // draw_line works in graphics units, so both ends of a tick are converted first. Each reflection
  // adds one green polyline, which the first test counts.
  for (const double r : reflections) {
    double gx1, gy1, gx2, gy2;
    to_g(r, p.y_min - s, gx1, gy1);
    to_g(r, p.y_min - 3 * s, gx2, gy2);
    ASSERT_TRUE(draw_line(gx1, gy1, gx2, gy2));
  }
  ASSERT_TRUE(set_colour(white));
  set_fill(Fill_Mode::Solid);
  double ax, ay, bx, by;
  to_g(band_lo, bottom, ax, ay);
  to_g(band_hi, top, bx, by);
  ASSERT_TRUE(draw_rectangle(ax, ay, bx, by));
  set_fill(Fill_Mode::Outline);
  ASSERT_TRUE(set_colour(black));
  ASSERT_TRUE(plot_frame());
  ASSERT_TRUE(set_char_size(0.013333, 0.04));
  Axis_Options axes;
  axes.x_axis_at_set = true;
  axes.x_axis_at = bottom;
  ASSERT_TRUE(plot_axes(axes));
  ASSERT_TRUE(plot_x_label("2Theta"));
  ASSERT_TRUE(plot_y_label("Intensity (arb. units)"));
  ASSERT_TRUE(plot_title("Cycle:  5     Chi2: 1.23      demo.dat"));
  ASSERT_TRUE(select_window(Main_Window, 2));
  ASSERT_TRUE(copy_bitmap(bmp));
}

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
};

Image load_png(const std::string& path) {
  Image im;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    // Flatten onto white whatever the format, as a viewer shows it.
    im.w = cairo_image_surface_get_width(s);
    im.h = cairo_image_surface_get_height(s);
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, im.w, im.h);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(flat);
    const unsigned char* d = cairo_image_surface_get_data(flat);
    const int stride = cairo_image_surface_get_stride(flat);
    for (int j = 0; j < im.h; ++j)
      for (int i = 0; i < im.w; ++i) {
        std::uint32_t v;
        // The row is read through memcpy because the bytes are only known as chars. cairo leaves
        // the top 8 bits of an RGB24 pixel undefined, so they are masked off before pixels are
        // compared.
        std::memcpy(&v, d + j * stride + 4 * i, 4);
        im.rgb.push_back(v & 0xFFFFFF);
      }
    cairo_surface_destroy(flat);
  }
  cairo_surface_destroy(s);
  return im;
}

// Mean absolute channel difference, and the share of pixels off by more than 96
// in some channel.
void compare(const Image& a, const Image& b, double& mean, double& far) {
  double sum = 0;
  long n_far = 0;
  // b is read at a's indices, so both pictures must have the same size; the caller asserts this
  // before the call.
  for (std::size_t k = 0; k < a.rgb.size(); ++k) {
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const int d = std::abs(static_cast<int>((a.rgb[k] >> sh) & 0xFF) - static_cast<int>((b.rgb[k] >> sh) & 0xFF));
      sum += d;
      worst = std::max(worst, d);
    }
    if (worst > 96) ++n_far;
  }
  mean = sum / (3.0 * a.rgb.size());
  far = static_cast<double>(n_far) / a.rgb.size();
}

// A low result means that all three channels are dark. Pure red gives 255, so a coloured pixel
// can't pass for black.
int channel_max(std::uint32_t c) { return std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}); }

}  // namespace

TEST(PlotDemo, DrawsExportsAndMatchesItsVectorForms) {
  test::Harness h;
  ASSERT_TRUE(open_main_window("Quorvane Program", 1000, H));
  ASSERT_TRUE(split_main_window(Split::Left_Right, 0.2));
  int pw = 0, ph = 0;
  ASSERT_TRUE(window_client_size(Main_Window, 2, pw, ph));
  ASSERT_EQ(pw, W);
  ASSERT_EQ(ph, H);
  const Pattern p = pattern();
  draw(p);
  const Target_Ref pane = Target_Ref::window(Main_Window, 2);
  const std::string base = std::string(QV_TEST_OUTPUT_DIR) + "/plot_demo";
  ASSERT_TRUE(write_png(pane, base + ".png"));
  ASSERT_TRUE(write_svg(pane, base + ".svg"));
  ASSERT_TRUE(write_pdf(pane, base + ".pdf"));
  std::printf("plot written: %s.png, .svg, .pdf\n", base.c_str());

  // The display list: 200 red markers where the units put them, and the ticks.
  const Display_List* list = display_list(pane);
  ASSERT_NE(list, nullptr);
  std::vector<Pixel_Point> markers, ticks;
  for (const auto& it : *list) {
    // Colour and symbol together pick out the scatter points. Their points are gathered across
    // items, so the check doesn't depend on how many runs the plot was stored in.
    if (it.kind == Item_Kind::Marker && it.colour == red && it.symbol == 14)
      markers.insert(markers.end(), it.points.begin(), it.points.end());
    if (it.kind == Item_Kind::Polyline && it.colour == green) ticks.push_back(it.points[0]);
    for (const auto& q : it.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  }
  ASSERT_EQ(markers.size(), 200u);
  for (std::size_t i = 0; i < markers.size(); ++i) {
    EXPECT_NEAR(markers[i].x, px_of(p, p.x[i]), 1e-9) << i;
    EXPECT_NEAR(markers[i].y, py_of(p, p.obs[i]), 1e-9) << i;
  }
  ASSERT_EQ(ticks.size(), std::size(reflections));
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_NEAR(ticks[i].x, px_of(p, reflections[i]), 1e-9);
    EXPECT_NEAR(ticks[i].y, py_of(p, p.y_min - p.margin / 4), 1e-9);
  }

  // Pixel probes: red at the centre of the marker farthest from the black
  // line (outside the band), white in the band, black on the frame.
  std::size_t far_i = 0;
  double far_d = -1;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    // One x unit is 560 / 39.8, about 14 pixels. Leaving out one unit on either side of the band
    // keeps markers that the white rectangle partly covers from being chosen.
    if (p.x[i] > band_lo - 1 && p.x[i] < band_hi + 1) continue;
    // The distance is taken in pixels, since what matters is whether the black line runs over the
    // marker's centre. The ripple's 30 units come to about 8 pixels.
    const double d = std::abs(py_of(p, p.obs[i]) - py_of(p, p.calc[i]));
    if (d > far_d) {
      far_d = d;
      far_i = i;
    }
  }
  std::uint32_t c = 0;
  ASSERT_TRUE(target_pixel(pane, static_cast<int>(markers[far_i].x), static_cast<int>(markers[far_i].y), c));
  EXPECT_EQ(c, static_cast<std::uint32_t>(red)) << std::hex << c;
  // Point 155 lies at x = 10 + 0.2 * 155 = 41, the middle of the band. The black curve passes
  // exactly there, so white proves that the band was painted over it.
  ASSERT_TRUE(target_pixel(pane, static_cast<int>(px_of(p, 41)), static_cast<int>(py_of(p, p.calc[155])), c));
  EXPECT_EQ(c, static_cast<std::uint32_t>(white)) << std::hex << c;
  // The frame's left edge is at x = 120, the boundary between pixels 119 and 120. Antialiasing may
  // put the line on either or share it between them, so it is enough that the darker one is dark.
  std::uint32_t c1 = 0, c2 = 0;
  ASSERT_TRUE(target_pixel(pane, static_cast<int>(0.15 * W) - 1, H / 2, c1));
  ASSERT_TRUE(target_pixel(pane, static_cast<int>(0.15 * W), H / 2, c2));
  EXPECT_LE(std::min(channel_max(c1), channel_max(c2)), 128) << std::hex << c1 << " " << c2;

  // The vector snapshots, rasterised by rsvg-convert and pdftoppm, look like the PNG.
  const os::Run_Result r1 = os::run({QV_RSVG_CONVERT, "-o", base + "_svg.png", base + ".svg"}, os::Run_Wait);
  // At 72 dots per inch one PDF point becomes one pixel, which makes the result comparable with
  // the PNG. With -singlefile pdftoppm adds no page number, so the output is named
  // plot_demo_pdf.png.
  const os::Run_Result r2 = os::run({QV_PDFTOPPM, "-png", "-r", "72", "-singlefile", base + ".pdf", base + "_pdf"}, os::Run_Wait);
  ASSERT_EQ(r1.exit_status, 0) << r1.reason;
  ASSERT_EQ(r2.exit_status, 0) << r2.reason;
  const Image png = load_png(base + ".png");
  for (const char* other : {"_svg.png", "_pdf.png"}) {
    const Image im = load_png(base + other);
    ASSERT_EQ(im.w, W) << other;
    ASSERT_EQ(im.h, H) << other;
    double mean = 0, far = 0;
    compare(png, im, mean, far);
    std::printf("%s against the PNG: mean difference %.2f, pixels far off %.2f %%\n", other, mean, 100 * far);
    // poppler strokes thin lines a little heavier than cairo does
    EXPECT_LT(mean, 4.0) << other;
    EXPECT_LT(far, 0.025) << other;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// Drawing the same shape twice in exclusive-or mode must bring back the former pixels, whatever
// lies beneath. The plot serves as a background with many colours.
TEST(PlotDemo, RubberBandInExclusiveOrRestoresEveryBit) {
  test::Harness h;
  int pw = 0, ph = 0;
  ASSERT_TRUE(open_main_window("Main", 500, 300));
  ASSERT_TRUE(split_main_window(Split::Top_Bottom, 0.5));
  ASSERT_TRUE(window_client_size(Main_Window, 2, pw, ph));
  ASSERT_EQ(pw, 500);
  ASSERT_EQ(ph, 150);
  draw(pattern());  // the 800 x 600 bitmap is cut to the pane
  const Target_Ref win = Target_Ref::window(Main_Window, 2);
  auto pixels = [&] {
    std::vector<std::uint32_t> v;
    std::uint32_t c;
    for (int j = 0; j < ph; ++j)
      for (int i = 0; i < pw; ++i) v.push_back(target_pixel(win, i, j, c) ? c : 0xFF000000u);
    return v;
  };
  const auto before = pixels();
  const std::size_t n_items = display_list(win)->size();
  set_xor_mode(true);
  ASSERT_TRUE(set_colour(red));
  // These coordinates rely on the 0 to 1 graphics units that draw() left in force.
  ASSERT_TRUE(draw_rectangle(0.2, 0.3, 0.7, 0.8));
  const auto during = pixels();
  // Without this check the test would also pass if exclusive-or drawing painted nothing at all.
  EXPECT_NE(during, before);
  ASSERT_TRUE(draw_rectangle(0.2, 0.3, 0.7, 0.8));
  ASSERT_TRUE(draw_line(0.1, 0.1, 0.9, 0.77));
  ASSERT_TRUE(draw_line(0.1, 0.1, 0.9, 0.77));
  set_xor_mode(false);
  EXPECT_EQ(pixels(), before);
  // XOR items are in the list but not in the vector snapshots.
  EXPECT_EQ(display_list(win)->size(), n_items + 4);
  EXPECT_TRUE(write_svg(win, std::string(QV_TEST_OUTPUT_DIR) + "/xor.svg"));
}

// Each refused setting must report Error_Bad_Units and also stop later conversions and plots,
// rather than leave the previous good units in use.
TEST(PlotDemo, DegenerateUnitsDrawNothing) {
  test::Harness h;
  ASSERT_TRUE(open_main_window("Main", 200, 100));
  const double xs[] = {1, 2, 3}, ys[] = {1, NAN, 3};
  // The lambdas capture nothing, so they convert to plain function pointers. The last one sets
  // good presentation units first, which leaves the graphics units as the sole cause of its
  // failure.
  const struct { const char* what; bool (*set)(); } cases[] = {
      {"x min = max", [] { return set_presentation_units(5, 0, 5, 1); }},
      {"y min = max", [] { return set_presentation_units(0, 2, 1, 2); }},
      {"log x at 0", [] { return set_presentation_units(0, 1, 10, 2, Axis_Scale::Logarithmic); }},
      {"log y below 0", [] { return set_presentation_units(1, -1, 10, 2, Axis_Scale::Linear, Axis_Scale::Logarithmic); }},
      {"graphics units", [] { set_presentation_units(0, 0, 1, 1); return set_graphics_units(0, 0, 0, 1); }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
    ASSERT_TRUE(select_window(Main_Window));
    ASSERT_TRUE(clear_target());
    // The error is cleared so that the code read below must come from this case and not from the
    // one before.
    clear_error();
    EXPECT_FALSE(c.set()) << c.what;
    EXPECT_EQ(error_code(), Error_Bad_Units) << c.what;
    double gx = 0, gy = 0;
    EXPECT_FALSE(presentation_to_graphics(2, 2, gx, gy)) << c.what;
    EXPECT_FALSE(plot_scatter(xs, ys, 14, red)) << c.what;
    EXPECT_FALSE(plot_line(xs, ys, black)) << c.what;
    EXPECT_FALSE(plot_axes()) << c.what;
    EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->size(), 1u) << c.what;  // the clear only
  }
  // Good units: the NaN point is skipped, the line broken there.
  ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
  ASSERT_TRUE(set_presentation_units(0, 0, 4, 4));
  ASSERT_TRUE(plot_scatter(xs, ys, 14, red));
  ASSERT_TRUE(plot_line(xs, ys, black));
  // The clear and one run of two markers; the line's pieces are single points.
  ASSERT_EQ(display_list(Target_Ref::window(Main_Window))->size(), 2u);
  EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->back().points.size(), 2u);
  // A lone byte B0 is the Latin-1 degree sign and becomes the two bytes C2 B0. Text that is
  // already valid UTF-8, as in the next check, must come back unchanged and not be encoded twice.
  EXPECT_EQ(utf8_text("2\xb0 Theta"), "2\xc2\xb0 Theta");
  EXPECT_EQ(utf8_text("2\xc2\xb0 ok"), "2\xc2\xb0 ok");
}
