// Long solid polylines on raster targets are stroked through fewer points;
// the picture stays that of every point to within the rounding of the
// antialiasing, and dashed lines and vector surfaces keep every point.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/guikit/paint.h"

using namespace qv::guikit;
using namespace qv::guikit::detail;

namespace {

constexpr int W = 600, H = 300;

cairo_surface_t* white() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

// The item as the kit paints it, and every point stroked by cairo itself
// (black, the item's width, dashed 6-4 when asked).
void paint_both(const Draw_Item& it, cairo_surface_t*& kit, cairo_surface_t*& all, bool dashed = false) {
  kit = white();
  cairo_t* cr = cairo_create(kit);
  paint_item(cr, it);
  cairo_destroy(cr);
  all = white();
  cr = cairo_create(all);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, it.line_width);
  const double dashes[] = {6, 4};
  if (dashed) cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, it.points[0].x, it.points[0].y);
  for (std::size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(kit);
  cairo_surface_flush(all);
}

struct Difference {
  long differing = 0;  // pixels with a channel more than 40 levels apart
  long painted = 0;    // pixels not white when every point is stroked
  double mean = 0;     // mean absolute channel difference over painted pixels
};

Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  const int stride = cairo_image_surface_get_stride(a);
  Difference d;
  double sum = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* u = pa + y * stride + 4 * x;
      const unsigned char* v = pb + y * stride + 4 * x;
      if (v[0] == 255 && v[1] == 255 && v[2] == 255 && u[0] == 255 && u[1] == 255 && u[2] == 255) continue;
      ++d.painted;
      int most = 0;
      for (int c = 0; c < 3; ++c) {
        most = std::max(most, std::abs(u[c] - v[c]));
        sum += std::abs(u[c] - v[c]);
      }
      if (most > 40) ++d.differing;
    }
  d.mean = d.painted ? sum / (3.0 * static_cast<double>(d.painted)) : 0;
  return d;
}

// A profile of 20,000 points across 580 pixels: two sharp peaks, a slow
// wave and noise, as a diffraction pattern drawn at full width.
Draw_Item dense_profile(Line_Style style, double width) {
  Draw_Item it;
  it.kind = Item_Kind::Polyline;
  it.colour = 0;
  it.line_width = width;
  it.style = style;
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 0.6);
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double x = 10 + 580.0 * i / (n - 1);
    const double a = (x - 200) / 3, b = (x - 420) / 6;
    const double y = 280 - 250 * std::exp(-a * a) - 120 * std::exp(-b * b) - 10 * std::sin(x / 15) + noise(rng);
    it.points.push_back({x, y});
  }
  return it;
}

}  // namespace

TEST(PolylineSimplify, ADenseProfileLooksAsWithEveryPoint) {
  for (double width : {1.0, 2.0}) {
    cairo_surface_t *kit = nullptr, *all = nullptr;
    paint_both(dense_profile(Line_Style::Solid, width), kit, all);
    const Difference d = compare(kit, all);
    // Measured: mean 0.61 (width 1) and 0.67 (width 2) levels, 0.2 % of the
    // painted pixels beyond 40 levels; a 7.5-degree turn limit gave 12 and
    // 16 levels (the mitred joins of the noise moved), which this catches.
    EXPECT_GT(d.painted, 2000);
    EXPECT_LT(d.mean, 3.0) << "width " << width;
    EXPECT_LT(d.differing, d.painted / 200) << "width " << width;
    std::printf("width %.0f: %ld painted, mean %.3f, %ld beyond 40 levels\n", width, d.painted, d.mean, d.differing);
    cairo_surface_destroy(kit);
    cairo_surface_destroy(all);
  }
}

TEST(PolylineSimplify, DashedLinesKeepEveryPoint) {
  // Dashes follow the path's length, so a dropped point would move them:
  // the item must equal cairo's own dashed stroke through every point.
  cairo_surface_t *kit = nullptr, *all = nullptr;
  paint_both(dense_profile(Line_Style::Dashed, 1.0), kit, all, true);
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(kit), cairo_image_surface_get_data(all),
                        static_cast<std::size_t>(cairo_image_surface_get_stride(kit)) * H),
            0);
  cairo_surface_destroy(kit);
  cairo_surface_destroy(all);
}
