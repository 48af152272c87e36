// Titles and labels by position code, legends, error bars, histograms,
// polar plots and pie charts.
#include "platform/guikit/presentation_charts.h"

#include <algorithm>
#include <cmath>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/shapes.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Draws titles, labels, legends and the bar, polar and pie charts, each as one self-contained call
// that reads the shared state in ds() and emits text, lines and filled shapes. Rectangular charts
// take their bounds from frame(), round ones from polar_frame(), which measures the radius in
// pixels so that circles stay round when the two unit scales differ. A plot call puts a
// State_Keeper in place before its first change of colour, style or text setting. The polar
// maximum in ds() outlives the call that sets it, so set_polar_units has to run before the polar
// calls that are meant to use it.
bool frame(double& x1, double& y1, double& x2, double& y2) {
  const Draw_State& s = ds();
  return presentation_to_graphics(s.pres[0], s.pres[1], x1, y1) && presentation_to_graphics(s.pres[2], s.pres[3], x2, y2);
}

// The character cell in graphics units.
void cell(double& w, double& h) {
  // The stored character size is a fraction of the graphics area, so it is scaled by the area's
  // extent: a char_h of 0.02 with units from 0 to 500 gives 10. Taking the absolute value keeps
  // both sizes positive when an axis runs backwards.
  const Draw_State& s = ds();
  w = s.char_w * std::abs(s.units[2] - s.units[0]);
  h = s.char_h * std::abs(s.units[3] - s.units[1]);
}

// Fractions of the graphics area to graphics units.
void area_units(double fx, double fy, double& gx, double& gy) {
  const Draw_State& s = ds();
  gx = s.units[0] + fx * (s.units[2] - s.units[0]);
  gy = s.units[1] + fy * (s.units[3] - s.units[1]);
}

// The negated range test also refuses NaN, which fails both comparisons.
bool fractions_ok(std::initializer_list<double> v) {
  for (double x : v)
    if (!(x >= 0 && x <= 1)) return refuse(Error_Bad_Argument, "an area given as fractions lies within 0..1");
  return true;
}

// The polar circle: centre in graphics units and radius in pixels, with the
// pixels per graphics unit of the target.
struct Polar_Frame {
  // The centre can go straight to the drawing calls, but a pixel radius must first be divided by
  // sx or sy. Both scales keep their sign, which polar_point relies on.
  double cx, cy, r_px, sx, sy;
};
bool polar_frame(Polar_Frame& f) {
  double x1, y1, x2, y2;
  if (!frame(x1, y1, x2, y2)) return false;
  const Target* t = current_target();
  if (t == nullptr) return false;
  if (!unit_scale(*t, f.sx, f.sy)) return refuse(Error_Bad_Units, "graphics units are degenerate");
  f.cx = 0.5 * (x1 + x2);
  f.cy = 0.5 * (y1 + y2);
  // Half the shorter side, compared in pixels: 100 by 100 units at 4 and 2 pixels per unit measure
  // 400 by 200, so the radius is 100. An area without extent gives 0 and makes the function return
  // false.
  f.r_px = 0.5 * std::min(std::abs((x2 - x1) * f.sx), std::abs((y2 - y1) * f.sy));
  return f.r_px > 0;
}
// A point at an angle (radians) and a distance in pixels from the centre.
void polar_point(const Polar_Frame& f, double a, double r_px, double& gx, double& gy) {
  // Dividing by the signed scales turns pixels back into graphics units. With sy = -2, a point 100
  // pixels out at 90 degrees gets cy + 50, which is upwards when y grows upwards.
  gx = f.cx + r_px * std::cos(a) / f.sx;
  gy = f.cy - r_px * std::sin(a) / f.sy;  // f.sy < 0 when y grows upwards
}

// The decimals come from the step and not from the value, so all numbers of one axis show the same
// precision.
std::string number_text(double v, double step) {
  // A step of 0.5 has a logarithm of about -0.3, whose floor is -1, giving one decimal; steps of 1
  // and more clamp to none. The 1e-9 keeps a step such as 0.01 from falling to the next lower
  // power through rounding.
  const int d = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  // The bound of 2e9 keeps the cast within a 32-bit int; larger whole values go through the F
  // format instead.
  std::string s = d == 0 && std::abs(v) < 2e9 ? runtime::Format_Text("(I0)", {static_cast<int>(std::llround(v))})
                                              : runtime::Format_Text("(F0." + std::to_string(d) + ")", {v});
  // F0.d may leave out the zero before the point, so it is put back, after the sign for a negative
  // number: .5 becomes 0.5 and -.5 becomes -0.5.
  if (s.starts_with(".")) s.insert(0, "0");
  if (s.starts_with("-.")) s.insert(1, "0");
  return s;
}

// A text above or below the frame from x1 to x2 at height y: at its left
// end ('L'), its right end ('R') or centred on it.
bool text_along(std::string_view text, char position, double x1, double x2, double y) {
  // Takes the ends by min and max, so left and right hold on screen coordinates even when the
  // presentation x range is reversed. It leaves the justification changed; the callers'
  // State_Keeper covers that.
  if (position == 'L') {
    set_text_justify(Justify::Left);
    return draw_text(std::min(x1, x2), y, text);
  }
  if (position == 'R') {
    set_text_justify(Justify::Right);
    return draw_text(std::max(x1, x2), y, text);
  }
  set_text_justify(Justify::Centre);
  return draw_text(0.5 * (x1 + x2), y, text);
}

}  // namespace

bool plot_title_at(std::string_view text, char position) {
  double x1, y1, x2, y2, cw, ch;
  if (!frame(x1, y1, x2, y2)) return false;
  cell(cw, ch);
  State_Keeper keep;
  set_text_angle(0);
  const double y = std::max(y1, y2) + 0.5 * ch;
  return text_along(text, position, x1, x2, y);
}

bool plot_x_label_at(std::string_view text, char position) {
  double x1, y1, x2, y2, cw, ch;
  if (!frame(x1, y1, x2, y2)) return false;
  cell(cw, ch);
  State_Keeper keep;
  set_text_angle(0);
  const double tick = tick_fraction * std::abs(ds().units[3] - ds().units[1]);
  // Starts below the tick marks and leaves 1.8 character heights, enough for a row of tick numbers
  // between the axis and the label.
  const double y = std::min(y1, y2) - tick - 1.8 * ch;
  return text_along(text, position, x1, x2, y);
}

bool plot_y_label_at(std::string_view text, std::string_view code) {
  double x1, y1, x2, y2, cw, ch;
  if (!frame(x1, y1, x2, y2)) return false;
  cell(cw, ch);
  State_Keeper keep;
  // A code of the wrong length becomes C9 here. One unknown letter resets both below, so TX gives
  // C9 and not T9.
  char where = code.size() == 2 ? code[0] : 'C', how = code.size() == 2 ? code[1] : '9';
  if ((where != 'T' && where != 'C' && where != 'B') || (how != 'V' && how != 'R' && how != '9')) {
    where = 'C';
    how = '9';
  }
  const double top = std::max(y1, y2), bottom = std::min(y1, y2), mid = 0.5 * (y1 + y2);
  const double tick_x = tick_fraction * std::abs(ds().units[2] - ds().units[0]);
  const double x = std::min(x1, x2) - tick_x - 8.5 * cw;  // clear of tick numbers of 8 characters
  if (how == 'V') {
    // Upright letters one under the other, a line apart.
    std::vector<std::string> letters;
    const std::string u(text);
    for (std::size_t i = 0; i < u.size();) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along with their
      // lead byte; a two-byte letter becomes one entry and is not cut in half.
      std::size_t n = 1;
      while (i + n < u.size() && (static_cast<unsigned char>(u[i + n]) & 0xC0) == 0x80) ++n;
      letters.push_back(u.substr(i, n));
      i += n;
    }
    const double step = 1.1 * ch, height = step * static_cast<double>(letters.size());
    // y is the baseline of the first letter, and the column runs down from it. With ch = 10 and
    // three letters the step is 11 and the height 33, so for B the baselines lie 23, 12 and 1
    // above the bottom edge.
    double y = where == 'T' ? top - ch : where == 'B' ? bottom + height - ch : mid + 0.5 * height - ch;
    set_text_angle(0);
    set_text_justify(Justify::Centre);
    for (const auto& l : letters) {
      if (!draw_text(x, y, l)) return false;
      y -= step;
    }
    return true;
  }
  // Turned: +90 reads upwards (its start at the bottom), -90 downwards.
  const bool up = how == '9';
  set_text_angle(up ? 90 : -90);
  double y = mid;
  Justify j = Justify::Centre;
  // The justification depends on the reading direction. Upward text ends at the top, so T needs it
  // right-justified to stay inside the axis; downward text starts there and needs left. B is the
  // mirror case.
  if (where == 'T') {
    y = top;
    j = up ? Justify::Right : Justify::Left;
  } else if (where == 'B') {
    y = bottom;
    j = up ? Justify::Left : Justify::Right;
  }
  set_text_justify(j);
  return draw_text(x, y, text);
}

bool plot_legend(std::span<const Legend_Entry> entries, double x1, double y1, double x2, double y2) {
  if (!fractions_ok({x1, y1, x2, y2})) return false;
  if (entries.empty()) return true;
  double gx1, gy1, gx2, gy2, cw, ch;
  area_units(x1, y1, gx1, gy1);
  area_units(x2, y2, gx2, gy2);
  cell(cw, ch);
  State_Keeper keep;
  // Kept before the loop because the samples change the current colour, while every label is to
  // appear in the caller's colour.
  const int text_colour = static_cast<int>(ds().colour);
  const double top = std::max(gy1, gy2), bottom = std::min(gy1, gy2), left = std::min(gx1, gx2), right = std::max(gx1, gx2);
  // Rows shrink to fit a crowded area but do not spread out in a roomy one. With a height of 100,
  // ch = 10 and four entries, the share of 25 is cut to 15 and the row centres lie 7.5, 22.5, 37.5
  // and 52.5 below the top.
  const double row = std::min((top - bottom) / static_cast<double>(entries.size()), 1.5 * ch);
  const double sample = std::min(0.35 * (right - left), 4 * cw);
  set_text_angle(0);
  set_text_justify(Justify::Left);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Legend_Entry& e = entries[k];
    const double yc = top - (static_cast<double>(k) + 0.5) * row;
    // Box, line and marker share one sample area and are drawn in this order, so a marker lies
    // over its line and both lie over the box.
    if (e.box) {
      if (!set_colour(e.box_colour)) return false;
      set_fill(Fill_Mode::Solid);
      if (!draw_rectangle(left, yc - 0.35 * row, left + sample, yc + 0.35 * row)) return false;
      set_colour(0);
      set_fill(Fill_Mode::Outline);
      set_line_style(Line_Style::Solid);
      if (!draw_rectangle(left, yc - 0.35 * row, left + sample, yc + 0.35 * row)) return false;
    }
    if (e.line) {
      if (!set_colour(e.line_colour) || !set_line_width(e.line_width)) return false;
      set_line_style(e.style);
      if (!draw_line(left, yc, left + sample, yc)) return false;
      // Style and width go back to plain values so that the marker and the following entries do
      // not inherit this line's pen.
      set_line_style(Line_Style::Solid);
      set_line_width(1);
    }
    if (e.symbol != 0) {
      if (!set_colour(e.marker_colour) || !set_second_colour(e.marker_fill)) return false;
      if (!draw_marker(left + 0.5 * sample, yc, e.symbol)) return false;
    }
    set_colour(text_colour);
    if (!draw_text(left + sample + cw, yc - 0.35 * ch, e.label)) return false;
  }
  return true;
}

bool plot_error_bars(std::span<const double> xs, std::span<const double> lows, std::span<const double> highs,
                     int colour) {
  if (xs.size() != lows.size() || xs.size() != highs.size())
    return refuse(Error_Bad_Argument, "error bars need as many lows and highs as x");
  double x1, y1, x2, y2, cw, ch;
  if (!frame(x1, y1, x2, y2)) return false;
  cell(cw, ch);
  State_Keeper keep;
  if (!set_colour(colour)) return false;
  set_line_style(Line_Style::Solid);
  // Saved so that a point whose conversion fails can be skipped without leaving its error behind
  // for the caller.
  const Kit_Error_State err = kit().error;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    double ax, ay, bx, by;
    if (!presentation_to_graphics(xs[k], lows[k], ax, ay) || !presentation_to_graphics(xs[k], highs[k], bx, by)) {
      kit().error = err;  // a point that cannot be drawn is left out, as in the plots
      continue;
    }
    const double cap = 0.4 * cw;
    if (!draw_line(ax, ay, bx, by) || !draw_line(ax - cap, ay, ax + cap, ay) || !draw_line(bx - cap, by, bx + cap, by))
      return false;
  }
  return true;
}

bool plot_histogram(std::span<const double> values, int n_sets, std::span<const int> colours) {
  // The test for n_sets < 1 must come first, as it guards the remainder against division by zero.
  if (n_sets < 1 || values.size() % static_cast<std::size_t>(n_sets) != 0)
    return refuse(Error_Bad_Argument, "a histogram's values are whole sets of equal length");
  if (colours.empty()) return refuse(Error_Bad_Argument, "a histogram needs colours");
  double x1, y1, x2, y2;
  if (!frame(x1, y1, x2, y2)) return false;
  const Draw_State& s = ds();
  const std::size_t m = values.size() / static_cast<std::size_t>(n_sets);
  if (m == 0) return true;
  const double ylo = std::min(s.pres[1], s.pres[3]), yhi = std::max(s.pres[1], s.pres[3]);
  // A y range of 5 to 20 puts the base at 5, one of -10 to -2 puts it at -2. Values are clamped to
  // the same range further down, so no bar leaves the frame vertically.
  const double base = std::clamp(0.0, ylo, yhi);
  State_Keeper keep;
  set_line_style(Line_Style::Solid);
  const double slot = (s.pres[2] - s.pres[0]) / static_cast<double>(m);
  // The bars of a slot share its middle 80 percent, leaving a tenth free at each side. For x from
  // 0 to 10, five values and two sets, the slot is 2 and the bar 0.8; value 1 of set 1 then runs
  // from 3.0 to 3.8.
  const double bar = 0.8 * slot / n_sets;
  const Kit_Error_State err = kit().error;
  for (int k = 0; k < n_sets; ++k) {
    if (!set_colour(colours[static_cast<std::size_t>(k) % colours.size()])) return false;
    for (std::size_t j = 0; j < m; ++j) {
      const double v = values[static_cast<std::size_t>(k) * m + j];
      if (!std::isfinite(v)) continue;
      const double xa = s.pres[0] + (static_cast<double>(j) + 0.1) * slot + k * bar;
      double ax, ay, bx, by;
      if (!presentation_to_graphics(xa, base, ax, ay) || !presentation_to_graphics(xa + bar, std::clamp(v, ylo, yhi), bx, by)) {
        kit().error = err;
        continue;
      }
      // The fill colour is set once per set, outside this loop, so the black edge must hand it
      // back before the next bar.
      const std::uint32_t c = ds().colour;
      set_fill(Fill_Mode::Solid);
      if (!draw_rectangle(ax, ay, bx, by)) return false;
      set_colour(0);
      set_fill(Fill_Mode::Outline);
      if (!draw_rectangle(ax, ay, bx, by)) return false;
      ds().colour = c;
    }
  }
  return true;
}

bool set_polar_units(double max_radius) {
  // Written as a negation so that NaN is refused as well. The fallback of 1 keeps later divisions
  // by polar_max valid.
  if (!(max_radius > 0) || !std::isfinite(max_radius)) {
    ds().polar_max = 1;
    return refuse(Error_Bad_Units, "the largest polar radius must be positive: 1 is used");
  }
  ds().polar_max = max_radius;
  return true;
}

bool polar_to_graphics(double angle, double radius, double& gx, double& gy) {
  Polar_Frame f;
  if (!polar_frame(f)) return false;
  if (!std::isfinite(angle) || !std::isfinite(radius)) return refuse(Error_Bad_Units, "polar point is not finite");
  // With polar_max 10 and a rim of 200 pixels, radius 5 lands 100 pixels out. Radii above the
  // maximum are not clipped and fall outside the rim.
  polar_point(f, angle * M_PI / 180, radius / ds().polar_max * f.r_px, gx, gy);
  return std::isfinite(gx) && std::isfinite(gy);
}

bool plot_polar_axes() {
  Polar_Frame f;
  if (!polar_frame(f)) return false;
  double cw, ch;
  cell(cw, ch);
  State_Keeper keep;
  set_fill(Fill_Mode::Outline);
  set_line_style(Line_Style::Solid);
  double step = 0;
  const double rmax = ds().polar_max;
  std::vector<double> ticks = nice_ticks(0, rmax, step);
  set_text_justify(Justify::Centre);
  set_text_angle(0);
  for (const double r : ticks) {
    // The ticks start at 0, which would be a circle without size at the centre.
    if (r <= 0) continue;
    const double rpx = r / rmax * f.r_px;
    if (!draw_ellipse(f.cx, f.cy, rpx / f.sx, std::abs(rpx / f.sy))) return false;
    double gx, gy;
    polar_point(f, 0, rpx, gx, gy);
    if (!draw_text(gx, gy - 1.2 * ch, number_text(r, step))) return false;
  }
  // The rim is drawn on its own because the largest radius need not be a tick value.
  if (!draw_ellipse(f.cx, f.cy, f.r_px / f.sx, std::abs(f.r_px / f.sy))) return false;
  for (int a = 0; a < 360; a += 30) {
    double gx, gy, lx, ly;
    polar_point(f, a * M_PI / 180, f.r_px, gx, gy);
    if (!draw_line(f.cx, f.cy, gx, gy)) return false;
    // polar_point takes pixels, so the gap of 1.5 character heights is converted with the y scale
    // before it is added to the radius.
    polar_point(f, a * M_PI / 180, f.r_px + 1.5 * ch * std::abs(f.sy), lx, ly);
    if (!draw_text(lx, ly - 0.35 * ch, std::to_string(a))) return false;
  }
  return true;
}

bool plot_polar(std::span<const double> angles, std::span<const double> radii, int symbol, int colour, int fill_colour) {
  if (angles.size() != radii.size()) return refuse(Error_Bad_Argument, "a polar plot needs as many radii as angles");
  Polar_Frame f;
  if (!polar_frame(f)) return false;
  State_Keeper keep;
  if (!set_colour(colour) || !set_second_colour(fill_colour)) return false;
  for (std::size_t k = 0; k < angles.size(); ++k) {
    if (!std::isfinite(angles[k]) || !std::isfinite(radii[k])) continue;
    double gx, gy;
    polar_point(f, angles[k] * M_PI / 180, radii[k] / ds().polar_max * f.r_px, gx, gy);
    if (!draw_marker(gx, gy, symbol == 0 ? 1 : symbol)) return false;
  }
  return true;
}

bool plot_pie(std::span<const double> values, std::span<const int> colours, double start_angle, std::string_view explode) {
  if (colours.empty()) return refuse(Error_Bad_Argument, "a pie needs colours");
  if (!std::isfinite(start_angle)) return refuse(Error_Bad_Argument, "the start angle is not finite");
  Polar_Frame f;
  if (!polar_frame(f)) return false;
  double total = 0;
  for (const double v : values)
    if (std::isfinite(v) && v > 0) total += v;
  // With no positive value there is nothing to divide up; this counts as success and also avoids
  // dividing by zero below.
  if (total <= 0) return true;
  State_Keeper keep;
  set_line_style(Line_Style::Solid);
  const double r = 0.9 * f.r_px;
  double a = start_angle * M_PI / 180;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    // Skipped values take no angle, but k still counts them, so colours and explode letters stay
    // tied to positions in the input.
    if (!std::isfinite(v) || v <= 0) continue;
    const double span = 2 * M_PI * v / total;
    Polar_Frame c = f;
    // Only this slice's copy of the centre moves, along the slice's middle direction. The slice
    // radius is 0.9 of the rim, so a shift of 0.1 just reaches the full circle.
    if (k < explode.size() && explode[k] == 'E') polar_point(f, a + 0.5 * span, 0.1 * f.r_px, c.cx, c.cy);
    std::vector<double> xs = {c.cx}, ys = {c.cy};
    // One chord for about every 2 degrees, so a quarter slice gets about 45; the minimum of 2
    // keeps very thin slices a proper polygon.
    const int n = std::max(2, static_cast<int>(std::ceil(span / (M_PI / 90))));
    for (int i = 0; i <= n; ++i) {
      double gx, gy;
      polar_point(c, a + span * i / n, r, gx, gy);
      xs.push_back(gx);
      ys.push_back(gy);
    }
    if (!set_colour(colours[k % colours.size()])) return false;
    set_fill(Fill_Mode::Solid);
    if (!draw_polygon(xs, ys)) return false;
    set_colour(0);
    set_fill(Fill_Mode::Outline);
    if (!draw_polygon(xs, ys)) return false;
    a += span;
  }
  return true;
}

}  // namespace guikit
