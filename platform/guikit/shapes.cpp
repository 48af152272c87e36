// Areas, arrows, colours, text styles, clipping and drawing fields.
#include "platform/guikit/shapes.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_state.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The upper limit is white, 255 + 256 * 255 + 65536 * 255 = 16777215. The setters test this before
// they store, so a refused colour leaves the previous one in force.
bool colour_ok(int packed) {
  return (packed >= 0 && packed <= 0xFFFFFF) ||
         refuse(Error_Bad_Argument, "colour " + std::to_string(packed) + " outside 0..16777215");
}

bool finite(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

bool line_style_from_code(int code, Line_Style& style) {
  static constexpr Line_Style styles[] = {Line_Style::Solid, Line_Style::Dotted, Line_Style::Dashed,
                                          Line_Style::Dash_Dot, Line_Style::Dash_Dot_Dot};
  // The range test guards the array index. The style is written even on failure, so a caller that
  // ignores the result still holds a usable value.
  style = code >= 0 && code <= 4 ? styles[code] : Line_Style::Solid;
  return code >= 0 && code <= 4;
}

bool line_type_from_code(int code, Line_Style& style) {
  // These codes are one higher than those of line_style_from_code: 3 becomes 2, dashed. The range
  // must be tested before the shift, as 5 would become 4 and pass as Dash_Dot_Dot.
  if (code < 1 || code > 4) {
    style = Line_Style::Solid;
    return false;
  }
  return line_style_from_code(code - 1, style);
}

bool set_hatch(Hatch_Style style, double spacing) {
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(spacing >= 2 && spacing <= 100)) return refuse(Error_Bad_Argument, "hatch spacing outside 2..100 pixels");
  ds().hatch = style;
  ds().hatch_spacing = spacing;
  return true;
}

bool set_second_colour(int packed) {
  if (!colour_ok(packed)) return false;
  ds().colour2 = static_cast<std::uint32_t>(packed);
  return true;
}

bool set_background_colour(int packed) {
  if (!colour_ok(packed)) return false;
  ds().background = static_cast<std::uint32_t>(packed);
  return true;
}

bool draw_polygon(std::span<const double> xs, std::span<const double> ys) {
  Target* t = current_target();
  if (t == nullptr) return false;
  if (xs.size() != ys.size() || xs.size() < 3)
    return refuse(Error_Bad_Argument, "a polygon needs three or more points, as many x as y");
  Draw_Item it = item_of(Item_Kind::Polygon);
  it.points.resize(xs.size());
  // The points are converted into a local item, so one that cannot be converted ends the call
  // before anything has been emitted.
  for (std::size_t i = 0; i < xs.size(); ++i)
    if (!to_pixels(*t, xs[i], ys[i], it.points[i])) return false;
  return emit(*t, std::move(it));
}

// Turns the starts into ends by appending the point count, then copies each ring that is large
// enough into one item. With 10 points and starts {4, 6} the ends are 4, 6, 10: points 0 to 3 are
// kept, the pair 4 and 5 is dropped, and 6 to 9 are kept, giving 8 points with rings = {4}.
bool draw_polygon_rings(std::span<const double> xs, std::span<const double> ys,
                        std::span<const std::size_t> ring_starts) {
  Target* t = current_target();
  if (t == nullptr) return false;
  if (xs.size() != ys.size()) return refuse(Error_Bad_Argument, "a polygon needs as many x as y");
  Draw_Item it = item_of(Item_Kind::Polygon);
  std::size_t b = 0;
  std::vector<std::size_t> ends(ring_starts.begin(), ring_starts.end());
  ends.push_back(xs.size());
  for (const std::size_t e : ends) {
    // Also protects the unsigned subtraction below, which would wrap to a huge count if an end lay
    // before its start. Equal ends are allowed and make an empty ring.
    if (e < b || e > xs.size()) return refuse(Error_Bad_Argument, "ring starts out of order or past the points");
    if (e - b >= 3) {
      // Records where a later ring begins among the kept points, not in the input, as dropped
      // rings shift the positions. The first kept ring begins at 0 and is not recorded.
      if (!it.points.empty()) it.rings.push_back(static_cast<std::uint32_t>(it.points.size()));
      for (std::size_t i = b; i < e; ++i) {
        Pixel_Point p;
        if (!to_pixels(*t, xs[i], ys[i], p)) return false;
        it.points.push_back(p);
      }
    }
    b = e;
  }
  // No points, or only rings that were too short, counts as success and emits no item.
  if (it.points.empty()) return true;  // nothing to fill
  return emit(*t, std::move(it));
}

namespace {

// Shared end of draw_ellipse and draw_circle: the centre comes in graphics units, the radii
// already in pixels.
bool ellipse_pixels(double x, double y, double rx_px, double ry_px) {
  Target* t = current_target();
  if (t == nullptr) return false;
  Draw_Item it = item_of(Item_Kind::Ellipse);
  it.points.resize(2);
  if (!to_pixels(*t, x, y, it.points[0])) return false;
  if (!finite({rx_px, ry_px}) || std::abs(rx_px) > 1e6 || std::abs(ry_px) > 1e6)
    return refuse(Error_Bad_Argument, "radius out of range");
  // The second point of an ellipse item holds the two radii, not a position. The sign is dropped
  // because a negative scale or radius would otherwise give a negative length.
  it.points[1] = {std::abs(rx_px), std::abs(ry_px)};
  return emit(*t, std::move(it));
}

}  // namespace

bool draw_ellipse(double x, double y, double rx, double ry) {
  const Target* t = current_target();
  double sx = 0, sy = 0;
  if (t == nullptr) return false;
  if (!unit_scale(*t, sx, sy) || !finite({rx, ry})) return refuse(Error_Bad_Units, "ellipse cannot be converted");
  return ellipse_pixels(x, y, rx * sx, ry * sy);
}

bool draw_circle(double x, double y, double r) {
  const Target* t = current_target();
  double sx = 0, sy = 0;
  if (t == nullptr) return false;
  if (!unit_scale(*t, sx, sy) || !finite({r})) return refuse(Error_Bad_Units, "circle cannot be converted");
  // The x scale serves both radii, which keeps the circle round. With scales of 100 and 50 pixels
  // a unit, r = 2 gives 200 by 200 pixels, where draw_ellipse would give 200 by 100.
  return ellipse_pixels(x, y, r * sx, r * sx);
}

bool arrow_head_from_code(int code, Arrow_Head& head) {
  switch (code) {
    case 0:
    case 1: head = Arrow_Head::Open; return true;
    case 2: head = Arrow_Head::Closed; return true;
    case 3: head = Arrow_Head::Filled; return true;
    default: head = Arrow_Head::Open; return false;
  }
}

bool draw_arrow(double x1, double y1, double x2, double y2, Arrow_Head head, double size) {
  Target* t = current_target();
  if (t == nullptr) return false;
  double sx = 0, sy = 0;
  if (!unit_scale(*t, sx, sy) || !finite({size})) return refuse(Error_Bad_Units, "arrow cannot be converted");
  Pixel_Point a, b;
  if (!to_pixels(*t, x1, y1, a) || !to_pixels(*t, x2, y2, b)) return false;
  Draw_Item shaft = item_of(Item_Kind::Polyline);
  shaft.points = {a, b};
  // The head in pixels, so that it keeps its shape under unequal scales.
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  // Length in pixels of each stroke of the head, taken from the x scale whatever way the arrow
  // points.
  const double h = std::abs(size * sx);
  Draw_Item tip = item_of(head == Arrow_Head::Open ? Item_Kind::Polyline : Item_Kind::Polygon);
  // Overrides what the item took from the drawing state, so a dashed shaft still gets an unbroken
  // head and the head's fill follows its kind alone.
  tip.style = Line_Style::Solid;
  tip.fill = head == Arrow_Head::Filled ? Fill_Mode::Solid : Fill_Mode::Outline;
  // An arrow without length has no direction, and dividing by len would fail; the tip then stays
  // empty and only the shaft is drawn.
  if (len > 0 && h > 0) {
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Steps back from the end point along the shaft direction turned by 30 degrees, once to each
    // side. For a shaft from (0, 0) to (100, 0) and h = 20 the corners are about (82.7, -10) and
    // (82.7, 10).
    const Pixel_Point l = {b.x - h * (c * ux - s * uy), b.y - h * (s * ux + c * uy)};
    const Pixel_Point r = {b.x - h * (c * ux + s * uy), b.y - h * (-s * ux + c * uy)};
    tip.points = {l, b, r};
  }
  if (!emit(*t, std::move(shaft))) return false;
  return tip.points.empty() || emit(*t, std::move(tip));
}

bool set_text_style(int bits) {
  if (bits < 0 || bits > 15) return refuse(Error_Bad_Argument, "text style " + std::to_string(bits) + " outside 0..15");
  ds().text_style = bits;
  return true;
}

bool set_text_font(int family, int style, double width, double height) {
  // Checked first, so that a refused call changes nothing.
  if (family < 101 || family > 104) return refuse(Error_Bad_Argument, "unknown font " + std::to_string(family));
  if (style < 0 || style > 15) return refuse(Error_Bad_Argument, "text style " + std::to_string(style) + " outside 0..15");
  if (!(width > 0 && width <= 1 && height > 0 && height <= 1))
    return refuse(Error_Bad_Argument, "character size outside (0, 1]");
  // The setters run in turn and stop at the first that fails; the tests above keep a bad style or
  // size from being found after the font has already changed.
  return set_font(family) && set_text_style(style) && set_char_size(width, height);
}

bool set_clip_rectangle(double x1, double y1, double x2, double y2) {
  if (!finite({x1, y1, x2, y2})) return refuse(Error_Bad_Units, "clipping rectangle is not finite");
  Draw_State& s = ds();
  // The corners are kept in graphics units, as given, and need no selected target. Clipping is
  // switched on only after all four are stored.
  s.clip[0] = x1;
  s.clip[1] = y1;
  s.clip[2] = x2;
  s.clip[3] = y2;
  s.clip_on = true;
  return true;
}

void clear_clip() { ds().clip_on = false; }

bool register_drawing_field(int dialog, int field, int width, int height) {
  auto d = kit().dialogs.find(dialog);
  if (d == kit().dialogs.end()) return refuse(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is not loaded");
  if (d->second.find(field) == nullptr)
    return refuse(Error_Bad_Field, "dialog " + std::to_string(dialog) + " has no field " + std::to_string(field));
  if (width < 1 || height < 1 || width > 4096 || height > 4096)
    return refuse(Error_Bad_Argument, "drawing field size " + std::to_string(width) + "x" + std::to_string(height));
  // The index creates the entry when it is missing, so it comes after the checks: a refused call
  // leaves no half-made target behind. Registering again works on the same entry.
  make_target(kit().field_targets[{dialog, field}], width, height);
  return true;
}

bool select_drawing_field(int dialog, int field) {
  if (kit().dialogs.find(dialog) == kit().dialogs.end())
    return refuse(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is not loaded");
  // Fails for a field that was never registered. The current target is replaced only after both
  // checks, so a refused call leaves drawing where it was.
  if (find_target(Target_Ref::of_field(dialog, field)) == nullptr) return false;
  kit().drawing = {false, dialog, 0, field};
  return true;
}

}  // namespace guikit
