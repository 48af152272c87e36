/*
 * Draws one profile with its curves, reflection ticks, excluded regions and labels into an
 * off-screen bitmap, then copies that to the quick-view window. Draw_Quick_View() records the
 * view, replaces the shared bitmap and switches between whole-window units for frames and
 * presentation units for data. Each curve goes through fill() into the work arrays wx and wy,
 * which line() and markers() then draw, so the fill has to come first. Markers are thinned on the
 * way, which bounds the work for long profiles.
 */
#include "plotter/quick_view/quick_view_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/quick_view/quick_view_state.h"

namespace qv::quick_view {

namespace ps = plot_state;

namespace {

// Window units, and the plot area inside them (0.15 to 0.85 both ways).
constexpr double W = 1200, H = 800;
// In window units the plot area runs from 180 to 1020 across and from 120 to 680 up. The same
// fractions appear in view_units() and thin_markers() and in the mouse conversion of the window
// code, so they must change together.
constexpr double Ax1 = 0.15 * W, Ay1 = 0.15 * H, Ax2 = 0.85 * W, Ay2 = 0.85 * H;
constexpr int Observed_Marker = 221;
constexpr int Blue = ps::Rgb(0, 0, 255);
constexpr int Dark_Green = ps::Rgb(0, 128, 0);
constexpr int Black = 0;

// Shared work arrays that hold the points of the latest fill(). They keep their memory between
// draws.
std::vector<double> wx, wy;

bool is_mono(const ps::Profile_Info_Type& info) { return info.origin.trimmed() == "MONO"; }

void whole_window() {
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, W, H);
}

// Presentation units := the view over the plot area.
bool view_units(float xmin, float xmax, float ymin, float ymax) {
  // The area is given as fractions, so the graphics area has to be the whole window first. A false
  // result means that the limits were not accepted and no data can be placed.
  whole_window();
  guikit::set_presentation_area(0.15, 0.15, 0.85, 0.85);
  return guikit::set_presentation_units(xmin, ymin, xmax, ymax);
}

// Writes offset + y - minus for the first n points, and n must not exceed the arrays, which
// points() ensures. For the difference curve, y = 5100, a calculated value of 5080 and an offset
// of -600 give -580.
void fill(const std::vector<float>& y, int n, float offset = 0, const std::vector<float>* minus = nullptr) {
  const auto& x = Quick_View.pattern.x;
  wx.resize(static_cast<std::size_t>(n));
  wy.resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    wx[i] = x[i];
    wy[i] = static_cast<double>(offset) + y[i] - (minus != nullptr ? (*minus)[i] : 0.0f);
  }
}

// The work points thinned for markers: of the points that fall on one
// half-pixel cell of the target only the first keeps its marker, since the
// others would stamp the same picture over it (a profile of 10^6 points
// has thousands of points per pixel column of the 400 x 300 window).
std::vector<double> mx, my;
std::vector<unsigned char> cells;

void thin_markers(const View& v) {
  mx.clear();
  my.clear();
  int w = 0, h = 0;
  // Without a usable bitmap size, or with an empty view, the scales below would be meaningless or
  // divide by zero, so the points pass unthinned. Written as "not greater", the tests catch limits
  // that are not numbers too.
  if (!guikit::target_size(guikit::Target_Ref::of_bitmap(ps::QuickView_Bitmap), w, h) || w < 1 || h < 1 ||
      !(v.xmax > v.xmin) || !(v.ymax > v.ymin)) {
    mx = wx;
    my = wy;
    return;
  }
  // Half-pixel positions run from 0 to 2w inclusive, hence the extra one. A 400 x 300 bitmap needs
  // 801 x 601 cells.
  const int cw = 2 * w + 1, ch = 2 * h + 1;
  cells.assign(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch), 0);
  const double sx = 0.7 * w / (v.xmax - v.xmin), sy = 0.7 * h / (v.ymax - v.ymin);
  for (std::size_t i = 0; i < wx.size(); ++i) {
    // Pixel rows count downwards, so y is subtracted from the lower edge of the plot area. With w
    // = 400 and a view from 10 to 120, x = 10 falls on pixel 60 and x = 120 on pixel 340.
    const double px = 0.15 * w + (wx[i] - v.xmin) * sx, py = 0.85 * h - (wy[i] - v.ymin) * sy;
    // This test also keeps the cell index inside the array: px <= w gives at most column 2w, the
    // last one. A point that is not a number fails it too and is skipped.
    if (!(px >= 0 && px <= w && py >= 0 && py <= h)) continue;  // outside the target: clipped anyway
    const std::size_t c = static_cast<std::size_t>(std::lround(2 * py)) * static_cast<std::size_t>(cw) +
                          static_cast<std::size_t>(std::lround(2 * px));
    if (cells[c] != 0) continue;
    cells[c] = 1;
    mx.push_back(wx[i]);
    my.push_back(wy[i]);
  }
}

// Thinning uses Quick_View.view, so the view must be recorded before markers are drawn.
void markers(int colour, int fill_colour) {
  thin_markers(Quick_View.view);
  guikit::set_text_font(101, 0, plot_engine::Font_Width(5), plot_engine::Font_Height(5));
  guikit::set_line_width(1);
  guikit::set_second_colour(fill_colour);
  guikit::plot_scatter(mx, my, Observed_Marker, colour);
}

// The style goes back to solid at the end, otherwise a dashed calculated curve would pass its
// style on to the ticks and the border.
void line(int colour, int style_code) {
  guikit::Line_Style style = guikit::Line_Style::Solid;
  guikit::line_style_from_code(style_code, style);
  guikit::set_line_style(style);
  guikit::set_line_width(1);
  guikit::plot_line(wx, wy, colour);
  guikit::set_line_style(guikit::Line_Style::Solid);
}

// The usable points: npts cut to the arrays that hold them.
int points(const ps::Diffraction_Pattern_Type& p, bool calc) {
  // A negative npts counts as 0. With 1000 points but only 800 calculated values, the observed
  // curve keeps 1000 points and the calculated and difference curves get 800.
  std::size_t n = std::min({static_cast<std::size_t>(std::max(p.npts, 0)), p.x.size(), p.y.size()});
  if (calc) n = std::min(n, p.y_calc.size());
  return static_cast<int>(n);
}

void excluded_regions(float xmin, float xmax, float ymin, float ymax) {
  auto& qv = ps::Plot_Preferences.quickview;
  const auto& info = Quick_View.info;
  if (!qv.show_excluded) return;
  view_units(xmin, xmax, ymin, ymax);
  const int ne = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  if (ne > 0) {
    // This writes to the shared preferences, so the excluded colour follows the quick-view
    // foreground from here on.
    qv.excluded_colour = qv.foreground;
    guikit::set_colour(qv.excluded_colour);
    guikit::set_fill(guikit::Fill_Mode::Solid);
    for (std::size_t i = 0; i < static_cast<std::size_t>(ne); ++i) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      // Each region is a rectangle over the full height of the view. One whose corners cannot be
      // converted is skipped and the others are still drawn.
      if (!guikit::presentation_to_graphics(info.excl_low[i], ymin, x1, y1) ||
          !guikit::presentation_to_graphics(info.excl_high[i], ymax, x2, y2))
        continue;
      guikit::draw_rectangle(x1, y1, x2, y2);
    }
    guikit::set_fill(guikit::Fill_Mode::Outline);
  }
  whole_window();
}

}  // namespace

// For ymin = 100 and ymax = 5100 the result is 100 - 0.14 * 5000 = -600, below the lowest observed
// value.
float Quick_View_Base(float ymin, float ymax) { return ymin - 0.14f * (ymax - ymin); }

void Quick_View_Axis_Titles(std::string_view scat_var, std::string& x_title, std::string& y_title) {
  std::string_view v = scat_var;
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  x_title = y_title = "";
  if (v == "2theta") {
    x_title = "2Theta";
    y_title = "Intensity (arb. units)";
  } else if (v == "TOF") {
    x_title = "TOF (usec)";
    y_title = "Intensity (arb. units)";
  } else if (v == "mono") {
    x_title = "Intensity (arb. units)";
    y_title = "Fcalc. - Fobs.";
  }
}

void Draw_Quick_View_Excluded(float xmin, float xmax, float ymin, float ymax) {
  excluded_regions(xmin, xmax, ymin, ymax);
}

void Draw_Quick_View(float xmin, float xmax, float ymin, float ymax) {
  auto& s = Quick_View;
  const auto& prefs = ps::Plot_Preferences;
  const auto& p = s.pattern;
  const auto& info = s.info;
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, true);
  // The view is recorded before any drawing, because the marker thinning reads it and the mouse
  // readout converts positions by it.
  s.view = View{xmin, xmax, ymin, ymax};

  // A new bitmap of the window's size.
  int w = 0, h = 0;
  // A window without a usable size gets a 1 x 1 bitmap, so the steps below still have a target.
  if (!guikit::window_client_size(ps::QuickView_Window, 0, w, h) || w < 1 || h < 1) w = h = 1;
  // The old bitmap is released before its handle is overwritten, or it would be lost. A handle of
  // 0 means there is none yet.
  if (ps::QuickView_Bitmap != 0) guikit::destroy_bitmap(ps::QuickView_Bitmap);
  ps::QuickView_Bitmap = guikit::create_bitmap(w, h);
  guikit::select_bitmap(ps::QuickView_Bitmap);

  // The base comes from the range of the whole profile and not from the view, so the difference
  // curve and the ticks keep their plot values while the user zooms.
  const float B = Quick_View_Base(p.ymin, p.ymax);
  whole_window();
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(prefs.quickview.background);
  guikit::draw_rectangle(0, 0, W, H);
  guikit::set_colour(prefs.quickview.foreground);
  guikit::draw_rectangle(Ax1, Ay1, Ax2, Ay2);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  const bool units = view_units(xmin, xmax, ymin, ymax);
  // Clipping keeps the parts of a zoomed curve that leave the view from being drawn over the
  // margins. It is lifted before the border and the labels, which lie on or outside the frame.
  guikit::set_clip_rectangle(Ax1, Ay1, Ax2, Ay2);

  // "MONO" data are shown as markers without joining lines, and this choice applies to the
  // observed, calculated and difference values alike.
  const bool mono = is_mono(info);
  const auto& slot = prefs.profile_styles[0];
  if (units) {
    // Observed, calculated and difference values.
    const int n = points(p, false);
    fill(p.y, n);
    markers(slot.line_colour, slot.marker_colour);
    if (!mono) line(slot.line_colour, 0);
    if (p.has_y_calc) {
      const int nc = points(p, true);
      fill(p.y_calc, nc);
      if (!mono) {
        line(prefs.prf.ycalc.colour, prefs.prf.ycalc.line_style);
      } else {
        markers(prefs.prf.ycalc.colour, prefs.prf.ycalc.colour);
      }
      fill(p.y, nc, B, &p.y_calc);
      if (!mono) {
        line(Blue, 0);
      } else {
        markers(prefs.prf.ydif.colour, prefs.prf.ydif.colour);
      }
    }
    // Reflection ticks: phase 1 from 0.3 B, each further phase 0.1 B lower,
    // 0.085 B long.
    guikit::set_colour(Dark_Green);
    guikit::set_line_width(1);
    const int nr = std::min({info.n_refl, static_cast<int>(info.refl_pos.size()), static_cast<int>(info.refl_phase.size())});
    for (std::size_t r = 0; r < static_cast<std::size_t>(std::max(nr, 0)); ++r) {
      const float x = info.refl_pos[r];
      if (!(xmin < x && x < xmax)) continue;
      // With B = -600 a tick of phase 1 runs from -180 to -231 and one of phase 2 from -240 to
      // -291, so the rows do not touch.
      const float o = 0.3f + 0.1f * static_cast<float>(info.refl_phase[r] - 1);
      const float top = o * B;
      if (!(top > ymin)) continue;
      float bottom = (o + 0.085f) * B;
      // A tick that crosses the lower edge of the view is cut there; one that starts at or below
      // the edge was skipped above.
      if (bottom <= ymin) bottom = ymin;
      double gx = 0, gt = 0, gb = 0;
      if (guikit::presentation_to_graphics(x, top, gx, gt) && guikit::presentation_to_graphics(x, bottom, gx, gb))
        guikit::draw_line(gx, gt, gx, gb);
    }
  }
  guikit::clear_clip();
  if (units) excluded_regions(xmin, xmax, ymin, ymax);

  // Border, title, scales and axis titles.
  whole_window();
  guikit::set_colour(Black);
  guikit::draw_rectangle(Ax1, Ay1, Ax2, Ay2);
  if (units) {
    // The units are set again because whole_window() and excluded_regions() have replaced them,
    // and the axes need the scale of the view.
    view_units(xmin, xmax, ymin, ymax);
    const auto& g = prefs.graph2d;
    guikit::set_text_font(ps::Font_Family(g.title.font), 0, plot_engine::Font_Width(g.title.size),
                          plot_engine::Font_Height(g.title.size));
    guikit::set_colour(g.title.colour);
    guikit::plot_title(p.title.trimmed(), guikit::Label_Place::Centre);
    guikit::set_text_font(ps::Font_Family(g.scale_x.font), ps::Text_Style_Bits(g.scale_x.style),
                          plot_engine::Font_Width(g.scale_x.size), plot_engine::Font_Height(g.scale_x.size));
    guikit::set_colour(g.label_x.colour);
    guikit::plot_axes();
    std::string xt, yt;
    Quick_View_Axis_Titles(p.scat_var.view(), xt, yt);
    if (!xt.empty()) guikit::plot_x_label(xt, guikit::Label_Place::Centre);
    if (!yt.empty()) guikit::plot_y_label(yt);
  }
  whole_window();

  // Until now the bitmap was the drawing target. The window must be selected before the copy so
  // that the finished picture lands there in one step.
  guikit::select_window(ps::QuickView_Window);
  guikit::copy_bitmap(ps::QuickView_Bitmap);
}

}  // namespace qv::quick_view
