// Presentation graphics: data sets, frame, axes, labels and title.
#include "platform/guikit/presentation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_state.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The presentation area's corners in graphics units.
bool frame_corners(double& x1, double& y1, double& x2, double& y2) {
  // The second corner is converted only if the first succeeds, so after false x2 and y2 may be
  // unset; callers must give up then.
  const Draw_State& s = ds();
  return presentation_to_graphics(s.pres[0], s.pres[1], x1, y1) &&
         presentation_to_graphics(s.pres[2], s.pres[3], x2, y2);
}

// Character cell in graphics units.
void cell(double& w, double& h) {
  // The character size is kept as a fraction of the unit span: char_w 0.01 with units from 0 to
  // 200 gives a width of 2. The absolute value keeps the cell positive when the units run
  // backwards.
  const Draw_State& s = ds();
  w = s.char_w * std::abs(s.units[2] - s.units[0]);
  h = s.char_h * std::abs(s.units[3] - s.units[1]);
}

// Writes a tick value with just the decimals that its step needs, without the leading blanks of
// the fixed-width field.
std::string tick_text(double v, double step) {
  // Step 0.02 has log10 about -1.7, floor -2, hence 2 decimals; step 200 gives -2, clamped to 0.
  // The 1e-9 stops a rounding error in log10 of 0.001, say, from adding a decimal.
  const int d = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  // Whole steps are written as integers ("1200", not Fortran's "1200.").
  const bool whole = d == 0 && std::abs(v) < 2e9;
  std::string s = whole ? runtime::Format_Text("(I30)", {static_cast<int>(std::llround(v))})
                        : runtime::Format_Text("(F30." + std::to_string(d) + ")", {v});
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

// The powers of ten within [lo, hi]: 0.5 to 200 gives 1, 10 and 100. Empty for a range that is not
// positive and rising, NaN included; at most 40 ticks.
std::vector<double> log_ticks(double lo, double hi) {
  std::vector<double> out;
  if (!(lo > 0) || !(hi > lo)) return out;
  for (int k = static_cast<int>(std::ceil(std::log10(lo) - 1e-9)); k <= std::floor(std::log10(hi) + 1e-9) && out.size() < 40; ++k)
    out.push_back(std::pow(10.0, k));
  return out;
}

// Points of a data set in graphics units; invalid points become NaN.
bool convert(std::span<const double> xs, std::span<const double> ys, std::vector<double>& gx,
             std::vector<double>& gy) {
  if (xs.size() != ys.size()) {
    set_error(Error_Bad_Argument, "a data set needs as many x as y");
    return false;
  }
  double a, b, c, d;
  if (!frame_corners(a, b, c, d)) return false;  // degenerate units: nothing is drawn
  // Both arrays keep the full length, so that an invalid point leaves a gap at its own index. gx
  // and gy are set together, which is why callers test gx alone.
  gx.assign(xs.size(), NAN);
  gy.assign(ys.size(), NAN);
  // Saved only after frame_corners, so an error from the frame itself still reaches the caller.
  const Kit_Error_State keep = kit().error;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    double u, v;
    if (presentation_to_graphics(xs[i], ys[i], u, v)) {
      gx[i] = u;
      gy[i] = v;
    }
  }
  kit().error = keep;  // a skipped point is not an error of the call
  return true;
}

}  // namespace

std::vector<double> nice_ticks(double lo, double hi, double& step) {
  std::vector<double> out;
  step = 0;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return out;
  // Aims at about six intervals, then rounds the step to 1, 2, 5 or 10 times a power of ten. For 0
  // to 10, raw is 1.67, mag 1 and the step 2, giving ticks 0, 2, ... 10.
  const double raw = (hi - lo) / 6;
  if (!(raw > 0) || !std::isfinite(raw)) return out;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / mag;
  step = (norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10) * mag;
  // Ticks are counted as whole multiples of the step, so rounding errors don't add up. The 1e-9
  // keeps a tick lying on an end of the range: 0.3 / 0.1 comes out just below 3 and would
  // otherwise lose it.
  const double k1 = std::ceil(lo / step - 1e-9), k2 = std::floor(hi / step + 1e-9);
  // The step is already set here, so an empty result does not imply step 0.
  if (!(k2 - k1 < 100)) return out;
  for (double k = k1; k <= k2; ++k) {
    double v = k * step;
    if (std::abs(v) < step * 1e-9) v = 0;  // never "-0.0"
    out.push_back(v);
  }
  return out;
}

bool plot_scatter(std::span<const double> xs, std::span<const double> ys, int symbol, int colour) {
  std::vector<double> gx, gy;
  if (!convert(xs, ys, gx, gy)) return false;
  State_Keeper keep;
  if (!set_colour(colour)) return false;
  for (std::size_t i = 0; i < gx.size(); ++i)
    if (std::isfinite(gx[i])) draw_marker(gx[i], gy[i], symbol);
  return true;
}

bool plot_line(std::span<const double> xs, std::span<const double> ys, int colour) {
  std::vector<double> gx, gy;
  if (!convert(xs, ys, gx, gy)) return false;
  State_Keeper keep;
  if (!set_colour(colour)) return false;
  std::size_t i = 0;
  while (i < gx.size()) {
    while (i < gx.size() && !std::isfinite(gx[i])) ++i;
    // [i, j) is a run of valid points, drawn as its own polyline so that no line bridges a gap.
    // With only point 2 of 0 to 5 invalid, the runs are [0, 2) and [3, 6). A lone point between
    // gaps draws nothing.
    std::size_t j = i;
    while (j < gx.size() && std::isfinite(gx[j])) ++j;
    if (j - i >= 2)
      draw_polyline(std::span<const double>(gx).subspan(i, j - i), std::span<const double>(gy).subspan(i, j - i));
    i = j;
  }
  return true;
}

bool plot_frame() {
  double x1, y1, x2, y2;
  if (!frame_corners(x1, y1, x2, y2)) return false;
  State_Keeper keep;
  set_fill(Fill_Mode::Outline);
  return draw_rectangle(x1, y1, x2, y2);
}

bool plot_axes(const Axis_Options& o) {
  double x1, y1, x2, y2;
  if (!frame_corners(x1, y1, x2, y2)) return false;
  const Draw_State s = ds();
  State_Keeper keep;
  set_text_angle(0);
  double cw, ch;
  cell(cw, ch);
  // Each tick length is a fraction of the unit span in its own direction, as the two axes may have
  // quite different units.
  const double tick = tick_fraction * std::abs(s.units[3] - s.units[1]);
  const double tick_x = tick_fraction * std::abs(s.units[2] - s.units[0]);

  // Horizontal axis.
  double ya = y1;
  // The axis position is a data value on the y scale, by default the frame's first y corner; ticks
  // and numbers follow it through ya.
  if (o.x_axis_at_set) {
    double u;
    if (!presentation_to_graphics(s.pres[0], o.x_axis_at, u, ya)) return false;
  }
  draw_line(x1, ya, x2, ya);
  double step = 0;
  // The area may be given with its corners swapped, while the tick functions need lo < hi.
  const double xlo = std::min(s.pres[0], s.pres[2]), xhi = std::max(s.pres[0], s.pres[2]);
  const std::vector<double> xt = s.x_scale == Axis_Scale::Linear ? nice_ticks(xlo, xhi, step) : log_ticks(xlo, xhi);
  set_text_justify(Justify::Centre);
  for (const double v : xt) {
    double gx, gy;
    // pres[1] serves only as a y that is known to convert, since frame_corners has just done so;
    // gy is not used.
    if (!presentation_to_graphics(v, s.pres[1], gx, gy)) continue;
    if (o.ticks) draw_line(gx, ya, gx, ya - tick);
    // On a logarithmic axis each tick acts as its own step, so 0.01 gets two decimals and 100
    // none.
    if (o.numbers) draw_text(gx, ya - tick - 0.8 * ch, s.x_scale == Axis_Scale::Linear ? tick_text(v, step) : tick_text(v, v));
  }
  // Vertical axis along the left edge.
  draw_line(x1, y1, x1, y2);
  const double ylo = std::min(s.pres[1], s.pres[3]), yhi = std::max(s.pres[1], s.pres[3]);
  // Reuses step, which is safe to overwrite because the horizontal numbers are already drawn.
  const std::vector<double> yt = s.y_scale == Axis_Scale::Linear ? nice_ticks(ylo, yhi, step) : log_ticks(ylo, yhi);
  set_text_justify(Justify::Right);
  for (const double v : yt) {
    double gx, gy;
    if (!presentation_to_graphics(s.pres[0], v, gx, gy)) continue;
    if (o.ticks) draw_line(x1, gy, x1 - tick_x, gy);
    if (o.numbers)
      draw_text(x1 - tick_x - 0.3 * cw, gy - 0.25 * ch, s.y_scale == Axis_Scale::Linear ? tick_text(v, step) : tick_text(v, v));
  }
  return true;
}

bool plot_x_label(std::string_view text, Label_Place place) {
  double x1, y1, x2, y2;
  if (!frame_corners(x1, y1, x2, y2)) return false;
  State_Keeper keep;
  double cw, ch;
  cell(cw, ch);
  const double tick = tick_fraction * std::abs(ds().units[3] - ds().units[1]);
  set_text_angle(0);
  set_text_justify(place == Label_Place::Right_End ? Justify::Right : Justify::Centre);
  // The tick numbers sit 0.8 of a character height beyond the ticks, so 1.8 puts the label one
  // line further out.
  return draw_text(place == Label_Place::Right_End ? x2 : (x1 + x2) / 2, y1 - tick - 1.8 * ch, text);
}

bool plot_y_label(std::string_view text) {
  double x1, y1, x2, y2;
  if (!frame_corners(x1, y1, x2, y2)) return false;
  State_Keeper keep;
  double cw, ch;
  cell(cw, ch);
  const double tick_x = tick_fraction * std::abs(ds().units[2] - ds().units[0]);
  // Clear of the widest tick numbers (up to 8 characters).
  set_text_angle(90);
  // Tick numbers end 0.3 of a cell from the ticks; eight characters of one cell each reach 8.3,
  // just short of the 8.5 used here.
  set_text_justify(Justify::Centre);
  return draw_text(x1 - tick_x - 8.5 * cw, (y1 + y2) / 2, text);
}

bool plot_title(std::string_view text, Label_Place place) {
  double x1, y1, x2, y2;
  if (!frame_corners(x1, y1, x2, y2)) return false;
  State_Keeper keep;
  double cw, ch;
  cell(cw, ch);
  set_text_angle(0);
  set_text_justify(place == Label_Place::Right_End ? Justify::Right : Justify::Centre);
  // Placed from the second y corner, on the side away from the tick numbers, so only half a
  // character height is needed.
  return draw_text(place == Label_Place::Right_End ? x2 : (x1 + x2) / 2, y2 + 0.5 * ch, text);
}

}  // namespace guikit
