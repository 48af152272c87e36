// Areas, arrows, two-colour markers, fonts and styles, clipping and
// drawing fields, checked through the display list and the pixels.
#include "platform/guikit/shapes.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit/paint.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;

namespace {

constexpr int red = 0x0000FF, blue = 0xFF0000, black = 0, white = 0xFFFFFF, yellow = 0x00FFFF;

// A 200 x 100 bitmap with units 0..2 across and 0..1 up: one unit is 100
// pixels both ways, and graphics (x, y) lies at pixel (100 x, 100 - 100 y).
Target_Ref canvas() {
  const int b = create_bitmap(200, 100);
  EXPECT_TRUE(select_bitmap(b));
  EXPECT_TRUE(set_graphics_area(0, 0, 1, 1));
  EXPECT_TRUE(set_graphics_units(0, 0, 2, 1));
  EXPECT_TRUE(clear_target());
  return Target_Ref::of_bitmap(b);
}

std::uint32_t px(const Target_Ref& t, double gx, double gy) {
  std::uint32_t c = 0xDEADBEEF;
  EXPECT_TRUE(target_pixel(t, static_cast<int>(std::floor(100 * gx)), static_cast<int>(std::floor(100 - 100 * gy)), c));
  return c;
}

int count_colour(const Target_Ref& t, std::uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      std::uint32_t c = 0;
      if (target_pixel(t, i, j, c) && c == colour) ++n;
    }
  return n;
}

}  // namespace

TEST(Shapes, LineStyleCodes) {
  const struct { int code; bool ok; Line_Style style; } styles[] = {
      {0, true, Line_Style::Solid},    {1, true, Line_Style::Dotted},   {2, true, Line_Style::Dashed},
      {3, true, Line_Style::Dash_Dot}, {4, true, Line_Style::Dash_Dot_Dot}, {-1, false, Line_Style::Solid},
      {5, false, Line_Style::Solid},
  };
  for (const auto& c : styles) {
    Line_Style s = Line_Style::Dashed;
    EXPECT_EQ(line_style_from_code(c.code, s), c.ok) << c.code;
    EXPECT_EQ(s, c.style) << c.code;
  }
  const struct { int code; bool ok; Line_Style style; } types[] = {
      {1, true, Line_Style::Solid}, {2, true, Line_Style::Dotted}, {3, true, Line_Style::Dashed},
      {4, true, Line_Style::Dash_Dot}, {0, false, Line_Style::Solid},
  };
  for (const auto& c : types) {
    Line_Style s = Line_Style::Dashed;
    EXPECT_EQ(line_type_from_code(c.code, s), c.ok) << c.code;
    EXPECT_EQ(s, c.style) << c.code;
  }
  // Dot-dot-dash is drawn with gaps: a horizontal line is neither whole nor empty.
  test::Harness h;
  const Target_Ref t = canvas();
  set_line_style(Line_Style::Dash_Dot_Dot);
  ASSERT_TRUE(set_line_width(2));
  ASSERT_TRUE(set_colour(black));
  ASSERT_TRUE(draw_line(0.1, 0.5, 1.9, 0.5));
  const int on = count_colour(t, black, 10, 50, 190, 51);
  EXPECT_GT(on, 40);
  EXPECT_LT(on, 150);
}

TEST(Shapes, AreasAreOutlinedFilledOrHatched) {
  test::Harness h;
  const Target_Ref t = canvas();
  const double xs[] = {0.1, 0.9, 0.5}, ys[] = {0.1, 0.1, 0.9};
  ASSERT_TRUE(set_colour(red));
  set_fill(Fill_Mode::Outline);
  ASSERT_TRUE(draw_polygon(xs, ys));
  EXPECT_EQ(px(t, 0.5, 0.4), static_cast<std::uint32_t>(white)) << "an outline leaves the inside";
  set_fill(Fill_Mode::Solid);
  const double xs2[] = {1.1, 1.9, 1.5}, ys2[] = {0.1, 0.1, 0.9};
  ASSERT_TRUE(draw_polygon(xs2, ys2));
  EXPECT_EQ(px(t, 1.5, 0.4), static_cast<std::uint32_t>(red));
  // Hatched: both the colour and white inside, the colour on the edge.
  ASSERT_TRUE(clear_target());
  set_fill(Fill_Mode::Hatched);
  ASSERT_TRUE(set_hatch(Hatch_Style::Horizontal, 5));
  ASSERT_TRUE(draw_rectangle(0.2, 0.2, 0.8, 0.8));
  const int inside = count_colour(t, red, 25, 25, 75, 75), all = 50 * 50;
  EXPECT_GT(inside, all / 10);
  EXPECT_LT(inside, all / 2);
  EXPECT_FALSE(set_hatch(Hatch_Style::Cross, 1));
  // Circles are round in pixels whatever the units; ellipses take both radii.
  ASSERT_TRUE(clear_target());
  ASSERT_TRUE(set_graphics_units(0, 0, 2, 2));  // 100 pixels a unit across, 50 up
  set_fill(Fill_Mode::Solid);
  ASSERT_TRUE(draw_circle(1, 1, 0.4));  // 40 pixels round the centre pixel (100, 50)
  const Display_List& l = *display_list(t);
  ASSERT_EQ(l.back().kind, Item_Kind::Ellipse);
  EXPECT_DOUBLE_EQ(l.back().points[1].x, 40);
  EXPECT_DOUBLE_EQ(l.back().points[1].y, 40);
  ASSERT_TRUE(draw_ellipse(1, 1, 0.4, 0.4));
  EXPECT_DOUBLE_EQ(display_list(t)->back().points[1].y, 20);
  std::uint32_t c = 0;
  ASSERT_TRUE(target_pixel(t, 100, 50 + 35, c));
  EXPECT_EQ(c, static_cast<std::uint32_t>(red));
  ASSERT_TRUE(target_pixel(t, 100, 50 + 45, c));
  EXPECT_EQ(c, static_cast<std::uint32_t>(white));
  EXPECT_FALSE(draw_polygon(std::span<const double>(xs, 2), std::span<const double>(ys, 2)));
}

// A filled circle smaller than a pixel is drawn a pixel round, so a dot of
// a tenth of a pixel (a lattice node far out) shows in its colour on a black
// background instead of a near-black speck; wherever it lies in its pixel.
TEST(Shapes, AFilledDotSmallerThanAPixelShowsItsColour) {
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_background_colour(black));
  ASSERT_TRUE(clear_target());
  ASSERT_TRUE(set_colour(0x00FF00));
  set_fill(Fill_Mode::Solid);
  const double at[][2] = {{0.505, 0.505}, {1.0, 0.5}, {1.5, 0.2}};  // a pixel's centre, its corner, on its edge
  for (const auto& p : at) {
    ASSERT_TRUE(draw_circle(p[0], p[1], 0.001));  // a tenth of a pixel
    int brightest = 0;
    const int cx = static_cast<int>(std::floor(100 * p[0])), cy = static_cast<int>(std::floor(100 - 100 * p[1]));
    for (int j = cy - 2; j <= cy + 2; ++j)
      for (int i = cx - 2; i <= cx + 2; ++i) {
        std::uint32_t c = 0;
        ASSERT_TRUE(target_pixel(t, i, j, c));
        brightest = std::max(brightest, static_cast<int>((c >> 8) & 0xFF));
        EXPECT_EQ(c & 0xFF00FF, 0u) << "only green";
      }
    EXPECT_GE(brightest, 160) << "the dot at " << p[0] << ", " << p[1];
  }
}

TEST(Shapes, ArrowsEndInTheirHead) {
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_colour(blue));
  const struct { int code; Arrow_Head head; Item_Kind tip; Fill_Mode fill; } cases[] = {
      {1, Arrow_Head::Open, Item_Kind::Polyline, Fill_Mode::Outline},
      {2, Arrow_Head::Closed, Item_Kind::Polygon, Fill_Mode::Outline},
      {3, Arrow_Head::Filled, Item_Kind::Polygon, Fill_Mode::Solid},
  };
  for (const auto& c : cases) {
    Arrow_Head a = Arrow_Head::Filled;
    ASSERT_TRUE(arrow_head_from_code(c.code, a));
    EXPECT_EQ(a, c.head);
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(draw_arrow(0.2, 0.5, 1.2, 0.5, a, 0.15));
    const Display_List& l = *display_list(t);
    ASSERT_EQ(l.size(), 3u) << c.code;  // the clear, the shaft, the head
    EXPECT_EQ(l[2].kind, c.tip);
    EXPECT_EQ(l[2].fill, c.fill);
    ASSERT_EQ(l[2].points.size(), 3u);
    EXPECT_DOUBLE_EQ(l[2].points[1].x, 120);  // the tip at the end point
    EXPECT_DOUBLE_EQ(l[2].points[1].y, 50);
    // 15 pixels long, opening 30 degrees to each side.
    EXPECT_NEAR(l[2].points[0].x, 120 - 15 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(std::abs(l[2].points[0].y - 50), 15 * std::sin(M_PI / 6), 1e-9);
  }
  Arrow_Head a;
  EXPECT_FALSE(arrow_head_from_code(7, a));
}

TEST(Shapes, TwoColourMarkersAndTextStyles) {
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_char_size(0.1, 0.2));  // markers 20 pixels high
  ASSERT_TRUE(set_colour(black));
  ASSERT_TRUE(set_second_colour(yellow));
  for (int sym = 221; sym <= 227; ++sym) {
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(draw_marker(1, 0.5, sym));
    EXPECT_EQ(px(t, 1.0, 0.5), static_cast<std::uint32_t>(yellow)) << sym << ": filled with the second colour";
    EXPECT_GT(count_colour(t, black, 85, 35, 115, 65), 10) << sym << ": outlined in the first";
  }
  // Styles: bold covers more, underline reaches below the baseline, opaque
  // fills the box behind in the second colour.
  auto ink = [&](int style) {
    EXPECT_TRUE(clear_target());
    EXPECT_TRUE(set_text_font(102, style, 0.04, 0.4));
    EXPECT_TRUE(draw_text(0.1, 0.4, "Hello"));
    return std::make_pair(count_colour(t, black, 0, 0, 200, 100), count_colour(t, yellow, 0, 0, 200, 100));
  };
  const auto plain = ink(0), bold = ink(Text_Bold), under = ink(Text_Underline), opaque = ink(Text_Opaque);
  EXPECT_GT(bold.first, plain.first * 1.2);
  EXPECT_GT(under.first, plain.first);
  EXPECT_EQ(plain.second, 0);
  EXPECT_GT(opaque.second, 200);
  EXPECT_EQ(display_list(t)->back().text_style, Text_Opaque);
  EXPECT_FALSE(set_text_style(16));
  EXPECT_FALSE(set_text_font(105, 0, 0.1, 0.1));
  EXPECT_EQ(display_list(t)->back().font, 102) << "a refused call changes nothing";
}

TEST(Shapes, SymbolFontMapsLettersAndSigns) {
  const struct { const char* in; const char* out; } cases[] = {
      {"abgD", "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\x94"},       // alpha beta gamma Delta
      {"2q", "2\xCE\xB8"},                                 // digits stay
      {"\xB0\xB1", "\xC2\xB0\xC2\xB1"},                    // Latin-1 bytes: degree, plus-minus
      {"\xC2\xB4", "\xC3\x97"},                            // UTF-8 0xB4: times
      {"\xCE\xB1", "\xCE\xB1"},                            // a Greek letter given as such stays
      {"\x80", "\xC2\x80"},                                // an empty code stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(symbol_text(c.in), c.out) << c.in;
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_font(104));
  ASSERT_TRUE(draw_text(0.1, 0.5, "l = 1.54 A"));
  EXPECT_EQ(display_list(t)->back().text, "\xCE\xBB = 1.54 \xCE\x91");
}

TEST(Shapes, ClippingCutsEveryPrimitive) {
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_colour(red));
  ASSERT_TRUE(set_clip_rectangle(0.5, 0.2, 1.5, 0.8));
  ASSERT_TRUE(set_line_width(3));
  ASSERT_TRUE(draw_line(0, 0.5, 2, 0.5));
  set_fill(Fill_Mode::Solid);
  ASSERT_TRUE(draw_circle(0.5, 0.5, 0.2));
  clear_clip();
  ASSERT_TRUE(draw_line(0, 0.9, 2, 0.9));
  EXPECT_EQ(px(t, 0.2, 0.5), static_cast<std::uint32_t>(white));
  EXPECT_EQ(px(t, 1.0, 0.5), static_cast<std::uint32_t>(red));
  EXPECT_EQ(px(t, 1.8, 0.5), static_cast<std::uint32_t>(white));
  EXPECT_EQ(px(t, 0.45, 0.5), static_cast<std::uint32_t>(white)) << "the left half of the circle is cut";
  EXPECT_EQ(px(t, 0.6, 0.5), static_cast<std::uint32_t>(red));
  EXPECT_EQ(px(t, 0.2, 0.9), static_cast<std::uint32_t>(red)) << "clipping off again";
  const Display_List& l = *display_list(t);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_TRUE(l[1].clipped);
  EXPECT_DOUBLE_EQ(l[1].clip[0], 50);
  EXPECT_DOUBLE_EQ(l[1].clip[1], 20);
  EXPECT_FALSE(l[3].clipped);
}

TEST(Shapes, DialogFieldsAsDrawingTargets) {
  Resource_Set res;
  std::string error;
  ASSERT_TRUE(read_resources("dialog 112 \"Levels Colours\"\n  label 1222 \"\"\n  button 1 \"OK\"\nend\n", "t.kitrc",
                             res, error)) << error;
  test::Harness h(res);
  EXPECT_FALSE(register_drawing_field(112, 1222, 10, 10)) << "not loaded";
  EXPECT_EQ(error_code(), Error_Bad_Dialog);
  ASSERT_TRUE(dialog_load(112));
  EXPECT_FALSE(register_drawing_field(112, 1223, 10, 10));
  EXPECT_EQ(error_code(), Error_Bad_Field);
  EXPECT_FALSE(select_drawing_field(112, 1222)) << "not registered";
  ASSERT_TRUE(register_drawing_field(112, 1222, 10, 10));
  ASSERT_TRUE(select_drawing_field(112, 1222));
  ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
  ASSERT_TRUE(set_background_colour(0x3C3D3D));
  ASSERT_TRUE(clear_target());
  ASSERT_TRUE(set_colour(red));
  set_fill(Fill_Mode::Solid);
  ASSERT_TRUE(draw_rectangle(0.5, 0, 1, 1));
  std::uint32_t c = 0;
  const Target_Ref f = Target_Ref::of_field(112, 1222);
  ASSERT_TRUE(target_pixel(f, 2, 5, c));
  EXPECT_EQ(c, 0x3C3D3Du);
  ASSERT_TRUE(target_pixel(f, 7, 5, c));
  EXPECT_EQ(c, static_cast<std::uint32_t>(red));
  EXPECT_TRUE(h.passed()) << h.report();
}

// Markers drawn one after another with the same attributes are one item of
// several anchors; any change of attribute, a clipping rectangle, an item
// between them or exclusive-or starts a new one. The pixels are those of
// markers drawn one by one, on the screen and in the replayed copy.
TEST(Shapes, RunsOfMarkersAreOneItem) {
  test::Harness h;
  const Target_Ref t = canvas();
  ASSERT_TRUE(set_char_size(0.05, 0.1));
  ASSERT_TRUE(set_colour(red));
  for (double x : {0.2, 0.4, 0.6}) ASSERT_TRUE(draw_marker(x, 0.5, 14));
  ASSERT_TRUE(set_colour(blue));
  ASSERT_TRUE(draw_marker(0.8, 0.5, 14));
  ASSERT_TRUE(draw_marker(1.0, 0.5, 14));
  ASSERT_TRUE(draw_marker(1.2, 0.5, 4));  // another symbol
  ASSERT_TRUE(draw_line(0, 0.9, 2, 0.9));
  ASSERT_TRUE(draw_marker(1.4, 0.5, 4));  // after a line
  ASSERT_TRUE(set_clip_rectangle(0, 0, 2, 1));
  ASSERT_TRUE(draw_marker(1.6, 0.5, 4));  // clipped
  clear_clip();
  set_xor_mode(true);
  ASSERT_TRUE(draw_marker(1.8, 0.2, 4));
  ASSERT_TRUE(draw_marker(1.8, 0.8, 4));
  set_xor_mode(false);
  const Display_List& l = *display_list(t);
  std::vector<std::size_t> runs;
  for (const auto& it : l)
    if (it.kind == Item_Kind::Marker) runs.push_back(it.points.size());
  EXPECT_EQ(runs, (std::vector<std::size_t>{3, 2, 1, 1, 1, 1, 1}));
  ASSERT_EQ(l.front().kind, Item_Kind::Clear);
  EXPECT_DOUBLE_EQ(l[1].points[2].x, 60);
  EXPECT_DOUBLE_EQ(l[1].points[2].y, 50);
  for (double x : {0.2, 0.4, 0.6}) EXPECT_EQ(px(t, x, 0.5), static_cast<std::uint32_t>(red)) << x;
  for (double x : {0.8, 1.0}) EXPECT_EQ(px(t, x, 0.5), static_cast<std::uint32_t>(blue)) << x;
  // The replay (vector snapshots, exports, the screen) paints every anchor
  // of a run: byte for byte what was painted on the target, the exclusive-or
  // markers left out.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
  cairo_t* cr = cairo_create(s);
  detail::replay(cr, l, 200, 100);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int differing = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 170; ++x) {  // left of the exclusive-or markers
      std::uint32_t p = 0, c = 0;
      std::memcpy(&p, d + y * stride + 4 * x, 4);
      ASSERT_TRUE(target_pixel(t, x, y, c));
      differing += (((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)) != c;
    }
  cairo_surface_destroy(s);
  EXPECT_EQ(differing, 0);
}
