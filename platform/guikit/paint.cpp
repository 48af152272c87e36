#include "platform/guikit/paint.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/guikit/marker_table.h"

namespace qv::guikit::detail {

namespace {

void set_colour(cairo_t* cr, std::uint32_t c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

void set_line(cairo_t* cr, const Draw_Item& it) {
  cairo_set_line_width(cr, it.line_width);
  const double w = std::max(1.0, it.line_width);
  static const double dashed[] = {6, 4}, dotted[] = {1.5, 3}, dash_dot[] = {6, 3, 1.5, 3},
                      dash_dot_dot[] = {6, 3, 1.5, 3, 1.5, 3};
  const double* pat = nullptr;
  int n = 0;
  switch (it.style) {
    case Line_Style::Solid: break;
    case Line_Style::Dashed: pat = dashed; n = 2; break;
    case Line_Style::Dotted: pat = dotted; n = 2; break;
    case Line_Style::Dash_Dot: pat = dash_dot; n = 4; break;
    case Line_Style::Dash_Dot_Dot: pat = dash_dot_dot; n = 6; break;
  }
  if (pat == nullptr) {
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  }
  double d[6];
  for (int i = 0; i < n; ++i) d[i] = pat[i] * w;
  cairo_set_dash(cr, d, n, 0);
}

// Fills the current path with the item's hatch lines (the path is kept).
void hatch_path(cairo_t* cr, const Draw_Item& it) {
  double x1, y1, x2, y2;
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, nullptr, 0, 0);
  const double step = std::max(2.0, it.hatch_spacing);
  const bool h = it.hatch == Hatch_Style::Horizontal || it.hatch == Hatch_Style::Cross;
  const bool v = it.hatch == Hatch_Style::Vertical || it.hatch == Hatch_Style::Cross;
  const bool up = it.hatch == Hatch_Style::Diagonal_Up || it.hatch == Hatch_Style::Diagonal_Cross;
  const bool down = it.hatch == Hatch_Style::Diagonal_Down || it.hatch == Hatch_Style::Diagonal_Cross;
  // Lines on a grid fixed to the target, so neighbouring areas match;
  // horizontal and vertical ones through pixel centres, so they stay sharp.
  if (h)
    for (double y = std::floor(y1 / step) * step + 0.5; y <= y2; y += step) {
      cairo_move_to(cr, x1, y);
      cairo_line_to(cr, x2, y);
    }
  if (v)
    for (double x = std::floor(x1 / step) * step + 0.5; x <= x2; x += step) {
      cairo_move_to(cr, x, y1);
      cairo_line_to(cr, x, y2);
    }
  const double d = step * std::sqrt(2.0);
  if (up)  // x + y = c
    for (double c = std::floor((x1 + y1) / d) * d; c <= x2 + y2; c += d) {
      cairo_move_to(cr, c - y1, y1);
      cairo_line_to(cr, c - y2, y2);
    }
  if (down)  // x - y = c
    for (double c = std::floor((x1 - y2) / d) * d; c <= x2 - y1; c += d) {
      cairo_move_to(cr, c + y1, y1);
      cairo_line_to(cr, c + y2, y2);
    }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Fills or strokes the current path by the item's fill mode: outline,
// solid (no separate edge), or hatched (hatch lines and the edge).
void finish_area(cairo_t* cr, const Draw_Item& it) {
  switch (it.fill) {
    case Fill_Mode::Solid: cairo_fill(cr); break;
    case Fill_Mode::Outline:
      set_line(cr, it);
      cairo_stroke(cr);
      break;
    case Fill_Mode::Hatched:
      hatch_path(cr, it);
      set_line(cr, it);
      cairo_stroke(cr);
      break;
  }
}

// Draws the item's marker with its centre at (x, y) in the current colour.
void draw_marker(cairo_t* cr, const Draw_Item& it, double x, double y) {
  const Marker_Row* row = find_marker(it.symbol);
  const Marker_Shape shape = row != nullptr ? row->shape : Marker_Shape::Plus;
  const double r = std::max(1.0, it.size / 2);
  // At least two pixels wide, so that the pixel under the centre of a plus
  // or a cross is always painted fully.
  cairo_set_line_width(cr, std::max(2.0, it.line_width));
  cairo_set_dash(cr, nullptr, 0, 0);
  const bool two = row != nullptr && row->two_colour;
  // One-colour shapes are filled or stroked; two-colour ones are filled in
  // the second colour and outlined in the first.
  auto finish = [&](bool fill) {
    if (two) {
      set_colour(cr, it.colour2);
      cairo_fill_preserve(cr);
      set_colour(cr, it.colour);
      cairo_stroke(cr);
    } else if (fill) {
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
  };
  auto poly = [&](std::initializer_list<std::pair<double, double>> pts, bool fill) {
    bool first = true;
    for (const auto& [dx, dy] : pts) {
      if (first) cairo_move_to(cr, x + dx * r, y + dy * r);
      else cairo_line_to(cr, x + dx * r, y + dy * r);
      first = false;
    }
    cairo_close_path(cr);
    finish(fill);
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
      finish(shape == Marker_Shape::Filled_Circle);
      break;
    case Marker_Shape::Triangle:
    case Marker_Shape::Filled_Triangle:
      poly({{0, -1}, {0.866, 0.5}, {-0.866, 0.5}}, shape == Marker_Shape::Filled_Triangle);
      break;
    case Marker_Shape::Diamond:
    case Marker_Shape::Filled_Diamond:
      poly({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, shape == Marker_Shape::Filled_Diamond);
      break;
    case Marker_Shape::Triangle_Down: poly({{0, 1}, {0.866, -0.5}, {-0.866, -0.5}}, false); break;
    case Marker_Shape::Hexagon:
      poly({{1, 0}, {0.5, 0.866}, {-0.5, 0.866}, {-1, 0}, {-0.5, -0.866}, {0.5, -0.866}}, false);
      break;
    case Marker_Shape::Star:
      poly({{0, -1}, {0.225, -0.309}, {0.951, -0.309}, {0.363, 0.118}, {0.588, 0.809}, {0, 0.382},
            {-0.588, 0.809}, {-0.363, 0.118}, {-0.951, -0.309}, {-0.225, -0.309}},
           false);
      break;
  }
}

// Markers on raster targets are stamped: each marker is drawn once by
// draw_marker into a small transparent image with its centre at one of
// Stamp_Phases x Stamp_Phases sub-pixel positions, and the image is then
// composited at whole pixels. The picture differs from one drawn in place
// only by the centre moved to the nearest phase (at most 1/32 pixel) and
// by the rounding of the compositing; vector surfaces (PDF, SVG, PS and
// what replays onto them) always get the real shapes.
constexpr int Stamp_Phases = 16;
constexpr int Max_Stamp_Side = 64;  // larger markers are drawn in place
// The cache starts afresh when its pictures would take more bytes.
constexpr std::size_t Max_Stamp_Bytes = std::size_t{16} << 20;

struct Stamp_Key {
  int kind;  // Item_Kind::Marker or Item_Kind::Ellipse (a solid disc, symbol 0)
  int symbol;
  double size, line_width;
  std::uint32_t colour, colour2;
  int phase_x, phase_y;
  bool operator==(const Stamp_Key&) const = default;
};

struct Stamp_Key_Hash {
  std::size_t operator()(const Stamp_Key& k) const {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    std::uint64_t a, b;
    std::memcpy(&a, &k.size, 8);
    std::memcpy(&b, &k.line_width, 8);
    mix(static_cast<std::uint32_t>(k.kind));
    mix(static_cast<std::uint32_t>(k.symbol));
    mix(a);
    mix(b);
    mix(k.colour);
    mix(k.colour2);
    mix(static_cast<std::uint64_t>(k.phase_x * Stamp_Phases + k.phase_y));
    // A final mix: without it the look-ups of a scatter plot's dots, keys
    // that differ in colour and phase only, were measured walking long
    // bucket chains.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};

struct Stamp {
  cairo_surface_t* image = nullptr;
  int half = 0;  // the marker's centre is half + phase / Stamp_Phases from the image's corner
  // The box of the pixels the marker paints, [x0, x1) x [y0, y1).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box of the painted (non-zero) pixels of a stamp's image.
void find_painted_box(Stamp& st) {
  const int side = cairo_image_surface_get_width(st.image);
  const unsigned char* p = cairo_image_surface_get_data(st.image);
  const int stride = cairo_image_surface_get_stride(st.image);
  st.x0 = st.y0 = side;
  st.x1 = st.y1 = 0;
  for (int y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(p + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < side; ++x)
      if (row[x] != 0) {
        st.x0 = std::min(st.x0, x);
        st.x1 = std::max(st.x1, x + 1);
        st.y0 = std::min(st.y0, y);
        st.y1 = std::max(st.y1, y + 1);
      }
  }
  if (st.x1 <= st.x0) st.x0 = st.x1 = st.y0 = st.y1 = 0;
}

// The stamps of one solid ellipse (colour and radii) by phase, found in
// the cache once: a scatter plot of a few colours stamps its dots without
// a hash look-up each.
struct Disc_Family {
  std::uint32_t colour = 0;
  double rx = 0, ry = 0;
  std::array<const Stamp*, Stamp_Phases * Stamp_Phases> phase{};
};
constexpr std::size_t Max_Disc_Families = 256;

// The stamps of one marker (symbol, size, line width, colours) by phase, so
// that the markers of a profile find theirs without hashing the key.
struct Marker_Family {
  int symbol = 0;
  double size = 0, line_width = 0;
  std::uint32_t colour = 0, colour2 = 0;
  std::array<const Stamp*, Stamp_Phases * Stamp_Phases> phase{};
};
constexpr std::size_t Max_Marker_Families = 256;

struct Stamp_Cache {
  std::unordered_map<Stamp_Key, Stamp, Stamp_Key_Hash> stamps;
  std::size_t bytes = 0;
  std::vector<Disc_Family> discs;
  std::size_t last_disc = 0;
  std::vector<Marker_Family> markers;
  std::size_t last_marker = 0;
  void clear() {
    for (auto& [k, s] : stamps) cairo_surface_destroy(s.image);
    stamps.clear();
    bytes = 0;
    // The families stay (one may be being filled); their stamps are gone.
    for (auto& f : discs) f.phase.fill(nullptr);
    for (auto& f : markers) f.phase.fill(nullptr);
  }
  ~Stamp_Cache() { clear(); }
};

thread_local Stamp_Cache stamp_cache;
bool stamps_on = true;

// The whole pixel where the corner of a stamp of half-side `half` goes for
// a centre at device pixel (dx, dy), and the nearest sub-pixel phase; false
// when the centre is too far out.
bool stamp_place(double dx, double dy, int half, int& ox, int& oy, int& px, int& py) {
  if (!(std::abs(dx) < 1e7 && std::abs(dy) < 1e7)) return false;
  // The nearest phase; a phase of a whole pixel is phase 0 of the next one.
  const double fx = std::floor(dx), fy = std::floor(dy);
  px = static_cast<int>(std::lround((dx - fx) * Stamp_Phases));
  py = static_cast<int>(std::lround((dy - fy) * Stamp_Phases));
  ox = static_cast<int>(fx) + px / Stamp_Phases - half;
  oy = static_cast<int>(fy) + py / Stamp_Phases - half;
  px %= Stamp_Phases;
  py %= Stamp_Phases;
  return true;
}

// The cached stamp of `key`, drawn by draw(cr, centre x, centre y) into a
// transparent image of side x side pixels when it is not there yet.
template <class Draw>
const Stamp* cached_stamp(const Stamp_Key& key, int half, int side, Draw&& draw) {
  auto found = stamp_cache.stamps.find(key);
  if (found == stamp_cache.stamps.end()) {
    const std::size_t bytes = static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4;
    if (stamp_cache.bytes + bytes > Max_Stamp_Bytes) stamp_cache.clear();
    stamp_cache.bytes += bytes;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return nullptr;
    }
    cairo_t* sc = cairo_create(image);
    draw(sc, half + static_cast<double>(key.phase_x) / Stamp_Phases, half + static_cast<double>(key.phase_y) / Stamp_Phases);
    cairo_destroy(sc);
    cairo_surface_flush(image);
    Stamp st{image, half};
    find_painted_box(st);
    found = stamp_cache.stamps.emplace(key, st).first;
  }
  return &found->second;
}

// The stamp of a marker whose centre is at device pixel (dx, dy), and the
// whole pixel where the stamp's corner goes; null when the marker is too
// large or too far out to be stamped.
const Stamp* find_stamp(const Draw_Item& it, double dx, double dy, int& ox, int& oy, int& side) {
  const double r = std::max(1.0, it.size / 2);
  const int half = static_cast<int>(std::ceil(r + std::max(2.0, it.line_width) / 2)) + 2;
  if (2 * half + 2 > Max_Stamp_Side || !(it.line_width >= 0 && it.line_width < Max_Stamp_Side)) return nullptr;
  int px = 0, py = 0;
  if (!stamp_place(dx, dy, half, ox, oy, px, py)) return nullptr;
  side = 2 * half + 2;
  const Marker_Row* row = find_marker(it.symbol);
  const bool two = row != nullptr && row->two_colour;
  const std::uint32_t colour2 = two ? it.colour2 : 0u;
  auto& families = stamp_cache.markers;
  std::size_t f = stamp_cache.last_marker;
  const auto same = [&](const Marker_Family& m) {
    return m.symbol == it.symbol && m.size == it.size && m.line_width == it.line_width && m.colour == it.colour &&
           m.colour2 == colour2;
  };
  if (f >= families.size() || !same(families[f])) {
    f = 0;
    while (f < families.size() && !same(families[f])) ++f;
    if (f == families.size()) {
      if (families.size() >= Max_Marker_Families) families.clear(), f = 0;
      families.push_back({it.symbol, it.size, it.line_width, it.colour, colour2, {}});
    }
    stamp_cache.last_marker = f;
  }
  const std::size_t phase = static_cast<std::size_t>(px * Stamp_Phases + py);
  if (const Stamp* known = families[f].phase[phase]) return known;
  const Stamp_Key key{static_cast<int>(Item_Kind::Marker), it.symbol, it.size, it.line_width, it.colour, colour2, px, py};
  const Stamp* made = cached_stamp(key, half, side, [&](cairo_t* sc, double cx, double cy) {
    set_colour(sc, it.colour);
    draw_marker(sc, it, cx, cy);
  });
  families[f].phase[phase] = made;
  return made;
}

// The radius an ellipse is drawn with: a solid-filled one at least a pixel,
// so a dot smaller than a pixel still shows in its colour (antialiased, a
// disc a tenth of a pixel across would leave a near-black speck).
double min_radius(const Draw_Item& it, double r) {
  return std::max(it.fill == Fill_Mode::Solid ? 1.0 : 0.01, std::abs(r));
}

// The stamp of a solid-filled ellipse (the path of paint_shape, filled in
// its colour) centred at device pixel (dx, dy); null when it is too large,
// not solid, or too far out.
const Stamp* find_disc_stamp(const Draw_Item& it, int& ox, int& oy, int& side) {
  if (it.fill != Fill_Mode::Solid || it.points.size() < 2) return nullptr;
  const double rx = min_radius(it, it.points[1].x), ry = min_radius(it, it.points[1].y);
  if (!(std::max(rx, ry) < Max_Stamp_Side)) return nullptr;
  const int half = static_cast<int>(std::ceil(std::max(rx, ry))) + 2;
  if (2 * half + 2 > Max_Stamp_Side) return nullptr;
  int px = 0, py = 0;
  if (!stamp_place(it.points[0].x, it.points[0].y, half, ox, oy, px, py)) return nullptr;
  side = 2 * half + 2;
  auto& discs = stamp_cache.discs;
  std::size_t f = stamp_cache.last_disc;
  const auto same = [&](const Disc_Family& d) { return d.colour == it.colour && d.rx == rx && d.ry == ry; };
  if (f >= discs.size() || !same(discs[f])) {
    f = 0;
    while (f < discs.size() && !same(discs[f])) ++f;
    if (f == discs.size()) {
      if (discs.size() >= Max_Disc_Families) discs.clear(), f = 0;
      discs.push_back({it.colour, rx, ry, {}});
    }
    stamp_cache.last_disc = f;
  }
  const std::size_t phase = static_cast<std::size_t>(px * Stamp_Phases + py);
  if (const Stamp* known = discs[f].phase[phase]) return known;
  const Stamp_Key key{static_cast<int>(Item_Kind::Ellipse), 0, rx, ry, it.colour, 0u, px, py};
  const Stamp* made = cached_stamp(key, half, side, [&](cairo_t* sc, double cx, double cy) {
    set_colour(sc, it.colour);
    cairo_translate(sc, cx, cy);
    cairo_scale(sc, rx, ry);
    cairo_new_sub_path(sc);
    cairo_arc(sc, 0, 0, 1, 0, 2 * M_PI);
    cairo_identity_matrix(sc);
    cairo_fill(sc);
  });
  discs[f].phase[phase] = made;
  return made;
}

// Stamps the marker when the target is an image surface drawn without
// rotation or scaling with the default operator and antialiasing; false
// when it must be drawn in place.
bool stamp_marker(cairo_t* cr, const Draw_Item& it, Pixel_Point at) {
  if (!stamps_on) return false;
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double dx = at.x, dy = at.y;
  cairo_user_to_device(cr, &dx, &dy);
  int ox = 0, oy = 0, side = 0;
  const Stamp* stamp = find_stamp(it, dx, dy, ox, oy, side);
  if (stamp == nullptr) return false;
  cairo_set_source_surface(cr, stamp->image, ox - m.x0, oy - m.y0);
  cairo_paint(cr);
  return true;
}

}  // namespace

// The stamp painted over the surface by the compositor, at its whole
// pixel. Only where nothing else can differ: an ARGB32 image surface, the
// stamp wholly inside the surface and inside the item's clipping rectangle
// (a stamp wholly outside either paints nothing and is done).
namespace {

bool composite_stamp(cairo_surface_t* surface, const Draw_Item& it, const Stamp* stamp, int ox, int oy, int side) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  // Wholly outside the surface or the clipping rectangle: nothing shows.
  if (ox + side <= 0 || oy + side <= 0 || ox >= w || oy >= h) return true;
  if (it.clipped && (ox + side <= std::floor(it.clip[0]) || oy + side <= std::floor(it.clip[1]) ||
                     ox >= std::ceil(it.clip[2]) || oy >= std::ceil(it.clip[3])))
    return true;
  if (ox < 0 || oy < 0 || ox + side > w || oy + side > h) return false;
  if (it.clipped && (ox < std::ceil(it.clip[0]) || oy < std::ceil(it.clip[1]) || ox + side > std::floor(it.clip[2]) ||
                     oy + side > std::floor(it.clip[3])))
    return false;
  // The painted box of the stamp, on whole pixels: OVER in the compositor.
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, stamp->image, ox, oy);
  cairo_rectangle(cr, ox + stamp->x0, oy + stamp->y0, stamp->x1 - stamp->x0, stamp->y1 - stamp->y0);
  cairo_fill(cr);
  cairo_destroy(cr);
  return true;
}

}  // namespace

bool paint_marker_direct(cairo_surface_t* surface, const Draw_Item& it, Pixel_Point at) {
  if (!stamps_on || it.kind != Item_Kind::Marker || it.xor_mode) return false;
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return false;
  int ox = 0, oy = 0, side = 0;
  const Stamp* stamp = find_stamp(it, at.x, at.y, ox, oy, side);
  return stamp != nullptr && composite_stamp(surface, it, stamp, ox, oy, side);
}

bool paint_marker_direct(cairo_surface_t* surface, const Draw_Item& it) {
  return it.points.size() == 1 && paint_marker_direct(surface, it, it.points[0]);
}

bool paint_disc_direct(cairo_surface_t* surface, const Draw_Item& it) {
  if (!stamps_on || it.kind != Item_Kind::Ellipse || it.xor_mode) return false;
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return false;
  int ox = 0, oy = 0, side = 0;
  const Stamp* stamp = find_disc_stamp(it, ox, oy, side);
  return stamp != nullptr && composite_stamp(surface, it, stamp, ox, oy, side);
}

namespace {

void paint_marker(cairo_t* cr, const Draw_Item& it) {
  for (const Pixel_Point& p : it.points)
    if (!stamp_marker(cr, it, p)) draw_marker(cr, it, p.x, p.y);
}

// Cairo and fontconfig keep font caches for the life of the process; they
// are given back at exit, so that leak checkers see only real leaks.
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

void set_marker_stamps(bool on) { stamps_on = on; }

const char* font_family(int font) {
  switch (font) {
    case 101: return "DejaVu Sans Mono";
    case 103: return "DejaVu Serif";
    default: return "DejaVu Sans";  // 102, and 104 whose letters are mapped already
  }
}

void use_fonts() {
  static const bool registered = std::atexit(release_font_caches) == 0;
  (void)registered;
}

namespace {

void paint_text(cairo_t* cr, const Draw_Item& it) {
  use_fonts();
  cairo_save(cr);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  cairo_select_font_face(cr, font_family(it.font),
                         (it.text_style & Text_Italic) ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                         (it.text_style & Text_Bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, std::max(0.5, it.size_x), std::max(0.5, it.size));
  cairo_set_font_matrix(cr, &m);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, it.text.c_str(), &ext);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // A text that would reach past the edges of what it is drawn on stays
  // inside them: an upright one narrowed about its anchor (within reason),
  // a turned one moved in, a little clear of the edge.
  double x = it.points[0].x, y = it.points[0].y;
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  const double margin = std::max(2.0, 0.25 * it.size);
  const double adv = ext.x_advance;
  if (it.angle == 0 && adv > 0) {
    double room = adv;
    if (it.justify == Justify::Centre) room = 2 * std::min(x - left - margin, right - margin - x);
    else if (it.justify == Justify::Right) room = x - left - margin;
    else room = right - margin - x;
    const double narrow = room / adv;
    if (narrow < 1 && narrow >= 0.4) {
      cairo_matrix_init_scale(&m, std::max(0.5, it.size_x * narrow), std::max(0.5, it.size));
      cairo_set_font_matrix(cr, &m);
      cairo_text_extents(cr, it.text.c_str(), &ext);
    }
  } else if (it.angle == 90 || it.angle == -90) {
    // Turned by +90 the letters' tops point left, by -90 right.
    const double west = it.angle == 90 ? fe.ascent : fe.descent, east = it.angle == 90 ? fe.descent : fe.ascent;
    if (x - west < left + margin) x = left + margin + west;
    else if (x + east > right - margin) x = right - margin - east;
  }
  double dx = 0;
  if (it.justify == Justify::Centre) dx = -ext.x_advance / 2;
  if (it.justify == Justify::Right) dx = -ext.x_advance;
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -it.angle * M_PI / 180);
  if (it.text_style & Text_Opaque) {
    // The text's box: its advance across, the font's ascent and descent up and down.
    set_colour(cr, it.colour2);
    cairo_rectangle(cr, dx, -fe.ascent, ext.x_advance, fe.ascent + fe.descent);
    cairo_fill(cr);
    set_colour(cr, it.colour);
  }
  cairo_move_to(cr, dx, 0);
  cairo_show_text(cr, it.text.c_str());
  if (it.text_style & Text_Underline) {
    const double t = std::max(1.0, 0.06 * it.size);
    cairo_rectangle(cr, dx, 0.12 * it.size, ext.x_advance, t);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// A picture scaled into its box, pixel for pixel when the box has its size.
void paint_picture(cairo_t* cr, const Draw_Item& it) {
  if (!it.picture || !it.picture->valid() || it.points.size() < 2) return;
  const images::Image& im = *it.picture;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, im.width, im.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < im.height; ++j)
    for (int i = 0; i < im.width; ++i) {
      const std::uint32_t c = im.pixel(i, j);
      const std::uint32_t px = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      std::memcpy(d + static_cast<std::ptrdiff_t>(j) * stride + 4 * i, &px, 4);
    }
  cairo_surface_mark_dirty(s);
  const double x = std::min(it.points[0].x, it.points[1].x), y = std::min(it.points[0].y, it.points[1].y);
  const double w = std::abs(it.points[1].x - it.points[0].x), h = std::abs(it.points[1].y - it.points[0].y);
  if (w > 0 && h > 0) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / im.width, h / im.height);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(s);
}

void paint_shape(cairo_t* cr, const Draw_Item& it);

}  // namespace

void paint_item(cairo_t* cr, const Draw_Item& it) {
  if (!it.clipped) {
    paint_shape(cr, it);
    return;
  }
  cairo_save(cr);
  cairo_rectangle(cr, it.clip[0], it.clip[1], it.clip[2] - it.clip[0], it.clip[3] - it.clip[1]);
  cairo_clip(cr);
  paint_shape(cr, it);
  cairo_restore(cr);
}

namespace {

// Long solid polylines on raster targets are drawn through fewer points:
// a run of points that goes on forward within Simplify_Tolerance pixels of
// one line from its first point, each of its steps within 1 degree of
// that line's direction, is replaced by the run's last point. Every vertex
// where the line turns more sharply is kept, so the joins (mitred, whose
// points depend on the turn and not on the length of the steps) fall where
// they fell: dense smooth profiles (10^4 points across a thousand pixels)
// lose most of their points, noisy ones few. Vector surfaces and dashed
// lines (whose pattern follows the path's length) always get every point.
constexpr double Simplify_Tolerance = 1.0 / 9.0;
constexpr double Simplify_Turn_Cosine = 0.9998476951563913;  // cos 1 degree
constexpr std::size_t Simplify_From = 64;

bool simplify_on_raster(cairo_t* cr, const Draw_Item& it) {
  if (it.points.size() < Simplify_From || it.style != Line_Style::Solid) return false;
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0;
}

std::vector<Pixel_Point> simplified_polyline(const std::vector<Pixel_Point>& pts) {
  std::vector<Pixel_Point> out;
  out.reserve(pts.size() / 4 + 8);
  out.push_back(pts[0]);
  Pixel_Point anchor = pts[0], last = pts[0];
  double ux = 0, uy = 0, most = 0;
  bool run = false;  // a direction is known for the current run
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Pixel_Point& p = pts[i];
    const double dx = p.x - anchor.x, dy = p.y - anchor.y;
    if (!run) {
      const double length = std::hypot(dx, dy);
      if (length == 0) continue;  // a repeated point
      ux = dx / length;
      uy = dy / length;
      most = length;
      last = p;
      run = true;
      continue;
    }
    const double along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
    const double sx = p.x - last.x, sy = p.y - last.y, step = std::hypot(sx, sy);
    const bool straight = step == 0 || (sx * ux + sy * uy) >= Simplify_Turn_Cosine * step;
    if (across <= Simplify_Tolerance && along > most && straight) {
      most = along;
      last = p;
      continue;
    }
    // The run ends at its last point, which is kept; p starts the next one.
    out.push_back(last);
    anchor = last;
    run = false;
    --i;
  }
  if (out.back().x != last.x || out.back().y != last.y) out.push_back(last);
  return out;
}

void paint_shape(cairo_t* cr, const Draw_Item& it) {
  set_colour(cr, it.colour);
  switch (it.kind) {
    case Item_Kind::Clear: cairo_paint(cr); break;
    case Item_Kind::Polyline:
      if (it.points.size() < 2) break;
      set_line(cr, it);
      if (simplify_on_raster(cr, it)) {
        const std::vector<Pixel_Point> kept = simplified_polyline(it.points);
        cairo_move_to(cr, kept[0].x, kept[0].y);
        for (std::size_t i = 1; i < kept.size(); ++i) cairo_line_to(cr, kept[i].x, kept[i].y);
      } else {
        cairo_move_to(cr, it.points[0].x, it.points[0].y);
        for (std::size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
      }
      cairo_stroke(cr);
      break;
    case Item_Kind::Rectangle: {
      const double x = std::min(it.points[0].x, it.points[1].x);
      const double y = std::min(it.points[0].y, it.points[1].y);
      const double w = std::abs(it.points[1].x - it.points[0].x);
      const double h = std::abs(it.points[1].y - it.points[0].y);
      cairo_rectangle(cr, x, y, w, h);
      finish_area(cr, it);
      break;
    }
    case Item_Kind::Marker: paint_marker(cr, it); break;
    case Item_Kind::Text: paint_text(cr, it); break;
    case Item_Kind::Polygon:
      if (it.points.size() < 2) break;
      // All rings in one path: areas that touch fill without seams.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      for (const auto& [b, e] : polygon_rings(it)) {
        cairo_move_to(cr, it.points[b].x, it.points[b].y);
        for (std::size_t i = b + 1; i < e; ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
        cairo_close_path(cr);
      }
      finish_area(cr, it);
      break;
    case Item_Kind::Ellipse: {
      if (it.points.size() < 2) break;
      const double rx = min_radius(it, it.points[1].x), ry = min_radius(it, it.points[1].y);
      cairo_save(cr);
      cairo_translate(cr, it.points[0].x, it.points[0].y);
      cairo_scale(cr, rx, ry);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);  // the path stays; lines are stroked unscaled
      finish_area(cr, it);
      break;
    }
    case Item_Kind::Picture: paint_picture(cr, it); break;
  }
}

}  // namespace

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
