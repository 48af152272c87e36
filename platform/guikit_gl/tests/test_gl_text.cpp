// 3-D outline text against cairo's own rendering of the same glyphs: the
// area and place of flat letters, justification, the depth of extruded
// ones, texts compiled into display lists, and the fonts by name.
#include "platform/guikit_gl/gl_text.h"

#include <GL/gl.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_gl/guikit_gl.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using namespace guikit;
using namespace guikit_gl;
using guikit_session::test::Harness;

namespace {

constexpr int W = 400, H = 200;
constexpr double Em = 100;  // pixels an em

// White letters on black, the em Em pixels high, the pen at (x0, y0)
// pixels from the top-left corner.
void text_view(double x0, double y0) {
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, H, 0, -1000, 1000);  // pixels, y down
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(x0, y0, 0);
  glScaled(Em, -Em, Em);  // the text's y up
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3d(1, 1, 1);
}

struct Ink {
  double area = 0;  // in pixels, partly covered ones counted by their grey
  int x1 = W, y1 = H, x2 = -1, y2 = -1;
};

Ink ink_of(const images::Image& im) {
  Ink k;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const int v = static_cast<int>(im.pixel(x, y) & 0xFF);
      if (v == 0) continue;
      k.area += v / 255.0;
      if (v < 128) continue;
      k.x1 = std::min(k.x1, x), k.y1 = std::min(k.y1, y), k.x2 = std::max(k.x2, x), k.y2 = std::max(k.y2, y);
    }
  return k;
}

// The same text drawn by cairo with DejaVu Sans at Em pixels.
Ink cairo_ink(const char* text, double x0, double y0) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, Em);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x0, y0);
  cairo_show_text(cr, text);
  cairo_surface_flush(s);
  images::Image im;
  im.width = W;
  im.height = H;
  im.rgb.resize(static_cast<std::size_t>(W * H * 3));
  const unsigned char* d = cairo_image_surface_get_data(s);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) im.set_pixel(x, y, d[y * cairo_image_surface_get_stride(s) + 4 * x + 1]);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return ink_of(im);
}

images::Image swapped(int bitmap) {
  EXPECT_TRUE(swap_gl_buffers());
  images::Image im;
  EXPECT_TRUE(target_picture(Target_Ref::of_bitmap(bitmap), im));
  return im;
}

}  // namespace

TEST(GlText, FlatLettersCoverWhatCairoInksAndAreJustified) {
  Harness h;
  const int b = create_bitmap(W, H);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(b)));
  ASSERT_TRUE(set_gl_text_font("Arial", false, 0));
  EXPECT_EQ(gl_text_font().family, 102);
  for (const char* text : {"a", "Hb", "g8%"}) {
    text_view(50, 150);
    ASSERT_TRUE(draw_gl_text(text)) << error_message();
    const Ink got = ink_of(swapped(b)), want = cairo_ink(text, 50, 150);
    EXPECT_NEAR(got.area / want.area, 1.0, 0.03) << text;
    EXPECT_NEAR(got.x1, want.x1, 1.5) << text;
    EXPECT_NEAR(got.x2, want.x2, 1.5) << text;
    EXPECT_NEAR(got.y1, want.y1, 1.5) << text;
    EXPECT_NEAR(got.y2, want.y2, 1.5) << text;
  }
  // Centred and right-justified texts, shifted by half and all of their width.
  const double width = gl_text_width("Hb", gl_text_font());
  EXPECT_GT(width, 1.0);
  const Ink left = [&] {
    text_view(200, 150);
    draw_gl_text("Hb", Justify::Left);
    return ink_of(swapped(b));
  }();
  for (const auto& [justify, shift] : {std::pair{Justify::Centre, 0.5}, std::pair{Justify::Right, 1.0}}) {
    text_view(200, 150);
    ASSERT_TRUE(draw_gl_text("Hb", justify));
    const Ink k = ink_of(swapped(b));
    EXPECT_NEAR(k.x1, left.x1 - shift * width * Em, 1.0) << shift;
    EXPECT_NEAR(k.x2, left.x2 - shift * width * Em, 1.0) << shift;
  }
}

TEST(GlText, ExtrudedLettersReachBackByTheirDepthAndCompileIntoLists) {
  Harness h;
  const int b = create_bitmap(W, H);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(b)));
  ASSERT_TRUE(set_gl_text_font("Helvetica", false, 0.5));
  // Seen from the side (turned 90 degrees about y) an "I" is its depth wide.
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  ASSERT_TRUE(draw_gl_text("I"));
  glEndList();
  text_view(200, 150);
  glEnable(GL_DEPTH_TEST);
  glRotated(90, 0, 1, 0);
  glCallList(list);
  const Ink side = ink_of(swapped(b));
  EXPECT_NEAR(side.x2 - side.x1 + 1, 0.5 * Em, 1.5);
  // Face on, the extruded letter covers what the flat one does.
  text_view(100, 150);
  ASSERT_TRUE(draw_gl_text("I"));
  const double extruded = ink_of(swapped(b)).area;
  ASSERT_TRUE(set_gl_text_font("Helvetica", false, 0));
  text_view(100, 150);
  ASSERT_TRUE(draw_gl_text("I"));
  EXPECT_NEAR(ink_of(swapped(b)).area / extruded, 1.0, 0.01);
  glDeleteLists(list, 1);
}

TEST(GlText, FontsByNameAndTheirRefusals) {
  Harness h;
  const struct { const char* name; int family; } names[] = {
      {"Arial", 102}, {"COURIER NEW", 101}, {"Times New Roman", 103}, {"Symbol", 104}, {"DejaVu Sans", 102}};
  for (const auto& n : names) {
    ASSERT_TRUE(set_gl_text_font(n.name, true, 0.1)) << n.name;
    EXPECT_EQ(gl_text_font().family, n.family) << n.name;
    EXPECT_TRUE(gl_text_font().bold);
  }
  clear_error();
  EXPECT_FALSE(set_gl_text_font("Wingdings", false, 0));
  EXPECT_NE(error_message().find("no font 'Wingdings'"), std::string::npos);
  EXPECT_FALSE(set_gl_text_font("Arial", false, -1));
  EXPECT_FALSE(set_gl_text_font("Arial", false, NAN));
  EXPECT_EQ(gl_text_font().family, 102) << "a refused font leaves the last one";
  // Symbol letters are Greek: "a" is alpha, a little narrower than "a".
  Gl_Text_Font symbol;
  symbol.family = 104;
  Gl_Text_Font sans;
  EXPECT_NE(gl_text_width("a", symbol), gl_text_width("a", sans));
}
