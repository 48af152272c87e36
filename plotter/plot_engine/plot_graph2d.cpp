/*
 * Draws the two-dimensional plot of the loaded profiles into a new bitmap and copies it to the
 * main window. plot_graph2d fixes the order: frame, profiles, title, axes, labels, the PRF curves
 * and ticks, border and legend, with later items covering earlier ones. Curves and markers take
 * their points from the shared work arrays wx and wy, so these must be filled right before each
 * use. Frame, axes and legend are placed in window units, curves in presentation units, and
 * reflection ticks in frame units, which is why the units and the clip are set again between
 * stages.
 */
#include "plotter/plot_engine/plot_graph2d.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/drawing_tables.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::plot_engine {

namespace ps = plot_state;

// Sizes are thousandths of the drawing area's width and height: size 12 gives 0.012 by 0.024,
// which is 14.4 by 19.2 window units.
double Font_Width(int size) { return static_cast<double>(size) / 1000.0; }
double Font_Height(int size) { return 2.0 * static_cast<double>(size) / 1000.0; }

// Type 1 and any type outside 1 to 8 give 0, which the callers take as no marker.
int Marker_Symbol(int marker_type) {
  return marker_type >= 1 && marker_type <= 8 ? marker_symbols[marker_type - 1] : 0;
}
int Marker_Symbol_Mode(int marker_type) {
  return marker_type >= 1 && marker_type <= 8 ? marker_symbol_modes[marker_type - 1] : 0;
}
// Placement 2 gives "TV" and 10 gives "B9". Any other placement gives an empty text, on which
// plot_graph2d leaves the label out.
std::string_view Y_Label_Position(int placement) {
  return placement >= 2 && placement <= 10 ? y_label_positions[placement - 2] : std::string_view();
}
// An entry outside 1 to 20 falls back to the first colour, so the table is never read out of
// range.
int Phase_Colour(int entry) { return phase_colours[(entry >= 1 && entry <= 20 ? entry : 1) - 1]; }

namespace {

constexpr int Black = 0;

// Work arrays of the curves, kept between calls.
std::vector<double> wx, wy, wlo, whi;

// substr stops at the end of the text, so a text shorter than the head just compares unequal.
bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The number of usable points of a pattern: npts cut to x and y.
int usable_points(const ps::Diffraction_Pattern_Type& p) {
  // A negative npts counts as 0, and an npts of 5000 with only 4000 y values counts as 4000, so
  // loops up to this number stay inside both arrays.
  return std::clamp(std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())}), 0, INT32_MAX);
}

// The logarithm is natural, and values of 1 or less, or NaN, become 0: y = 100 gives 4.605, y =
// 0.5 gives 0. The result is therefore never negative on the log scale.
float working(float y, bool log) {
  if (!log) return y;
  return y > 1.0f ? std::log(y) : 0.0f;
}

// n must not exceed the size of x or y, as no check is made here. The offset is added after the
// logarithm, so it is in the units of the plotted values.
void fill_xy(const std::vector<float>& x, const std::vector<float>& y, int n, bool log, float offset = 0.0f) {
  wx.resize(static_cast<std::size_t>(n));
  wy.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    wx[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(j)];
    wy[static_cast<std::size_t>(j)] = static_cast<double>(working(y[static_cast<std::size_t>(j)], log)) + offset;
  }
}

// Markers of a marker type at the work points, outline `colour`, inside `fill`.
void markers(int marker_type, int colour, int fill, int size) {
  const int symbol = Marker_Symbol(marker_type);
  if (symbol == 0 || wx.empty()) return;
  guikit::set_text_font(101, 0, Font_Width(size), Font_Height(size));
  guikit::set_line_width(1);
  // The second colour fills the symbol, while the colour passed to plot_scatter draws its outline.
  guikit::set_second_colour(fill);
  guikit::plot_scatter(wx, wy, symbol, colour);
}

// A line through the work points; a negative style draws nothing.
void curve(int style_code, int width, int colour) {
  if (style_code < 0 || wx.empty()) return;
  guikit::Line_Style style;
  guikit::line_style_from_code(style_code, style);
  guikit::set_line_style(style);
  guikit::set_line_width(std::clamp(width, 1, 5));
  guikit::plot_line(wx, wy, colour);
  // Style and width are put back so that what is drawn next does not inherit a dashed or thick
  // line.
  guikit::set_line_style(guikit::Line_Style::Solid);
  guikit::set_line_width(1);
}

std::string number_text(double v, double step) {
  // The decimals come from the tick step: 0.05 gives 2, 0.5 gives 1, and 20 gives -1, which is
  // clamped to 0. The 1e-9 guards exact powers of ten, where a logarithm a hair below -3 would
  // give 4 decimals in place of 3.
  const int d = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  // The integer form is kept to magnitudes below 2e9, because the rounded value has to fit an int;
  // larger ones take the F form with no decimals.
  std::string s = d == 0 && std::abs(v) < 2e9 ? runtime::Format_Text("(I30)", {static_cast<int>(std::llround(v))})
                                              : runtime::Format_Text("(F30." + std::to_string(d) + ")", {v});
  // The number is set right in a field of 30 characters, so the leading blanks are cut; otherwise
  // they would shift centred and right-justified labels.
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

// The axes along the frame's edges, each in the style of its scale: tick
// marks and numbers at 1, 2 or 5 times a power of ten. Drawn in window units.
void axis(bool horizontal, const ps::Scale_Prefs& s, float lo, float hi) {
  // hi must differ from lo, since the tick positions divide by hi - lo; plot_graph2d calls this
  // only for usable limits.
  const auto& a = ps::Plot_Area;
  const double fx1 = 1200.0 * a.left, fx2 = 1200.0 * a.right, fy1 = 800.0 * a.bottom, fy2 = 800.0 * a.top;
  use_text_prefs(s.colour, s.font, s.style, s.size);
  guikit::set_text_angle(0);
  guikit::set_line_width(1);
  const double ch = Font_Height(s.size) * 800.0, cw = Font_Width(s.size) * 1200.0;
  const double tick_y = 0.015 * 800.0, tick_x = 0.015 * 1200.0;
  double step = 0;
  // nice_ticks also sets step, from which number_text takes its decimals.
  const std::vector<double> ticks = guikit::nice_ticks(lo, hi, step);
  if (horizontal) {
    guikit::draw_line(fx1, fy1, fx2, fy1);
    guikit::set_text_justify(guikit::Justify::Centre);
    for (const double v : ticks) {
      // A linear map from the data range to the frame: with limits 10 and 120, a tick at 65 gives
      // 0.5 and lands halfway along the edge.
      const double gx = fx1 + (v - lo) / (hi - lo) * (fx2 - fx1);
      guikit::draw_line(gx, fy1, gx, fy1 - tick_y);
      guikit::draw_text(gx, fy1 - tick_y - 0.8 * ch, number_text(v, step));
    }
  } else {
    guikit::draw_line(fx1, fy1, fx1, fy2);
    guikit::set_text_justify(guikit::Justify::Right);
    for (const double v : ticks) {
      const double gy = fy1 + (v - lo) / (hi - lo) * (fy2 - fy1);
      guikit::draw_line(fx1, gy, fx1 - tick_x, gy);
      // The number ends 0.3 of a character left of the tick's outer end, and is lowered by a
      // quarter of its height to sit level with the tick.
      guikit::draw_text(fx1 - tick_x - 0.3 * cw, gy - 0.25 * ch, number_text(v, step));
    }
  }
  // Back to left, so later text that sets no justification of its own is not shifted.
  guikit::set_text_justify(guikit::Justify::Left);
}

// Every placement other than 2 and 4 is centred; the callers deal with 1, which means not drawn,
// beforehand.
char placement_letter(int placement) { return placement == 2 ? 'L' : placement == 4 ? 'R' : 'C'; }

// Both ends of a region belong to it. The stored count is clamped so that a bad value cannot run
// the loop past Max_Excluded_Regions.
bool in_excluded(const ps::Profile_Info_Type& info, float x) {
  const int ne = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  for (int r = 0; r < ne; ++r)
    if (info.excl_low[static_cast<std::size_t>(r)] <= x && x <= info.excl_high[static_cast<std::size_t>(r)]) return true;
  return false;
}

// The points of each excluded region drawn again in excluded_colour.
void excluded_regions(const ps::Diffraction_Pattern_Type& p, const ps::Profile_Info_Type& info, int np,
                      const ps::Profile_Style& st, bool log, float x_min, float x_max) {
  const auto& prf = ps::Plot_Preferences.prf;
  const int ne = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  // np must be at least 1, because the tests below read x[0] and x[np - 1].
  if (!prf.show_excluded || ne == 0 || np < 1) return;
  const bool mono = starts_with(info.origin.view(), "MONO");
  const std::vector<float>& x = p.x;
  for (int r = 0; r < ne; ++r) {
    const float lo = info.excl_low[static_cast<std::size_t>(r)], hi = info.excl_high[static_cast<std::size_t>(r)];
    // Skips reversed regions and those outside the visible range or the data. Taking x[0] and x[np
    // - 1] as the data's limits relies on x ascending.
    if (hi < lo || lo >= x_max || hi <= x_min || lo > x[static_cast<std::size_t>(np - 1)] || hi < x[0]) continue;
    // k1 and k2 become the first and last points inside the region. For x = 10, 10.1, 10.2, 10.3
    // and a region from 10.05 to 10.25 they are 1 and 2, and these two points are redrawn; a
    // region holding a single point is skipped.
    int k1 = -1, k2 = -1;
    for (int j = 0; j < np; ++j) {
      const float xj = x[static_cast<std::size_t>(j)];
      if (lo <= xj && xj <= hi) {
        if (k1 < 0) k1 = j;
        k2 = j;
      }
    }
    if (k1 < 0 || k2 - k1 + 1 < 2) continue;
    // This overwrites the shared work arrays, so a caller must be done with its own points;
    // draw_profile therefore calls this function last.
    wx.clear();
    wy.clear();
    for (int j = k1; j <= k2; ++j) {
      wx.push_back(x[static_cast<std::size_t>(j)]);
      wy.push_back(working(p.y[static_cast<std::size_t>(j)], log));
    }
    markers(st.marker_type, prf.excluded_colour, prf.excluded_colour, st.marker_size);
    // Profiles whose origin starts with "MONO" are drawn as separate points, so no line joins them
    // here either.
    if (!mono) curve(st.line_style, st.line_width, prf.excluded_colour);
  }
}

// One shown profile.
void draw_profile(int k, bool log, float x_min, float x_max) {
  const ps::Diffraction_Pattern_Type& p = ps::Profile_Pattern.read(k);
  const ps::Profile_Info_Type& info = ps::Profile_Info(k);
  const ps::Profile_Style& st = ps::Slot_Style(k);
  const int np = usable_points(p);
  if (np < 1) return;
  // These points serve the markers and then the error bars or the line, so wx and wy must not be
  // refilled in between.
  fill_xy(p.x, p.y, np, log);
  markers(st.marker_type, st.line_colour, st.marker_colour, st.marker_size);
  if (starts_with(info.origin.view(), "MONO")) {
    // sigma may be shorter than the pattern; points beyond its end get no error bar.
    const int ns = std::min(np, static_cast<int>(p.sigma.size()));
    wlo.resize(static_cast<std::size_t>(ns));
    whi.resize(static_cast<std::size_t>(ns));
    for (int j = 0; j < ns; ++j) {
      const float v = p.sigma[static_cast<std::size_t>(j)];
      // A variance of 25 gives a bar of 5 up and down. A negative variance counts as 0, which
      // keeps the square root from giving NaN.
      const double e = p.sigma_is_variance ? std::sqrt(std::max(v, 0.0f)) : v;
      wlo[static_cast<std::size_t>(j)] = p.y[static_cast<std::size_t>(j)] - e;
      whi[static_cast<std::size_t>(j)] = p.y[static_cast<std::size_t>(j)] + e;
    }
    // The span cuts wx to ns values, so that all three arrays have the same length.
    guikit::plot_error_bars(std::span<const double>(wx.data(), static_cast<std::size_t>(ns)), wlo, whi, st.line_colour);
  } else {
    curve(st.line_style, st.line_width, st.line_colour);
  }
  if (ps::Profile_Calc_Shown(k) && p.has_y_calc) {
    const auto& c = ps::Plot_Preferences.prf.ycalc;
    const int nc = std::min(np, static_cast<int>(p.y_calc.size()));
    // The measured points in the work arrays are replaced by the calculated ones from here on.
    fill_xy(p.x, p.y_calc, nc, log);
    guikit::set_char_size(0.008, 0.01);
    curve(c.line_style, c.line_width, c.colour);
  }
  excluded_regions(p, info, np, st, log, x_min, x_max);
}

// "Sample CELL: 5.4" becomes "Sample " with its trailing blank, and a title without the mark is
// kept whole.
std::string cut_title(std::string_view title) {
  const std::size_t at = title.find("CELL:");
  return std::string(at == std::string_view::npos ? title : title.substr(0, at));
}

// The calculated, difference and background curves and the ticks
// of the PRF profile.
void draw_prf_profile(float x_min, float x_max, float y_min, float y_max) {
  // The index is used unchecked here; plot_graph2d stops the program beforehand when it lies
  // outside 1 to n.
  const int p = ps::ProfilePRFactive;
  const ps::Diffraction_Pattern_Type& pat = ps::Profile_Pattern.read(p);
  const ps::Profile_Info_Type& info = ps::Profile_Info(p);
  const auto& prf = ps::Plot_Preferences.prf;
  const auto& L = ps::Plot_Limits;
  const bool mono = starts_with(info.origin.view(), "MONO");
  const int np = usable_points(pat);
  // Without calculated values nc is 0, which switches off both the calculated and the difference
  // curve below.
  const int nc = pat.has_y_calc ? std::min(np, static_cast<int>(pat.y_calc.size())) : 0;
  // Only reflections that have both a position and a phase count. Labels and codes may be fewer,
  // so they get counts of their own and are tested separately.
  const int nrefl = std::clamp(std::min({info.n_refl, static_cast<int>(info.refl_pos.size()),
                                         static_cast<int>(info.refl_phase.size())}),
                               0, INT32_MAX);
  const int nlabels = std::min(nrefl, static_cast<int>(info.refl_label.size()));
  bool magnetic = false;
  // One label containing "Mag." is enough to turn on colouring by label for the whole profile, and
  // the search stops there.
  for (int i = 0; i < nlabels && !magnetic; ++i) magnetic = contains(info.refl_label[static_cast<std::size_t>(i)].view(), "Mag.");

  if (ps::Show_Ycalc && nc > 0) {
    fill_xy(pat.x, pat.y_calc, nc, false);
    if (mono) {
      markers(prf.ycalc.marker_type, prf.ycalc.colour, prf.ycalc.colour, prf.ycalc.marker_size);
    } else {
      guikit::set_char_size(0.008, 0.01);
      curve(prf.ycalc.line_style, prf.ycalc.line_width, prf.ycalc.colour);
    }
  }
  if (ps::Show_Ydif && nc > 0) {
    wx.resize(static_cast<std::size_t>(nc));
    wy.resize(static_cast<std::size_t>(nc));
    for (int j = 0; j < nc; ++j) {
      const float x = pat.x[static_cast<std::size_t>(j)];
      float d = pat.y[static_cast<std::size_t>(j)] - pat.y_calc[static_cast<std::size_t>(j)];
      // Inside excluded regions the difference is drawn as zero, which keeps the curve unbroken
      // and level there; "MONO" patterns keep the real difference.
      if (!mono && in_excluded(info, x)) d = 0.0f;
      wx[static_cast<std::size_t>(j)] = x;
      // tick_band_bottom is the zero line of the difference: y = 120, y_calc = 100 and a band
      // bottom of -50 put the point at -30.
      wy[static_cast<std::size_t>(j)] = static_cast<double>(d) + L.tick_band_bottom;
    }
    if (mono) {
      markers(prf.ydif.marker_type, prf.ydif.colour, prf.ydif.colour, prf.ydif.marker_size);
    } else {
      guikit::set_char_size(0.008, 0.01);
      curve(prf.ydif.line_style, prf.ydif.line_width, prf.ydif.colour);
    }
  }
  if (ps::Show_Background && pat.has_y_back) {
    fill_xy(pat.x, pat.y_back, std::min(np, static_cast<int>(pat.y_back.size())), false);
    markers(prf.ydif.marker_type, prf.ydif.colour, prf.ydif.colour, prf.ydif.marker_size);
  }
  // Reflection ticks, in plot units inside the frame.
  frame_units(x_min, y_min, x_max, y_max);
  // The clip is given again in the new units, because the caller's rectangle was in window units.
  guikit::set_clip_rectangle(x_min, y_min, x_max, y_max);
  guikit::set_colour(prf.reflections_colour);
  guikit::set_line_width(std::clamp(prf.reflections_width, 1, 5));
  if (ps::Show_Reflections && info.n_phases > 0) {
    // Searching for "ixel" matches both "Pixel" and "pixel".
    const bool by_phase_table =
        runtime::Text_Equal(pat.scat_var.view(), "Distance") && !contains(pat.x_legend.view(), "ixel");
    const int ncodes = std::min(nrefl, static_cast<int>(info.refl_code.size()));
    // Phases beyond this number have no tick heights to read, so the loop passes their reflections
    // over.
    const int rows = std::clamp(L.nphases_prf, 0, ps::Max_Tick_Phases);
    for (int i = 0; i < nrefl; ++i) {
      const int f = info.refl_phase[static_cast<std::size_t>(i)];
      if (f < 1 || f > rows) continue;  // no row for it: no tick
      int colour = prf.reflections_colour;
      if (by_phase_table) {
        const int code = i < ncodes ? info.refl_code[static_cast<std::size_t>(i)] : 0;
        // The codes repeat every 20: 3 and 23 both give entry 3. A remainder of 0 or less gives
        // entry 1, and so does a reflection without a code.
        const int e = code % 20;
        colour = Phase_Colour(e <= 0 ? 1 : e);
      } else if (magnetic && i < nlabels) {
        const std::string_view label = info.refl_label[static_cast<std::size_t>(i)].view();
        // "Nuc.+Mag." itself contains "Mag.", so the longer text must be tested first or its blue
        // would never be chosen.
        colour = contains(label, "Nuc.+Mag.") ? ps::Rgb(0, 0, 255) : contains(label, "Mag.") ? ps::Rgb(255, 0, 0) : colour;
      }
      guikit::set_colour(colour);
      const float x = info.refl_pos[static_cast<std::size_t>(i)];
      // The heights of row f are relative to the band's bottom, so the ticks move together with
      // the zero line of the difference curve.
      guikit::draw_line(x, L.tick_band_bottom + L.tick_top[static_cast<std::size_t>(f - 1)], x,
                        L.tick_band_bottom + L.tick_bottom[static_cast<std::size_t>(f - 1)]);
    }
  }
  guikit::set_line_width(1);
}

}  // namespace

// Only the presence of scale counts: any text given turns the log scale on, and its content is not
// read. n is cut to the number of loaded profiles.
void plot_graph2d(int n, float x_min, float x_max, float y_min, float y_max, std::optional<std::string_view> scale) {
  const bool log = scale.has_value();
  n = std::clamp(n, 0, ps::Loaded_Profiles());
  const auto& pref = ps::Plot_Preferences;
  const auto& g = pref.graph2d;
  const auto& a = ps::Plot_Area;
  // A new bitmap and the limits of the graph drawn.
  new_plot_bitmap();
  auto& L = ps::Plot_Limits;
  // The limits are recorded even when they turn out unusable for drawing.
  L.graph_x_min = x_min;
  L.graph_x_max = x_max;
  L.graph_y_min = y_min;
  L.graph_y_max = y_max;
  // The frame, then the plot units (refused by the kit when degenerate).
  whole_window_units();
  guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  guikit::set_background_colour(g.frame_background);
  guikit::clear_target();
  guikit::set_colour(g.frame_foreground);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::draw_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  // With limits that are not finite or that coincide, curves and axes are left out because their
  // maps would divide by zero, but frame, title, labels, border and legend are still drawn.
  const bool usable = std::isfinite(x_min) && std::isfinite(x_max) && std::isfinite(y_min) && std::isfinite(y_max) &&
                      x_max != x_min && y_max != y_min;
  guikit::set_presentation_units(x_min, y_min, x_max, y_max);
  // The profiles, cut to the frame.
  if (usable) {
    // The rectangle is in window units, which are still in force here.
    guikit::set_clip_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
    for (int k = 1; k <= n; ++k)
      if (ps::Profile_Shown(k)) draw_profile(k, log, x_min, x_max);
    guikit::clear_clip();
  }
  // The title.
  guikit::set_line_width(1);
  // The title comes from the last of the n profiles; with none, the text of an earlier plot stays.
  if (n >= 1) Last_Plot_Title = cut_title(ps::Profile_Pattern.read(n).title.view());
  if (g.title.placement != 1) {
    std::string title;
    // A single profile uses title_single only if it has at least 5 characters: "Ni" falls back to
    // the profile's own title, "Sample" is taken.
    if (n < 2)
      title = g.title_single.trimmed_length() >= 5 ? std::string(g.title_single.trimmed())
                                                   : std::string(Last_Plot_Title.trimmed());
    else
      title = std::string(g.title_multi.trimmed());
    use_text_prefs(g.title.colour, g.title.font, g.title.style, g.title.size);
    guikit::plot_title_at(title, placement_letter(g.title.placement));
  }
  if (usable) {
    // The Y axis.
    axis(false, g.scale_y, y_min, y_max);
    // Numbers of negative values hidden in the left margin.
    if (ps::PRF_Loaded && pref.prf.hide_negative) {
      // g0 is the height of y = 0 in window units. With a frame from 0.15 to 0.85 and y from -500
      // to 1500 it is 120 + 0.25 * 560 = 260. It lies above the frame's bottom only when y_min is
      // negative.
      const double g0 = 800.0 * a.bottom + (0.0 - y_min) / (static_cast<double>(y_max) - y_min) * 800.0 * (a.top - a.bottom);
      if (g0 > 800.0 * a.bottom) {
        guikit::set_colour(g.frame_background);
        guikit::set_fill(guikit::Fill_Mode::Solid);
        // Paints over the left margin, from 108 to 234 in that example. This has to come after the
        // Y axis, whose numbers it hides, and before the X axis, whose numbers it could cover.
        guikit::draw_rectangle(0.0, 0.9 * 800.0 * a.bottom, 1200.0 * a.left, 0.9 * g0);
        guikit::set_fill(guikit::Fill_Mode::Outline);
      }
    }
    // The X axis.
    axis(true, g.scale_x, x_min, x_max);
  }
  // The Y label.
  if (g.label_y.placement != 1) {
    // The legend of profile 1 replaces the shared Y_Axis_Title, and the change outlasts this call.
    // With a PRF loaded, the title already set is kept.
    if (n >= 1 && !ps::Profile_Pattern.read(1).y_legend.is_blank() && !ps::PRF_Loaded)
      ps::Y_Axis_Title = ps::Profile_Pattern.read(1).y_legend.view();
    use_text_prefs(g.label_y.colour, g.label_y.font, g.label_y.style, g.label_y.size);
    const std::string_view code = Y_Label_Position(g.label_y.placement);
    if (!code.empty()) guikit::plot_y_label_at(ps::Y_Axis_Title.trimmed(), code);
  }
  // The X label.
  if (g.label_x.placement != 1) {
    use_text_prefs(g.label_x.colour, g.label_x.font, g.label_x.style, g.label_x.size);
    guikit::plot_x_label_at(ps::X_Axis_Title.trimmed(), placement_letter(g.label_x.placement));
  }
  // The PRF profile.
  if (ps::PRF_Loaded) {
    // Both stops apply even with unusable limits. The active profile must be among the first n,
    // because draw_prf_profile reads it without a check.
    if (ps::ProfilePRFactive < 1) runtime::Program_Stop(1, "Fault /kserp_graphics/plot_graph2d/034");
    if (ps::ProfilePRFactive > n) runtime::Program_Stop(1, "Fault /kserp_graphics/plot_graph2d/035");
    if (usable) {
      guikit::set_clip_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
      draw_prf_profile(x_min, x_max, y_min, y_max);
      // draw_prf_profile leaves the frame's units in force, so the window units are brought back
      // here.
      whole_window_units();
      guikit::clear_clip();
    }
  }
  whole_window_units();
  // The centre target.
  if (ps::Target_At_Centre) {
    guikit::set_line_width(1);
    guikit::set_fill(guikit::Fill_Mode::Outline);
    guikit::set_colour(Black);
    // The cross and the two rectangles are centred on (600, 400), the middle of the window,
    // wherever the frame lies.
    guikit::draw_line(600, 0.15 * 800, 600, 0.85 * 800);
    guikit::draw_line(0.15 * 1200, 400, 0.85 * 1200, 400);
    guikit::draw_rectangle(500, 320, 700, 480);
    guikit::draw_rectangle(400, 240, 800, 560);
  }
  // The border.
  guikit::set_line_width(2);
  guikit::set_colour(Black);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  // Drawn after the curves, so the frame's edge stays whole where they touch it.
  guikit::draw_rectangle(1200.0 * a.left, 800.0 * a.bottom, 1200.0 * a.right, 800.0 * a.top);
  guikit::set_line_width(1);
  // The legend: every profile, shown or not.
  if (g.legend.placement != 1 && ps::Loaded_Profiles() <= 32) {
    // Placement 2 starts the legend at 216, 4 at 1044, and any other at 840.
    const double x0 = g.legend.placement == 2 ? 0.18 * 1200 : g.legend.placement == 4 ? 0.87 * 1200 : 0.7 * 1200;
    for (int k = 1; k <= n; ++k) {
      const ps::Profile_Style& st = ps::Slot_Style(k);
      const double y = (0.8 - 0.02 * (k - 1)) * 800.0;
      guikit::set_text_font(ps::Font_Family(g.legend.font), ps::Text_Style_Bits(g.legend.style),
                            Font_Width(g.legend.size), Font_Height(g.legend.size));
      guikit::set_colour(st.line_colour);
      guikit::draw_line(x0, y, x0 + 40, y);
      const int symbol = Marker_Symbol(st.marker_type);
      if (symbol != 0) {
        guikit::set_second_colour(st.marker_colour);
        // The marker sits at the middle of the 40-unit sample line, and the file name starts 10
        // units after the line's end.
        guikit::draw_marker(x0 + 20, y, symbol);
      }
      guikit::set_text_justify(guikit::Justify::Left);
      guikit::draw_text(x0 + 50, y - 0.35 * Font_Height(g.legend.size) * 800.0, ps::Profile_Info(k).profile_file.trimmed());
    }
  }
  // The bitmap copied onto the main window.
  guikit::select_window(guikit::Main_Window);
  guikit::copy_bitmap(Plot_Bitmap);
}

}  // namespace qv::plot_engine
