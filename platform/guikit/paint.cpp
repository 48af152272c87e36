#include "platform/guikit/paint.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/guikit/marker_table.h"

namespace qv::guikit::detail {

namespace {

void set_colour(cairo_t* cr, std::uint32_t c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

void set_line(cairo_t* cr, const Draw_Item& it) {
  cairo_set_line_width(cr, it.line_width);
  const double w = std::max(1.0, it.line_width);
  static const double dashed[] = {6, 4}, dotted[] = {1.5, 3}, dash_dot[] = {6, 3, 1.5, 3};
  const double* pat = nullptr;
  int n = 0;
  switch (it.style) {
    case Line_Style::Solid: break;
    case Line_Style::Dashed: pat = dashed; n = 2; break;
    case Line_Style::Dotted: pat = dotted; n = 2; break;
    case Line_Style::Dash_Dot: pat = dash_dot; n = 4; break;
  }
  if (pat == nullptr) {
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  }
  double d[4];
  for (int i = 0; i < n; ++i) d[i] = pat[i] * w;
  cairo_set_dash(cr, d, n, 0);
}

const char* family(int font) {
  switch (font) {
    case 101: return "DejaVu Sans Mono";
    case 103: return "DejaVu Serif";
    default: return "DejaVu Sans";
  }
}

void paint_marker(cairo_t* cr, const Draw_Item& it) {
  const Marker_Row* row = find_marker(it.symbol);
  const Marker_Shape shape = row != nullptr ? row->shape : Marker_Shape::Plus;
  const double x = it.points[0].x, y = it.points[0].y;
  const double r = std::max(1.0, it.size / 2);
  // At least two pixels wide, so that the pixel under the centre of a plus
  // or a cross is always painted fully.
  cairo_set_line_width(cr, std::max(2.0, it.line_width));
  cairo_set_dash(cr, nullptr, 0, 0);
  auto poly = [&](std::initializer_list<std::pair<double, double>> pts, bool fill) {
    bool first = true;
    for (const auto& [dx, dy] : pts) {
      if (first) cairo_move_to(cr, x + dx * r, y + dy * r);
      else cairo_line_to(cr, x + dx * r, y + dy * r);
      first = false;
    }
    cairo_close_path(cr);
    if (fill) cairo_fill(cr);
    else cairo_stroke(cr);
  };
  switch (shape) {
    case Marker_Shape::Dot:
      cairo_rectangle(cr, x - 1, y - 1, 2, 2);
      cairo_fill(cr);
      break;
    case Marker_Shape::Plus:
    case Marker_Shape::Asterisk:
      cairo_move_to(cr, x - r, y);
      cairo_line_to(cr, x + r, y);
      cairo_move_to(cr, x, y - r);
      cairo_line_to(cr, x, y + r);
      if (shape == Marker_Shape::Plus) {
        cairo_stroke(cr);
        break;
      }
      [[fallthrough]];
    case Marker_Shape::Cross: {
      const double d = r * 0.7071;
      cairo_move_to(cr, x - d, y - d);
      cairo_line_to(cr, x + d, y + d);
      cairo_move_to(cr, x - d, y + d);
      cairo_line_to(cr, x + d, y - d);
      cairo_stroke(cr);
      break;
    }
    case Marker_Shape::Square:
    case Marker_Shape::Filled_Square:
      poly({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, shape == Marker_Shape::Filled_Square);
      break;
    case Marker_Shape::Circle:
    case Marker_Shape::Filled_Circle:
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      if (shape == Marker_Shape::Filled_Circle) cairo_fill(cr);
      else cairo_stroke(cr);
      break;
    case Marker_Shape::Triangle:
    case Marker_Shape::Filled_Triangle:
      poly({{0, -1}, {0.866, 0.5}, {-0.866, 0.5}}, shape == Marker_Shape::Filled_Triangle);
      break;
    case Marker_Shape::Diamond:
    case Marker_Shape::Filled_Diamond:
      poly({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, shape == Marker_Shape::Filled_Diamond);
      break;
  }
}

// Cairo and fontconfig keep font caches for the life of the process; they
// are given back at exit, so that leak checkers see only real leaks.
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

void paint_text(cairo_t* cr, const Draw_Item& it) {
  static const bool registered = std::atexit(release_font_caches) == 0;
  (void)registered;
  cairo_save(cr);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  cairo_select_font_face(cr, family(it.font), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, std::max(0.5, it.size_x), std::max(0.5, it.size));
  cairo_set_font_matrix(cr, &m);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, it.text.c_str(), &ext);
  double dx = 0;
  if (it.justify == Justify::Centre) dx = -ext.x_advance / 2;
  if (it.justify == Justify::Right) dx = -ext.x_advance;
  cairo_translate(cr, it.points[0].x, it.points[0].y);
  cairo_rotate(cr, -it.angle * M_PI / 180);
  cairo_move_to(cr, dx, 0);
  cairo_show_text(cr, it.text.c_str());
  cairo_restore(cr);
}

}  // namespace

void paint_item(cairo_t* cr, const Draw_Item& it) {
  set_colour(cr, it.colour);
  switch (it.kind) {
    case Item_Kind::Clear:
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      break;
    case Item_Kind::Polyline:
      if (it.points.size() < 2) break;
      set_line(cr, it);
      cairo_move_to(cr, it.points[0].x, it.points[0].y);
      for (std::size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
      cairo_stroke(cr);
      break;
    case Item_Kind::Rectangle: {
      const double x = std::min(it.points[0].x, it.points[1].x);
      const double y = std::min(it.points[0].y, it.points[1].y);
      const double w = std::abs(it.points[1].x - it.points[0].x);
      const double h = std::abs(it.points[1].y - it.points[0].y);
      cairo_rectangle(cr, x, y, w, h);
      if (it.fill == Fill_Mode::Solid) {
        cairo_fill(cr);
      } else {
        set_line(cr, it);
        cairo_stroke(cr);
      }
      break;
    }
    case Item_Kind::Marker: paint_marker(cr, it); break;
    case Item_Kind::Text: paint_text(cr, it); break;
  }
}

void paint_xor(cairo_surface_t* surface, const Draw_Item& item) {
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  // The coverage mask: the item in opaque white on black, without antialiasing.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  Draw_Item opaque = item;
  opaque.colour = 0;  // the mask takes alpha only
  paint_item(cr, opaque);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  cairo_surface_flush(surface);
  const unsigned char* m = cairo_image_surface_get_data(mask);
  const int ms = cairo_image_surface_get_stride(mask);
  unsigned char* d = cairo_image_surface_get_data(surface);
  const int ds = cairo_image_surface_get_stride(surface);
  // ARGB32 is native-endian 0xAARRGGBB; the packed colour is 0xBBGGRR.
  const std::uint32_t c = item.colour;
  const std::uint32_t x = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  for (int j = 0; j < h; ++j) {
    const unsigned char* mrow = m + static_cast<std::ptrdiff_t>(j) * ms;
    unsigned char* drow = d + static_cast<std::ptrdiff_t>(j) * ds;
    for (int i = 0; i < w; ++i) {
      if (mrow[i] < 128) continue;
      std::uint32_t p;
      std::memcpy(&p, drow + 4 * i, 4);
      p ^= x;
      std::memcpy(drow + 4 * i, &p, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_surface_destroy(mask);
}

void replay(cairo_t* cr, const Display_List& list, int width, int height) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  for (const auto& it : list)
    if (!it.xor_mode) paint_item(cr, it);
}

}  // namespace guikit::detail
