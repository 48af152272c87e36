/*
 * Brings the main window up to date, either by drawing the picture anew for the current mode or by
 * copying the kept bitmap again. Plot_Redraw chooses the drawing routine from the mode text, and
 * Refresh_Plot_Window reuses Plot_Bitmap without recalculating curves. The marks of the
 * calculation tools are drawn on the window over the copied bitmap and are not part of it, so both
 * paths draw them again from the shared point tables. Overlays switch to data units for the plot
 * frame and go back to whole-window units when done.
 */
#include "plotter/plot_engine/plot_redraw.h"

#include <algorithm>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::plot_engine {

namespace ps = plot_state;

void Draw_Title_Screen() {
  const auto& mw = ps::Plot_Preferences.main_window;
  const auto& cfg = ps::Plotter_Configuration;
  // The new bitmap comes first, since the units, the clearing and the texts below apply to it
  // until the main window is selected.
  new_plot_bitmap();
  whole_window_units();
  guikit::set_background_colour(mw.background);
  guikit::clear_target();
  guikit::set_colour(mw.foreground);
  guikit::set_text_justify(guikit::Justify::Centre);
  guikit::set_text_angle(0);
  guikit::set_text_font(101, guikit::Text_Bold, 0.05, 0.07);
  // The text is trimmed because trailing blanks would count in its width and push the centred line
  // to the left.
  guikit::draw_text(600, 480, cfg.Program_Name.trimmed());
  guikit::set_text_font(101, guikit::Text_Bold | guikit::Text_Italic, 0.02, 0.04);
  guikit::draw_text(600, 400, cfg.Subtitle_1.trimmed());
  guikit::draw_text(600, 360, cfg.Subtitle_2.trimmed());
  guikit::set_text_font(101, guikit::Text_Bold, 0.015, 0.03);
  guikit::draw_text(600, 160, std::string(cfg.Version_Text.trimmed()) + "  " + std::string(cfg.Version_Date.trimmed()));
  guikit::set_text_font(101, 0, 0.01, 0.02);
  guikit::set_text_justify(guikit::Justify::Left);
  // The window must be the target again before the copy, or the picture would not reach the
  // screen.
  guikit::select_window(guikit::Main_Window);
  guikit::copy_bitmap(Plot_Bitmap);
}

// Shows as much of a fit set-up as has been entered: nothing before the lower range point is
// chosen, then that point, and once the upper one is chosen too, the background points and the
// peaks. It draws into the current target, so the caller selects the window.
void Draw_Fit_Overlay(float x_min, float x_max, float y_min, float y_max) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& R = T.Fitting_Range;
  frame_units(x_min, y_min, x_max, y_max);
  // The marker radius is 0.3 % of the visible x range, in x units: a window from 10 to 110 gives
  // 0.3, so markers keep their size on screen when zooming.
  const double r = (static_cast<double>(x_max) - x_min) * 0.003;
  guikit::set_colour(ps::Rgb(0, 0, 255));
  guikit::set_fill(guikit::Fill_Mode::Solid);
  // A window of zero width (both points at one x) has a flat background line.
  const double dx = static_cast<double>(R.x_hi) - R.x_lo;
  // Slope and intercept of the straight line through the two range points. From (10, 100) to (20,
  // 150) a is 5 and b is 50, so a peak at 14 gets the foot of its line at 120.
  const double a = dx != 0 ? (static_cast<double>(R.y_hi) - R.y_lo) / dx : 0.0;
  const double b = R.y_lo - R.x_lo * a;
  if (R.lo_chosen) {
    point_marker(R.x_lo, R.y_lo, r);
    if (R.hi_chosen) {
      guikit::set_colour(ps::Rgb(0, 0, 0));
      guikit::set_line_width(1);
      const auto& B = ps::Background_Point_List;
      // The count is held within the table so that a bad value cannot index outside the array.
      const int nb = std::clamp(B.count, 0, ps::Max_Table_Points);
      for (int i = 0; i < nb; ++i) point_marker(B.point[static_cast<std::size_t>(i)].x, B.point[static_cast<std::size_t>(i)].y, r);
      for (int i = 0; i + 1 < nb; ++i)
        guikit::draw_line(B.point[static_cast<std::size_t>(i)].x, B.point[static_cast<std::size_t>(i)].y,
                          B.point[static_cast<std::size_t>(i + 1)].x, B.point[static_cast<std::size_t>(i + 1)].y);
      const int np = std::clamp(T.count, 0, ps::Max_Table_Points);
      for (int i = 0; i < np; ++i) {
        const ps::Fit_Peak_Record& p = T.record[static_cast<std::size_t>(i)];
        // The first record without a position ends the list, so later records are not drawn even
        // if they are filled.
        if (!p.position_flag) break;
        point_marker(p.Position, p.Intensity, r);
        guikit::set_colour(ps::Rgb(0, 0, 255));
        guikit::set_line_width(1);
        guikit::draw_line(p.Position, p.Intensity, p.Position, a * p.Position + b);
        if (p.width_flag) {
          // One half-height point is stored and the other is its reflection about the peak
          // position: with Position 30 and hm_x 30.2 the mirror is 29.8. It works for a point on
          // either side, and the line between them shows the full width.
          const double mirror = 2.0 * p.Position - p.hm_x;
          point_marker(p.hm_x, p.hm_y, r);
          point_marker(mirror, p.hm_y, r);
          guikit::set_colour(ps::Rgb(0, 0, 255));
          guikit::set_line_width(1);
          guikit::draw_line(p.hm_x, p.hm_y, mirror, p.hm_y);
        }
      }
    }
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
  whole_window_units();
}

// Expects the main window to be selected already. A tool with too little to draw leaves the switch
// by break and still passes the reset of units at the end; code 0 or an unknown code returns with
// the units untouched.
void Draw_Calculation_Overlay() {
  const auto& L = ps::Plot_Limits;
  switch (ps::Mouse_Action_Mode) {
    case 1:
      // The set-up marks are left out once a fit result is available.
      if (!ps::Peak_Mark_Table.fit_result_available) Draw_Fit_Overlay(L.x_min, L.x_max, L.y_min, L.y_max);
      break;
    case 2: {
      const auto& P = ps::Selected_Peak_List;
      const int n = std::clamp(P.count, 0, ps::Max_Table_Points);
      if (n < 1) break;
      frame_units(L.x_min, L.y_min, L.x_max, L.y_max);
      guikit::set_colour(ps::Rgb(0, 0, 0));
      guikit::set_line_width(2);
      for (int i = 0; i < n; ++i) {
        const auto& p = P.peak[static_cast<std::size_t>(i)];
        guikit::draw_line(p.position, L.y_min, p.position, p.intensity);
      }
      guikit::set_line_width(1);
      break;
    }
    case 3: {
      const auto& B = ps::Background_Point_List;
      const int n = std::clamp(B.count, 0, ps::Max_Table_Points);
      // A single background point shows nothing, not even its marker; drawing starts with the
      // second.
      if (n < 2) break;
      frame_units(L.x_min, L.y_min, L.x_max, L.y_max);
      guikit::set_colour(ps::Rgb(0, 0, 255));
      guikit::set_line_width(2);
      // Neighbours are joined in stored order without sorting, so the list must be in x order for
      // the line not to run back on itself.
      for (int i = 1; i < n; ++i)
        guikit::draw_line(B.point[static_cast<std::size_t>(i)].x, B.point[static_cast<std::size_t>(i)].y,
                          B.point[static_cast<std::size_t>(i - 1)].x, B.point[static_cast<std::size_t>(i - 1)].y);
      const double r = (static_cast<double>(L.x_max) - L.x_min) * 0.005;
      for (int i = 0; i < n; ++i) point_marker(B.point[static_cast<std::size_t>(i)].x, B.point[static_cast<std::size_t>(i)].y, r);
      guikit::set_line_width(1);
      break;
    }
    case 4: {
      const auto& H = ps::HKLGen_Reflection_List;
      const int n = std::clamp(H.hklgen_count, 0, static_cast<int>(H.hklgen_refl.size()));
      if (n < 1) break;
      frame_units(L.x_min, L.y_min, L.x_max, L.y_max);
      guikit::set_colour(ps::Rgb(0, 128, 0));
      guikit::set_line_width(1);
      for (int i = 0; i < n; ++i) {
        const auto& e = H.hklgen_refl[static_cast<std::size_t>(i)];
        // A vertical line from the bottom of the frame up to the stored height, both in data
        // units.
        guikit::draw_line(e.position, L.y_min, e.position, e.height);
      }
      break;
    }
    default: return;
  }
  whole_window_units();
}

// A mode text that matches no branch draws nothing and leaves the previous picture in place.
void Plot_Redraw() {
  const auto& L = ps::Plot_Limits;
  const int n = ps::Loaded_Profiles();
  if (ps::Mode_Is("none")) {
    Draw_Title_Screen();
  } else if (ps::Mode_Is("single") || ps::Mode_Is("multi")) {
    plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max);
  } else if (ps::Mode_Is("multi_log")) {
    // The limits are passed on unconverted, so in this mode Plot_Limits must already hold y_min
    // and y_max as natural logarithms.
    plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max, "log");
  } else if (ps::Mode_Is("graph2dcontour") || ps::Mode_Is("graph2dcontour_log")) {
    // Both contour modes make the same call; the choice of logarithmic scale is not passed as an
    // argument.
    Plot_Graph2DContour(L.x_min, L.x_max, L.first_pattern, L.last_pattern);
  } else if (ps::Mode_Is("calculation")) {
    plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max);
    guikit::select_window(guikit::Main_Window);
    Draw_Calculation_Overlay();
  } else if (ps::Mode_Is("graph3d")) {
    // This view takes the x_data and y_data limits instead of the x_min to y_max window used by
    // the profile plots.
    Plot_Graph3D(n, L.x_data_min, L.x_data_max, L.y_data_min, L.y_data_max, ps::View_Rotation, ps::View_Elevation);
  } else if (ps::Mode_Is("graph3dsurf")) {
    Plot_Graph3DSurf(ps::View_Rotation, ps::View_Elevation);
  }
}

void Refresh_Plot_Window() {
  if (ps::QuickView_Open && guikit::window_exists(ps::QuickView_Window) && ps::QuickView_Bitmap != 0) {
    guikit::select_window(ps::QuickView_Window);
    guikit::copy_bitmap(ps::QuickView_Bitmap);
  }
  // The main window is selected last, after any quick view, so that the bitmap and the overlay
  // both land in it. Plot_Bitmap is 0 until a first picture exists, and then there is nothing to
  // copy.
  guikit::select_window(guikit::Main_Window);
  if (Plot_Bitmap != 0) guikit::copy_bitmap(Plot_Bitmap);
  if (ps::Mode_Is("calculation")) Draw_Calculation_Overlay();
}

}  // namespace qv::plot_engine
