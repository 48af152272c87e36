// Markers stamped from the cache of pre-drawn pictures look like markers
// drawn in place, within a stated tolerance, on raster surfaces; vector
// surfaces keep the real shapes.
#include <cairo-svg.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/guikit/marker_table.h"
#include "platform/guikit/paint.h"

using namespace qv::guikit;
using namespace qv::guikit::detail;

namespace {

constexpr int Side = 64;

// The item painted onto a white raster surface, stamped or drawn in place.
cairo_surface_t* painted(const Draw_Item& it, bool stamped) {
  set_marker_stamps(stamped);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  paint_item(cr, it);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  set_marker_stamps(true);
  return s;
}

struct Difference {
  double mean = 0;  // over the channels of the pixels either picture paints
  int most = 0;
  int painted = 0;  // pixels not white in the picture drawn in place
};

Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  const int stride = cairo_image_surface_get_stride(a);
  Difference d;
  long sum = 0, channels = 0;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      const unsigned char* u = pa + y * stride + 4 * x;
      const unsigned char* v = pb + y * stride + 4 * x;
      const bool white_u = u[0] == 255 && u[1] == 255 && u[2] == 255;
      const bool white_v = v[0] == 255 && v[1] == 255 && v[2] == 255;
      if (!white_v) ++d.painted;
      if (white_u && white_v) continue;
      for (int c = 0; c < 3; ++c) {
        const int e = std::abs(u[c] - v[c]);
        sum += e;
        d.most = std::max(d.most, e);
        ++channels;
      }
    }
  d.mean = channels > 0 ? static_cast<double>(sum) / channels : 0;
  return d;
}

Draw_Item marker(int symbol, double x, double y, double size, double line_width) {
  Draw_Item it;
  it.kind = Item_Kind::Marker;
  it.points = {{x, y}};
  it.symbol = symbol;
  it.size = size;
  it.line_width = line_width;
  it.colour = 0x2080E0;   // R + 256 G + 65536 B
  it.colour2 = 0x30C0F0;  // the inside of the two-colour symbols
  return it;
}

}  // namespace

// Every symbol at sizes and sub-pixel positions that put the centre between
// the stamps' phases: the mean absolute difference over the pixels either
// picture paints stays below 4.5 levels of 255 (measured: at most 3.92, a
// 2 x 2 dot whose centre the phases move by 1/32 pixel; the larger
// markers stay below 2), no pixel differs by more than 32 levels
// (measured: at most 24, an edge pixel), and the stamped marker paints
// where the drawn one does.
TEST(MarkerStamps, StampedMarkersMatchTheDrawnOnes) {
  const struct {
    double x, y;
  } places[] = {{30, 30}, {30.5, 30.5}, {30.3, 29.71}, {31.06, 30.94}, {29.97, 30.031}};
  const double sizes[] = {3, 7, 12.5, 30};
  const double widths[] = {1, 2.5};
  double worst_mean = 0;
  int worst_pixel = 0;
  for (const auto& row : marker_rows)
    for (double size : sizes)
      for (double width : widths)
        for (const auto& p : places) {
          const Draw_Item it = marker(row.number, p.x, p.y, size, width);
          cairo_surface_t* stamped = painted(it, true);
          cairo_surface_t* drawn = painted(it, false);
          const Difference d = compare(stamped, drawn);
          cairo_surface_destroy(stamped);
          cairo_surface_destroy(drawn);
          SCOPED_TRACE("symbol " + std::to_string(row.number) + " size " + std::to_string(size) + " width " +
                       std::to_string(width) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
          EXPECT_GT(d.painted, 0);
          EXPECT_LT(d.mean, 4.5);
          EXPECT_LE(d.most, 32);
          worst_mean = std::max(worst_mean, d.mean);
          worst_pixel = std::max(worst_pixel, d.most);
        }
  std::printf("stamped vs drawn: worst mean %.3f, worst pixel %d\n", worst_mean, worst_pixel);
}

// A clip cuts a stamped marker as it cuts a drawn one; markers too big for
// a stamp and the exclusive-or mask (no antialiasing) are drawn in place.
TEST(MarkerStamps, ClipsBigMarkersAndTheXorMaskAreKept) {
  Draw_Item clipped = marker(9, 30.4, 30.2, 20, 1);
  clipped.clipped = true;
  clipped.clip[0] = 25;
  clipped.clip[1] = 10;
  clipped.clip[2] = 50;
  clipped.clip[3] = 32.5;
  Draw_Item big = marker(4, 32, 32, 150, 2);
  for (const Draw_Item& it : {clipped, big}) {
    cairo_surface_t* stamped = painted(it, true);
    cairo_surface_t* drawn = painted(it, false);
    const Difference d = compare(stamped, drawn);
    EXPECT_LT(d.mean, 4.5);
    EXPECT_LE(d.most, 32);
    // Nothing outside the clip.
    const unsigned char* px = cairo_image_surface_get_data(stamped);
    const int stride = cairo_image_surface_get_stride(stamped);
    if (it.clipped) {
      EXPECT_EQ(px[20 * stride + 4 * 22], 255);  // left of the clip
      EXPECT_EQ(px[40 * stride + 4 * 30], 255);  // below it
    }
    cairo_surface_destroy(stamped);
    cairo_surface_destroy(drawn);
  }
  Draw_Item x = marker(10, 30.5, 30.5, 9, 1);
  x.xor_mode = true;
  cairo_surface_t* a = painted(x, false);
  cairo_surface_t* b = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
  cairo_t* cr = cairo_create(b);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  paint_xor(b, x);
  cairo_surface_flush(b);
  cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
  cr = cairo_create(c);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  set_marker_stamps(false);
  paint_xor(c, x);
  set_marker_stamps(true);
  cairo_surface_flush(c);
  const Difference d = compare(b, c);
  EXPECT_EQ(d.most, 0);  // the mask is drawn in place, without antialiasing
  EXPECT_GT(d.painted, 0);
  for (cairo_surface_t* s : {a, b, c}) cairo_surface_destroy(s);
}

// Stamps composited by hand give the bytes cairo's compositing gives, over
// a background of every level (so that the rounding of each channel is
// exercised), for every symbol, sub-pixel phase, colour and size; near the
// surface's edge or a clipping rectangle the hand path declines and the
// item is painted as before.
TEST(MarkerStamps, StampsCompositedByHandEqualCairosBytes) {
  auto background = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
    cairo_surface_flush(s);
    unsigned char* p = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) {
        auto* q = reinterpret_cast<std::uint32_t*>(p + y * stride) + x;
        const std::uint32_t r = (x * 4 + y) & 0xFF, g = (y * 4 + 3 * x) & 0xFF, b = (x * y) & 0xFF;
        *q = 0xFF000000u | r << 16 | g << 8 | b;
      }
    cairo_surface_mark_dirty(s);
    return s;
  };
  const struct {
    double x, y;
    bool clipped;
  } places[] = {{30, 30, false}, {30.47, 29.2, false}, {31.06, 30.94, false}, {2.3, 30, false},
                {61.5, 62.2, false}, {30.4, 30.2, true}};
  const std::uint32_t colours[] = {0x2080E0, 0x000000, 0xFFFFFF, 0x7F017F};
  int by_hand = 0, declined = 0;
  for (const auto& row : marker_rows)
    for (double size : {3.0, 9.5, 21.0})
      for (std::uint32_t colour : colours)
        for (const auto& p : places) {
          Draw_Item it = marker(row.number, p.x, p.y, size, 1.5);
          it.colour = colour;
          if (p.clipped) {
            it.clipped = true;
            it.clip[0] = 25;
            it.clip[1] = 10;
            it.clip[2] = 50;
            it.clip[3] = 32.5;
          }
          cairo_surface_t* a = background();
          cairo_surface_t* b = background();
          cairo_t* cr = cairo_create(a);
          paint_item(cr, it);
          cairo_destroy(cr);
          if (paint_marker_direct(b, it)) {
            ++by_hand;
          } else {
            ++declined;
            cr = cairo_create(b);
            paint_item(cr, it);
            cairo_destroy(cr);
          }
          cairo_surface_flush(a);
          cairo_surface_flush(b);
          const int stride = cairo_image_surface_get_stride(a);
          EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                                static_cast<std::size_t>(stride) * Side),
                    0)
              << "symbol " << row.number << " size " << size << " colour " << colour << " at " << p.x << ", " << p.y;
          cairo_surface_destroy(a);
          cairo_surface_destroy(b);
        }
  EXPECT_GT(by_hand, 0);
  EXPECT_GT(declined, 0);  // the edge, the clip and the largest markers
}

// On a vector surface a marker stays a path, never a picture.
TEST(MarkerStamps, VectorSurfacesKeepTheShapes) {
  std::string svg;
  cairo_surface_t* s = cairo_svg_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &svg, Side, Side);
  cairo_t* cr = cairo_create(s);
  paint_item(cr, marker(221, 30.3, 30.6, 12, 1));
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  EXPECT_NE(svg.find("<path"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
}

namespace {

Draw_Item disc(double x, double y, double r, Fill_Mode fill = Fill_Mode::Solid) {
  Draw_Item it;
  it.kind = Item_Kind::Ellipse;
  it.points = {{x, y}, {r, r}};
  it.fill = fill;
  it.colour = 0x2080E0;
  return it;
}

cairo_surface_t* white() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

}  // namespace

// Small solid ellipses (the dots of scatter plots) composited from their
// stamps look like ellipses filled in place: below a mean of 4.5 and at
// most 32 levels at any pixel, as the markers (measured: printed); an
// outline, a hatch, the exclusive-or mode and an ellipse too big for a
// stamp are left to paint_item; one wholly off the surface paints nothing.
TEST(MarkerStamps, StampedDiscsMatchTheFilledOnes) {
  const struct {
    double x, y;
  } places[] = {{30, 30}, {30.5, 30.5}, {30.3, 29.71}, {31.06, 30.94}, {29.97, 30.031}};
  double worst_mean = 0;
  int worst_pixel = 0;
  for (double r : {0.5, 0.9, 2.5, 7.0, 20.0})
    for (const auto& p : places) {
      Draw_Item it = disc(p.x, p.y, r);
      it.points[1].y = r * 0.8;  // an ellipse, not only circles
      cairo_surface_t* drawn = white();
      cairo_t* cr = cairo_create(drawn);
      paint_item(cr, it);
      cairo_destroy(cr);
      cairo_surface_flush(drawn);
      cairo_surface_t* stamped = white();
      ASSERT_TRUE(paint_disc_direct(stamped, it)) << "radius " << r;
      cairo_surface_flush(stamped);
      const Difference d = compare(stamped, drawn);
      SCOPED_TRACE("radius " + std::to_string(r) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
      EXPECT_GT(d.painted, 0);
      EXPECT_LT(d.mean, 4.5);
      EXPECT_LE(d.most, 32);
      worst_mean = std::max(worst_mean, d.mean);
      worst_pixel = std::max(worst_pixel, d.most);
      cairo_surface_destroy(drawn);
      cairo_surface_destroy(stamped);
    }
  std::printf("stamped vs filled discs: worst mean %.3f, worst pixel %d\n", worst_mean, worst_pixel);

  cairo_surface_t* s = white();
  Draw_Item x = disc(30, 30, 3);
  x.xor_mode = true;
  for (const Draw_Item& it : {disc(30, 30, 3, Fill_Mode::Outline), disc(30, 30, 3, Fill_Mode::Hatched), x,
                              disc(30, 30, 40), disc(1.5, 30, 3)})
    EXPECT_FALSE(paint_disc_direct(s, it)) << "left to paint_item";
  set_marker_stamps(false);
  EXPECT_FALSE(paint_disc_direct(s, disc(30, 30, 3)));
  set_marker_stamps(true);
  EXPECT_TRUE(paint_disc_direct(s, disc(-20, 30, 3)));
  EXPECT_TRUE(paint_disc_direct(s, disc(30, Side + 9, 3)));
  cairo_surface_flush(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  for (int i = 0; i < cairo_image_surface_get_stride(s) * Side; ++i) ASSERT_EQ(px[i], 255) << "byte " << i;
  cairo_surface_destroy(s);
}
