// Drawing targets, coordinates, primitives and snapshots.
#include "platform/guikit/graphics.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/paint.h"
#include "platform/guikit/symbol_font.h"
#include "platform/guikit/text_encoding.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Pixel coordinates are kept within cairo's fixed-point range.
constexpr double pixel_limit = 1e6;

// NaN and both infinities fail the test, and an empty list passes. The setters and conversions
// call this before they store or divide anything, so a bad number stops at the entry.
bool finite_all(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Returns false so that a caller can record the error and fail in one return statement. When
// target_pixels fails because graphics_ok did, set_error runs twice: first with the particular
// reason, then with the general one.
bool bad_units(const char* what) {
  set_error(Error_Bad_Units, what);
  return false;
}

// The graphics area in pixels of a target of w x h: left, right, bottom, top.
void area_pixels(int w, int h, double& l, double& r, double& b, double& t) {
  const Draw_State& s = ds();
  l = s.area[0] * w;
  r = s.area[2] * w;
  // The area's fractions count y from the bottom while pixels count from the top, hence the 1 -
  // fraction. With area[1] = 0.1, area[3] = 0.9 and h = 200, b is 180 and t is 20, so the bottom
  // edge has the larger pixel value.
  b = (1 - s.area[1]) * h;
  t = (1 - s.area[3]) * h;
}

// Guards the divisions by unit and area widths in the conversions. Only equal edges are refused:
// reversed ones, such as units from 10 down to 0, pass and give a mirrored axis.
bool graphics_ok() {
  const Draw_State& s = ds();
  if (s.units[0] == s.units[2] || s.units[1] == s.units[3]) return bad_units("graphics units are degenerate");
  if (s.area[0] == s.area[2] || s.area[1] == s.area[3]) return bad_units("graphics area is degenerate");
  return true;
}

// The logarithm needs v above 0. presentation_ok assures that for the edges, and
// presentation_to_graphics tests the point itself before calling this.
double scaled(double v, Axis_Scale sc) { return sc == Axis_Scale::Logarithmic ? std::log10(v) : v; }
double unscaled(double v, Axis_Scale sc) { return sc == Axis_Scale::Logarithmic ? std::pow(10.0, v) : v; }

// Besides equal edges, a logarithmic axis is refused when either edge is 0 or less, because scaled
// would turn it into minus infinity or NaN and spoil every point on that axis.
bool presentation_ok() {
  const Draw_State& s = ds();
  if (s.pres[0] == s.pres[2] || s.pres[1] == s.pres[3]) return bad_units("presentation units are degenerate");
  if (s.x_scale == Axis_Scale::Logarithmic && (s.pres[0] <= 0 || s.pres[2] <= 0))
    return bad_units("logarithmic presentation units at or below 0");
  if (s.y_scale == Axis_Scale::Logarithmic && (s.pres[1] <= 0 || s.pres[3] <= 0))
    return bad_units("logarithmic presentation units at or below 0");
  if (s.pres_area[0] == s.pres_area[2] || s.pres_area[1] == s.pres_area[3])
    return bad_units("presentation area is degenerate");
  return true;
}

// The presentation area's edges in graphics units: left, right, bottom, top.
void presentation_area_units(double& x1, double& x2, double& y1, double& y2) {
  const Draw_State& s = ds();
  // The widths keep their sign, so reversed graphics units carry over to the presentation area.
  // With units 0 to 10 and fractions 0.2 and 0.8, x1 is 2 and x2 is 8.
  const double ux = s.units[2] - s.units[0], uy = s.units[3] - s.units[1];
  x1 = s.units[0] + s.pres_area[0] * ux;
  x2 = s.units[0] + s.pres_area[2] * ux;
  y1 = s.units[1] + s.pres_area[1] * uy;
  y2 = s.units[1] + s.pres_area[3] * uy;
}

// Graphics units to pixels of the target `t`; as graphics_to_pixels.
bool target_pixels(const Target& t, double gx, double gy, double& px, double& py) {
  if (!graphics_ok() || !finite_all({gx, gy})) return bad_units("graphics point cannot be converted");
  const Draw_State& s = ds();
  double l, r, b, top;
  area_pixels(t.width, t.height, l, r, b, top);
  // The fraction of the way across the units is applied to the pixel width. With units 0 to 10 and
  // an area from pixel 0 to 400, gx = 2.5 gives 100. For y the distance is taken off the bottom
  // edge, so larger values lie higher up.
  const double x = l + (gx - s.units[0]) / (s.units[2] - s.units[0]) * (r - l);
  const double y = b - (gy - s.units[1]) / (s.units[3] - s.units[1]) * (b - top);
  // Finite input can still overflow here, for instance a huge gx over a tiny unit width. The
  // results stay in locals until they pass, so px and py are unchanged on failure.
  if (!finite_all({x, y})) return bad_units("graphics point out of range");
  px = x;
  py = y;
  return true;
}

}  // namespace

namespace detail {

// The graphics-area width and height of the target in pixels.
void area_size(const Target& t, double& w, double& h) {
  // The area may have been given with its edges reversed, so the absolute value keeps the sizes
  // from going negative. An area from 0.1 to 0.6 on a target 800 pixels wide gives a width of 400.
  w = std::abs(ds().area[2] - ds().area[0]) * t.width;
  h = std::abs(ds().area[3] - ds().area[1]) * t.height;
}

// Pixels per graphics unit, with sign. Units 0 to 10 over an area 300 pixels high give sy = -30,
// since a step up in units is a step down in pixel rows. If the result is not finite, sx and sy
// have been written although the return is false.
bool unit_scale(const Target& t, double& sx, double& sy) {
  if (!graphics_ok()) return false;
  const Draw_State& s = ds();
  double l, r, b, top;
  area_pixels(t.width, t.height, l, r, b, top);
  sx = (r - l) / (s.units[2] - s.units[0]);
  sy = -(b - top) / (s.units[3] - s.units[1]);
  return std::isfinite(sx) && std::isfinite(sy);
}

// Copies the current drawing attributes into the item, so a later change of colour or line width
// does not alter what is already in a display list. The font, symbol, size and points are left for
// the calling primitive to fill in.
Draw_Item item_of(Item_Kind kind) {
  const Draw_State& s = ds();
  Draw_Item it;
  it.kind = kind;
  it.colour = s.colour;
  it.line_width = s.line_width;
  it.style = s.style;
  it.fill = s.fill;
  it.xor_mode = s.xor_mode;
  it.colour2 = s.colour2;
  it.hatch = s.hatch;
  it.hatch_spacing = s.hatch_spacing;
  return it;
}

bool to_pixels(const Target& t, double gx, double gy, Pixel_Point& p) {
  double x = 0, y = 0;
  if (!target_pixels(t, gx, gy, x, y)) return false;
  // target_pixels has already refused NaN, which clamp would let through. Each coordinate is
  // limited by itself: a point at (3e6, 50) becomes (1e6, 50). A failed conversion leaves p alone.
  p.x = std::clamp(x, -pixel_limit, pixel_limit);
  p.y = std::clamp(y, -pixel_limit, pixel_limit);
  return true;
}

// The clipping rectangle of the state, in pixels, onto the item.
bool clip_item(const Target& t, Draw_Item& it) {
  // Clear items are exempt, so clearing covers the whole target whatever clip is set. The clip
  // corners are kept in graphics units and converted anew for each item, so they follow the units
  // and area in force when the item is drawn.
  if (ds().clip_on && it.kind != Item_Kind::Clear) {
    Pixel_Point a, b;
    if (!to_pixels(t, ds().clip[0], ds().clip[1], a) || !to_pixels(t, ds().clip[2], ds().clip[3], b)) return false;
    it.clipped = true;
    // The corners are sorted because the y axis flips on the way to pixels: the lower corner in
    // graphics units usually gets the larger pixel y. Corners at y = 180 and y = 20 are stored as
    // 20 and 180.
    it.clip[0] = std::min(a.x, b.x);
    it.clip[1] = std::min(a.y, b.y);
    it.clip[2] = std::max(a.x, b.x);
    it.clip[3] = std::max(a.y, b.y);
  }
  return true;
}

// Whether a marker drawn with the attributes of `it` goes on the run of
// markers `last`: every attribute alike, neither drawn by exclusive-or.
bool same_marker_run(const Draw_Item& last, const Draw_Item& it) {
  if (last.kind != Item_Kind::Marker || last.xor_mode || it.xor_mode || last.points.empty()) return false;
  // A run keeps only the attributes of its first marker, and a replay paints every anchor with
  // them. An attribute that affects a marker's look must therefore be compared here, or later
  // anchors would be replayed with the wrong one.
  if (last.symbol != it.symbol || last.size != it.size || last.colour != it.colour || last.colour2 != it.colour2 ||
      last.line_width != it.line_width || last.style != it.style || last.fill != it.fill || last.hatch != it.hatch ||
      last.hatch_spacing != it.hatch_spacing || last.font != it.font || last.text_style != it.text_style ||
      last.angle != it.angle || last.justify != it.justify || last.size_x != it.size_x || last.clipped != it.clipped)
    return false;
  // The clipped flags are already known to be equal, so the rectangles need comparing only when
  // both markers are clipped.
  return !it.clipped || std::equal(std::begin(it.clip), std::end(it.clip), std::begin(last.clip));
}

// Records the item and paints it on the drawing target.
bool emit(Target& t, Draw_Item it) {
  // All points are tested before anything is painted or recorded, so a refused item leaves neither
  // pixels nor a list entry behind.
  for (const auto& p : it.points)
    if (!finite_all({p.x, p.y})) return bad_units("a point is not finite");
  if (!clip_item(t, it)) return false;
  // The order of the cases matters. Exclusive-or items must be taken first, whatever their kind,
  // and the direct painters may decline by returning false, in which case the item falls through
  // to the general cairo path.
  if (it.xor_mode) {
    paint_xor(t.surface.get(), it);
  } else if (it.kind == Item_Kind::Marker && paint_marker_direct(t.surface.get(), it)) {
    // its stamp composited at a whole pixel
  } else if (it.kind == Item_Kind::Ellipse && paint_disc_direct(t.surface.get(), it)) {
    // likewise
  } else {
    // A context per item means that whatever paint_item sets on it, such as a clip or a line
    // width, cannot leak into the next item.
    cairo_t* cr = cairo_create(t.surface.get());
    paint_item(cr, it);
    cairo_destroy(cr);
  }
  t.list.push_back(std::move(it));
  return true;
}

// A marker at `at`: painted, and recorded on the last item when that is a
// run of markers of the same attributes (a scatter of 10^6 points is one
// item of 10^6 anchors, not 10^6 items), else as an item of its own.
bool emit_marker(Target& t, Draw_Item it, Pixel_Point at) {
  if (!finite_all({at.x, at.y})) return bad_units("a point is not finite");
  if (!clip_item(t, it)) return false;
  // Only the last item can be extended, which keeps the painting order. Three like markers, a line
  // and a fourth marker give a marker item with three anchors, a polyline and a marker item with
  // one anchor.
  if (!t.list.empty() && same_marker_run(t.list.back(), it)) {
    if (!paint_marker_direct(t.surface.get(), it, at)) {
      // The direct painter takes the anchor as an argument, but paint_item reads it from the item,
      // so it is put there first. The item itself is dropped afterwards and only the anchor is
      // added to the run.
      it.points.assign(1, at);
      cairo_t* cr = cairo_create(t.surface.get());
      paint_item(cr, it);
      cairo_destroy(cr);
    }
    t.list.back().points.push_back(at);
    return true;
  }
  // Starts a new run. emit tests the point and works out the clip a second time from the same
  // state, which gives the same rectangle.
  it.points.assign(1, at);
  return emit(t, std::move(it));
}

}  // namespace detail

int create_bitmap(int width, int height) {
  if (width < 1 || height < 1 || width > max_pixel_size || height > max_pixel_size) {
    set_error(Error_Bad_Argument, "bitmap size " + std::to_string(width) + "x" + std::to_string(height));
    return No_Bitmap;
  }
  // The size is checked before the counter moves, so a refused bitmap uses up no handle. The
  // counter only goes up here, so the handle of a destroyed bitmap is not given out again.
  const int h = kit().next_bitmap++;
  make_target(kit().bitmaps[h].target, width, height);
  return h;
}

bool destroy_bitmap(int handle) {
  if (kit().bitmaps.erase(handle) == 0) {
    set_error(Error_Bad_Bitmap, "no bitmap " + std::to_string(handle));
    return false;
  }
  // If the bitmap was the drawing target, drawing returns to the current window pane. Otherwise
  // the drawing reference would go on naming a bitmap that is no longer in the table.
  if (kit().drawing.bitmap && kit().drawing.handle == handle)
    kit().drawing = {false, kit().current_window, kit().current_pane};
  return true;
}

bool select_bitmap(int handle) {
  // The handle is looked up before the selection changes, so an unknown one leaves the previous
  // drawing target in place.
  if (find_target(Target_Ref::of_bitmap(handle)) == nullptr) return false;
  kit().drawing = {true, handle, 0};
  return true;
}

bool copy_bitmap(int handle) {
  Target* src = find_target(Target_Ref::of_bitmap(handle));
  if (src == nullptr) return false;
  // During a hard copy the picture went to the page already.
  if (kit().hardcopy.open) return true;
  // The destination is the selected window pane and not the drawing target, which at this point is
  // often the bitmap itself.
  Target* dst = find_target(Target_Ref::window(kit().current_window, kit().current_pane));
  if (dst == nullptr) return false;
  cairo_t* cr = cairo_create(dst->surface.get());
  cairo_set_source_surface(cr, src->surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // A bitmap at least as large as the pane hides all of it, so its list can replace the pane's. A
  // 400x300 bitmap on a 400x300 pane does so, while a 200x300 one is appended, since part of the
  // earlier picture still shows.
  if (src->width >= dst->width && src->height >= dst->height) {
    dst->list = src->list;
  } else {
    // The white rectangle covers the bitmap's extent in the list, so that a replay hides the older
    // items beneath it before the bitmap's own are drawn. Its points are in pixels, like those of
    // every recorded item.
    Draw_Item back;
    back.kind = Item_Kind::Rectangle;
    back.fill = Fill_Mode::Solid;
    back.colour = 0xFFFFFF;
    back.points = {{0, 0}, {static_cast<double>(src->width), static_cast<double>(src->height)}};
    dst->list.push_back(back);
    // Clear items carry no rectangle, so in the pane's list they would not be confined to the
    // bitmap's extent. They are left out here and the white rectangle takes their place.
    for (const auto& it : src->list)
      if (it.kind != Item_Kind::Clear) dst->list.push_back(it);
  }
  kit().screen.refresh();
  return true;
}

bool clear_target() {
  Target* t = current_target();
  if (t == nullptr) return false;
  // The list is emptied before emit adds the Clear item, so afterwards it holds that one item and
  // a replay starts from the background.
  t->list.clear();
  Draw_Item it = item_of(Item_Kind::Clear);
  // item_of filled in the drawing colour and the exclusive-or flag. Both are overridden, because a
  // clear must set the background colour outright and not combine it with the old pixels.
  it.colour = ds().background;
  it.xor_mode = false;
  return emit(*t, std::move(it));
}

// Values outside 0 to 1 are refused and not stored. Equal edges are stored and return true here;
// graphics_ok reports them when a conversion or a primitive needs the area.
bool set_graphics_area(double x1, double y1, double x2, double y2) {
  if (!finite_all({x1, y1, x2, y2}) || std::min({x1, y1, x2, y2}) < 0 || std::max({x1, y1, x2, y2}) > 1)
    return bad_units("graphics area outside 0..1");
  Draw_State& s = ds();
  s.area[0] = x1; s.area[1] = y1; s.area[2] = x2; s.area[3] = y2;
  return true;
}

bool set_graphics_units(double x1, double y1, double x2, double y2) {
  if (!finite_all({x1, y1, x2, y2})) return bad_units("graphics units are not finite");
  Draw_State& s = ds();
  // The units are stored before they are judged. Units of (0, 0, 0, 1) are kept and return false,
  // and conversions fail until better ones are set. As graphics_ok looks at the area too, good
  // units also return false while the area is degenerate.
  s.units[0] = x1; s.units[1] = y1; s.units[2] = x2; s.units[3] = y2;
  return graphics_ok();
}

bool set_presentation_area(double x1, double y1, double x2, double y2) {
  if (!finite_all({x1, y1, x2, y2}) || std::min({x1, y1, x2, y2}) < 0 || std::max({x1, y1, x2, y2}) > 1)
    return bad_units("presentation area outside 0..1");
  Draw_State& s = ds();
  // Stored as fractions and resolved by presentation_area_units at each conversion, so a later
  // change of graphics units moves this area with them.
  s.pres_area[0] = x1; s.pres_area[1] = y1; s.pres_area[2] = x2; s.pres_area[3] = y2;
  return true;
}

bool set_presentation_units(double x1, double y1, double x2, double y2, Axis_Scale x_scale,
                            Axis_Scale y_scale) {
  if (!finite_all({x1, y1, x2, y2})) return bad_units("presentation units are not finite");
  Draw_State& s = ds();
  s.pres[0] = x1; s.pres[1] = y1; s.pres[2] = x2; s.pres[3] = y2;
  // Both scales are replaced on every call. A caller that leaves them out gets the linear
  // defaults, even if the axis was logarithmic before.
  s.x_scale = x_scale;
  s.y_scale = y_scale;
  return presentation_ok();
}

bool presentation_to_graphics(double x, double y, double& gx, double& gy) {
  if (!presentation_ok() || !graphics_ok() || !finite_all({x, y}))
    return bad_units("presentation point cannot be converted");
  const Draw_State& s = ds();
  if ((s.x_scale == Axis_Scale::Logarithmic && x <= 0) || (s.y_scale == Axis_Scale::Logarithmic && y <= 0))
    return bad_units("logarithmic axis at or below 0");
  // The fraction is taken on the scaled values. On a logarithmic axis from 1 to 1000, x = 10 gives
  // (1 - 0) / (3 - 0) = 1/3. If the area runs from 0.1 to 0.7 in graphics units, gx is 0.1 + 0.6/3
  // = 0.3. Points beyond the edges are extrapolated, not cut off.
  const double tx = (scaled(x, s.x_scale) - scaled(s.pres[0], s.x_scale)) /
                    (scaled(s.pres[2], s.x_scale) - scaled(s.pres[0], s.x_scale));
  const double ty = (scaled(y, s.y_scale) - scaled(s.pres[1], s.y_scale)) /
                    (scaled(s.pres[3], s.y_scale) - scaled(s.pres[1], s.y_scale));
  double ax1, ax2, ay1, ay2;
  presentation_area_units(ax1, ax2, ay1, ay2);
  const double rx = ax1 + tx * (ax2 - ax1), ry = ay1 + ty * (ay2 - ay1);
  if (!finite_all({rx, ry})) return bad_units("presentation point out of range");
  gx = rx;
  gy = ry;
  return true;
}

bool graphics_to_presentation(double gx, double gy, double& x, double& y) {
  if (!presentation_ok() || !graphics_ok() || !finite_all({gx, gy}))
    return bad_units("graphics point cannot be converted");
  const Draw_State& s = ds();
  double ax1, ax2, ay1, ay2;
  presentation_area_units(ax1, ax2, ay1, ay2);
  const double tx = (gx - ax1) / (ax2 - ax1), ty = (gy - ay1) / (ay2 - ay1);
  const double lx1 = scaled(s.pres[0], s.x_scale), lx2 = scaled(s.pres[2], s.x_scale);
  const double ly1 = scaled(s.pres[1], s.y_scale), ly2 = scaled(s.pres[3], s.y_scale);
  // The inverse of presentation_to_graphics: interpolate between the scaled edges, then undo the
  // scale. With edges 1 and 1000 on a logarithmic axis, a fraction of 1/3 gives 10 to the power 1,
  // which is 10.
  const double rx = unscaled(lx1 + tx * (lx2 - lx1), s.x_scale);
  const double ry = unscaled(ly1 + ty * (ly2 - ly1), s.y_scale);
  // Needed above all for logarithmic axes, where a point far outside the area can give an exponent
  // too large for a double.
  if (!finite_all({rx, ry})) return bad_units("graphics point out of range");
  x = rx;
  y = ry;
  return true;
}

bool graphics_to_pixels(double gx, double gy, double& px, double& py) {
  const Target* t = current_target();
  return t != nullptr && target_pixels(*t, gx, gy, px, py);
}

bool pixels_to_graphics(double px, double py, double& gx, double& gy) {
  const Target* t = current_target();
  if (t == nullptr) return false;
  if (!graphics_ok() || !finite_all({px, py})) return bad_units("pixel point cannot be converted");
  const Draw_State& s = ds();
  double l, r, b, top;
  area_pixels(t->width, t->height, l, r, b, top);
  gx = s.units[0] + (px - l) / (r - l) * (s.units[2] - s.units[0]);
  // Undoes the flip of target_pixels by measuring up from the bottom edge. With b = 300, top = 0
  // and units 0 to 10, py = 75 gives 225 / 300 * 10 = 7.5.
  gy = s.units[1] + (b - py) / (b - top) * (s.units[3] - s.units[1]);
  return true;
}

bool set_colour(int packed) {
  // The range is checked while the value is still signed, as the cast would turn a negative number
  // into a large unsigned one.
  if (packed < 0 || packed > 0xFFFFFF) {
    set_error(Error_Bad_Argument, "colour " + std::to_string(packed) + " outside 0..16777215");
    return false;
  }
  ds().colour = static_cast<std::uint32_t>(packed);
  return true;
}

void set_line_style(Line_Style style) { ds().style = style; }

bool set_line_width(double pixels) {
  // Written as the negation of the accepted range so that NaN, for which every comparison is
  // false, is refused too. set_char_size does the same.
  if (!(pixels >= 0.1 && pixels <= 100)) {
    set_error(Error_Bad_Argument, "line width outside 0.1..100 pixels");
    return false;
  }
  ds().line_width = pixels;
  return true;
}

void set_fill(Fill_Mode fill) { ds().fill = fill; }
void set_xor_mode(bool on) { ds().xor_mode = on; }

bool set_char_size(double width, double height) {
  if (!(width > 0 && width <= 1 && height > 0 && height <= 1)) {
    set_error(Error_Bad_Argument, "character size outside (0, 1]");
    return false;
  }
  ds().char_w = width;
  ds().char_h = height;
  return true;
}

bool set_font(int font) {
  if (font < 101 || font > 104) {
    set_error(Error_Bad_Argument, "unknown font " + std::to_string(font));
    return false;
  }
  ds().font = font;
  return true;
}

void set_text_justify(Justify justify) { ds().justify = justify; }
void set_text_angle(double degrees) {
  // A value that is not finite is ignored without an error and the old angle stays. fmod keeps the
  // sign, so -450 is stored as -90.
  if (std::isfinite(degrees)) ds().angle = std::fmod(degrees, 360.0);
}

bool move_to(double x, double y) {
  if (!finite_all({x, y})) return bad_units("pen position is not finite");
  // The pen is kept in graphics units, not pixels, so after a change of units the same numbers
  // name another place on the target. No drawing target is needed to move it.
  ds().pen_x = x;
  ds().pen_y = y;
  return true;
}

bool line_to(double x, double y) {
  // The old position is read first because move_to overwrites it. The pen stays at the new point
  // even when the line cannot be drawn, so the next line_to starts from there.
  const double x0 = ds().pen_x, y0 = ds().pen_y;
  if (!move_to(x, y)) return false;
  return draw_line(x0, y0, x, y);
}

bool draw_line(double x1, double y1, double x2, double y2) {
  const double xs[] = {x1, x2}, ys[] = {y1, y2};
  return draw_polyline(xs, ys);
}

bool draw_polyline(std::span<const double> xs, std::span<const double> ys) {
  Target* t = current_target();
  if (t == nullptr) return false;
  if (xs.size() != ys.size() || xs.size() < 2) {
    set_error(Error_Bad_Argument, "a polyline needs two or more points, as many x as y");
    return false;
  }
  Draw_Item it = item_of(Item_Kind::Polyline);
  it.points.resize(xs.size());
  // Every point is converted before emit is called, so one that cannot be converted drops the
  // whole polyline and no part of it is drawn.
  for (std::size_t i = 0; i < xs.size(); ++i)
    if (!to_pixels(*t, xs[i], ys[i], it.points[i])) return false;
  return emit(*t, std::move(it));
}

bool draw_rectangle(double x1, double y1, double x2, double y2) {
  Target* t = current_target();
  if (t == nullptr) return false;
  Draw_Item it = item_of(Item_Kind::Rectangle);
  it.points.resize(2);
  if (!to_pixels(*t, x1, y1, it.points[0]) || !to_pixels(*t, x2, y2, it.points[1])) return false;
  return emit(*t, std::move(it));
}

bool draw_marker(double x, double y, int symbol) {
  Target* t = current_target();
  if (t == nullptr) return false;
  double aw = 0, ah = 0;
  area_size(*t, aw, ah);
  Draw_Item it = item_of(Item_Kind::Marker);
  it.symbol = symbol;
  // The size is fixed in pixels at this moment: a character height of 0.02 in an area 500 pixels
  // high gives 10. Changing the character size later does not touch markers already recorded.
  it.size = ds().char_h * ah;
  Pixel_Point at;
  if (!to_pixels(*t, x, y, at)) return false;
  return emit_marker(*t, std::move(it), at);
}

bool draw_text(double x, double y, std::string_view text) {
  Target* t = current_target();
  if (t == nullptr) return false;
  double aw = 0, ah = 0;
  area_size(*t, aw, ah);
  Draw_Item it = item_of(Item_Kind::Text);
  // The character cell: its height holds the em with room above and below
  // (three quarters of it); its width is a monospaced advance (0.6 em).
  it.size = 0.75 * ds().char_h * ah;
  // A character width of 0.012 in an area 500 pixels wide is an advance of 6 pixels, and 6 / 0.6
  // gives a horizontal em of 10.
  it.size_x = ds().char_w * aw / 0.6;
  it.text = ds().font == 104 ? symbol_text(text) : utf8_text(text);
  it.font = ds().font;
  it.text_style = ds().text_style;
  it.angle = ds().angle;
  it.justify = ds().justify;
  it.points.resize(1);
  if (!to_pixels(*t, x, y, it.points[0])) return false;
  return emit(*t, std::move(it));
}

const Display_List* display_list(const Target_Ref& target) {
  // The pointer returned leads into the target itself: the list changes with further drawing, and
  // the pointer must not be used once the target is destroyed.
  const Target* t = find_target(target);
  return t == nullptr ? nullptr : &t->list;
}

bool target_size(const Target_Ref& target, int& width, int& height) {
  const Target* t = find_target(target);
  if (t == nullptr) return false;
  width = t->width;
  height = t->height;
  return true;
}

bool target_pixel(const Target_Ref& target, int x, int y, std::uint32_t& colour) {
  Target* t = find_target(target);
  if (t == nullptr) return false;
  if (x < 0 || y < 0 || x >= t->width || y >= t->height) {
    set_error(Error_Bad_Argument, "pixel outside the target");
    return false;
  }
  // Cairo may hold drawing back, so the surface must be flushed before its memory is read
  // directly.
  cairo_surface_flush(t->surface.get());
  const unsigned char* d = cairo_image_surface_get_data(t->surface.get());
  const int stride = cairo_image_surface_get_stride(t->surface.get());
  std::uint32_t p;
  // The row offset is computed in ptrdiff_t so that it cannot overflow an int on a large surface.
  // memcpy reads the four bytes without breaking alignment or aliasing rules.
  std::memcpy(&p, d + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
  // Cairo keeps red in the high byte of the 24 colour bits, while the packed form has it in the
  // low one, so red and blue change places and green stays. 0xFF8000 becomes 0x0080FF.
  colour = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  return true;
}

bool write_png(const Target_Ref& target, std::string_view path) {
  Target* t = find_target(target);
  if (t == nullptr) return false;
  // A string_view need not end in a null character, which cairo's file functions require, so the
  // path is copied.
  const std::string p(path);
  if (cairo_surface_write_to_png(t->surface.get(), p.c_str()) != CAIRO_STATUS_SUCCESS) {
    set_error(Error_File, "cannot write '" + p + "'");
    return false;
  }
  return true;
}

namespace {

bool write_vector(const Target_Ref& target, std::string_view path, bool svg) {
  Target* t = find_target(target);
  if (t == nullptr) return false;
  const std::string p(path);
  // On failure cairo returns a surface in an error state, not a null pointer. The calls that
  // follow then do nothing, and the status test at the end catches it.
  cairo_surface_t* s = svg ? cairo_svg_surface_create(p.c_str(), t->width, t->height)
                           : cairo_pdf_surface_create(p.c_str(), t->width, t->height);
  if (svg) cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(s);
  replay(cr, t->list, t->width, t->height);
  cairo_destroy(cr);
  // Finishing writes out what is still pending, so the status is read after it; read earlier, it
  // would miss a late write error. It must also be read before the surface is destroyed.
  cairo_surface_finish(s);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) set_error(Error_File, "cannot write '" + p + "'");
  return ok;
}

}  // namespace

bool write_svg(const Target_Ref& target, std::string_view path) { return write_vector(target, path, true); }
bool write_pdf(const Target_Ref& target, std::string_view path) { return write_vector(target, path, false); }

}  // namespace guikit
