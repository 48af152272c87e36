// Long solid polylines that cross each pixel row many times are stroked on
// raster targets in vertical bands, each under its own clip. The picture
// must be the one stroke's to within the antialiasing, nearly untouched
// where the one stroke leaves the target alone, and dashed lines, vector surfaces and contexts
// that are scaled or moved by part of a pixel keep the one stroke exactly.
#include <cairo-svg.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/guikit/paint.h"

using namespace qv::guikit;
using namespace qv::guikit::detail;

namespace {

constexpr int W = 840, H = 300;

// Every vertex of these curves turns back on the one before it, so the
// raster simplification keeps every point and cairo's own stroke through
// all of them is the one-stroke picture.

// 3,000 points that swing between the top and bottom of the picture with
// noise, a quarter of a pixel apart: each row is crossed thousands of times.
Draw_Item noisy_swings(double width, Line_Style style = Line_Style::Solid) {
  Draw_Item it;
  it.kind = Item_Kind::Polyline;
  it.colour = 0;
  it.line_width = width;
  it.style = style;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-15, 15);
  for (int i = 0; i < 3000; ++i) it.points.push_back({20 + 0.26 * i, (i % 2 ? 260 : 40) + noise(rng)});
  return it;
}

// A switchback: strokes of 30-58 pixels to the right and back, six pixels
// down (or up) each, so every vertex is a sharp sideways turn whose mitre
// reaches up to about 24 pixels past it at width 5, across band edges.
Draw_Item switchback(double width) {
  Draw_Item it;
  it.kind = Item_Kind::Polyline;
  it.colour = 0;
  it.line_width = width;
  it.style = Line_Style::Solid;
  for (int i = 0; i < 3000; ++i) {
    const double a = 10 + 0.25 * i;
    const double x = i % 2 ? a + 30 + 7 * (i / 2 % 5) : a;
    const int phase = i % 40;
    const double y = 90 + 6 * (phase < 20 ? phase : 40 - phase);
    it.points.push_back({x, y});
  }
  return it;
}

cairo_surface_t* white(int w = W, int h = H) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

struct Stroke_Setting {
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  double mitre_limit = 10;  // cairo's default
  double dx = 0, dy = 0, scale = 1;
};

void prepare(cairo_t* cr, const Stroke_Setting& s) {
  cairo_set_line_join(cr, s.join);
  cairo_set_line_cap(cr, s.cap);
  cairo_set_miter_limit(cr, s.mitre_limit);
  cairo_translate(cr, s.dx, s.dy);
  cairo_scale(cr, s.scale, s.scale);
}

// The item as the kit paints it.
void paint_kit(cairo_surface_t* target, const Draw_Item& it, const Stroke_Setting& s) {
  cairo_t* cr = cairo_create(target);
  prepare(cr, s);
  paint_item(cr, it);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

// One stroke through every point by cairo itself (dashed 6-4 when asked).
void paint_one_stroke(cairo_surface_t* target, const Draw_Item& it, const Stroke_Setting& s) {
  cairo_t* cr = cairo_create(target);
  prepare(cr, s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, it.line_width);
  const double dashes[] = {6 * std::max(1.0, it.line_width), 4 * std::max(1.0, it.line_width)};
  if (it.style == Line_Style::Dashed) cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, it.points[0].x, it.points[0].y);
  for (std::size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

bool same_bytes(cairo_surface_t* a, cairo_surface_t* b) {
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                         static_cast<std::size_t>(cairo_image_surface_get_height(a))) == 0;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

TEST(BandedStrokes, TheBandedPictureIsTheOneStrokeToWithinTheAntialiasing) {
  struct Case {
    const char* name;
    Draw_Item item;
    Stroke_Setting setting;
  };
  Stroke_Setting round, bevel, tight;
  round.join = CAIRO_LINE_JOIN_ROUND;
  round.cap = CAIRO_LINE_CAP_ROUND;
  bevel.join = CAIRO_LINE_JOIN_BEVEL;
  bevel.cap = CAIRO_LINE_CAP_SQUARE;
  tight.mitre_limit = 2;
  Stroke_Setting moved;  // a whole-pixel move keeps the bands on pixel edges
  moved.dx = 3;
  moved.dy = -2;
  const Case cases[] = {
      {"noisy, width 1, mitre", noisy_swings(1), {}},
      {"noisy, width 5, mitre", noisy_swings(5), {}},
      {"noisy, width 3, round", noisy_swings(3), round},
      {"switchback, width 1, mitre", switchback(1), {}},
      {"switchback, width 5, mitre", switchback(5), {}},
      {"switchback, width 5, mitre limit 2", switchback(5), tight},
      {"switchback, width 5, round", switchback(5), round},
      {"switchback, width 5, bevel, square caps", switchback(5), bevel},
      {"switchback, width 2, moved 3 -2", switchback(2), moved},
  };
  // Measured: at most 17 levels off in any channel, 1/15 of full scale,
  // which is one of the 15 sub-rows the scan converter samples a pixel row
  // with when edges start or end in it (near-horizontal thin edges, where
  // the bands change which rows are sampled); pixels the one stroke leaves
  // white are at most 4 levels off. A mitre cut at a band edge shows as up
  // to 255 levels.
  constexpr int Tolerance = 17, Outside_Tolerance = 6;
  long any_difference = 0;
  for (const Case& c : cases) {
    cairo_surface_t* kit = white();
    cairo_surface_t* one = white();
    paint_kit(kit, c.item, c.setting);
    paint_one_stroke(one, c.item, c.setting);
    const unsigned char* pk = cairo_image_surface_get_data(kit);
    const unsigned char* po = cairo_image_surface_get_data(one);
    const int stride = cairo_image_surface_get_stride(kit);
    int worst = 0, worst_outside = 0;
    long differing = 0, outside = 0, painted = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const unsigned char* k = pk + y * stride + 4 * x;
        const unsigned char* o = po + y * stride + 4 * x;
        const bool untouched = o[0] == 255 && o[1] == 255 && o[2] == 255;
        if (!untouched) ++painted;
        if (std::memcmp(k, o, 4) == 0) continue;
        ++differing;
        if (untouched) ++outside;
        if (untouched)
          for (int ch = 0; ch < 4; ++ch) worst_outside = std::max(worst_outside, std::abs(k[ch] - o[ch]));
        for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(k[ch] - o[ch]));
      }
    std::printf("%-40s %7ld painted, %6ld differ, worst %d levels, %ld outside by %d\n", c.name, painted, differing,
                worst, outside, worst_outside);
    EXPECT_GT(painted, 20000) << c.name;
    EXPECT_LE(worst, Tolerance) << c.name;
    EXPECT_LE(worst_outside, Outside_Tolerance) << c.name << ": " << outside << " pixels the one stroke leaves white";
    any_difference += differing;
    cairo_surface_destroy(kit);
    cairo_surface_destroy(one);
  }
  // The bands were drawn at all: the antialiasing differs somewhere.
  EXPECT_GT(any_difference, 0);
}

TEST(BandedStrokes, DashedScaledAndPartPixelMovesKeepTheOneStroke) {
  struct Case {
    const char* name;
    Draw_Item item;
    Stroke_Setting setting;
  };
  Stroke_Setting half, scaled;
  half.dx = 0.5;
  half.dy = 0.25;
  scaled.scale = 0.5;
  const Case cases[] = {
      {"dashed", noisy_swings(1, Line_Style::Dashed), {}},
      {"moved by part of a pixel", noisy_swings(2), half},
      {"scaled", switchback(5), scaled},
  };
  for (const Case& c : cases) {
    cairo_surface_t* kit = white();
    cairo_surface_t* one = white();
    paint_kit(kit, c.item, c.setting);
    paint_one_stroke(one, c.item, c.setting);
    EXPECT_TRUE(same_bytes(kit, one)) << c.name;
    cairo_surface_destroy(kit);
    cairo_surface_destroy(one);
  }
}

TEST(BandedStrokes, VectorSurfacesGetOnePath) {
  // The SVG of the kit's item is that of cairo's one stroke, byte for byte.
  auto svg = [](bool kit) {
    std::string out;
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(append, &out, W, H);
    const Draw_Item it = noisy_swings(1);
    cairo_t* cr = cairo_create(s);
    if (kit) {
      paint_item(cr, it);
    } else {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, it.line_width);
      cairo_move_to(cr, it.points[0].x, it.points[0].y);
      for (std::size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return out;
  };
  // Each surface has its own number in the file; the rest must agree.
  auto unnumbered = [](std::string t) {
    const std::size_t at = t.find("id=\"surface");
    if (at != std::string::npos) t.erase(at, t.find('"', at + 4) - at);
    return t;
  };
  const std::string kit = unnumbered(svg(true)), one = unnumbered(svg(false));
  EXPECT_GT(kit.size(), 3000u * 4);
  EXPECT_EQ(kit, one);
}
