/*
 * Handles the mouse in the plots that show a series of patterns: a dragged rectangle zooms the
 * contour map, and a drag turns the 3D views. Both entry functions read Current_Message and keep
 * their drag between calls in Contour and Turn. A press switches Mouse_Up messages on, moves
 * update the picture, and the release switches them off again. A contour zoom puts its new range
 * into Plot_Limits, rebuilds the pattern grid for it and then redraws.
 */
#include "plotter/plotter_shell/series_mouse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/array_utilities.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse_support.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

// The corners are in graphics units. `current` is the corner of the rectangle now on screen, which
// must be known exactly to erase it.
struct Contour_Drag {
  int drag = 0;
  Point start, current;
  bool in_graph = false;
} Contour;

// `previous` moves along with the mouse, so each step is judged against the last position, not
// against the point of the press.
struct Turn_Drag {
  bool drag = false;
  Point previous;
} Turn;

constexpr int Yellow = ps::Rgb(255, 255, 0);

// During a drag this draws in XOR mode, where a second call with the same corners restores the
// picture. Each rectangle drawn must therefore be drawn once more before the mode is switched off.
void band(const Point& a, const Point& b) {
  guikit::set_colour(Yellow);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::draw_rectangle(a.x, a.y, b.x, b.y);
}

std::string trimmed(const std::string& s) { return std::string(runtime::Trim_Right(s)); }

// May be called only in one of the two contour modes; another mode stops the program.
bool log_mode() {
  if (ps::Mode_Is("graph2dcontour_log")) return true;
  if (ps::Mode_Is("graph2dcontour")) return false;
  runtime::Program_Stop(1, "Fault : /kserp_graphics/MouseMovement_graph2dcontour/013");
}

void build(float lo, float hi, int first, int last, bool& failed, std::string& message) {
  if (log_mode())
    pe::Build_Pattern_Grid(lo, hi, first, last, failed, message, "log");
  else
    pe::Build_Pattern_Grid(lo, hi, first, last, failed, message);
}

// Decides how y values are read: a legend containing "Patt" means pattern numbers, any other means
// sample temperatures.
bool temperature_map() { return ps::Pattern_Grid.grid_y_legend.view().find("Patt") == std::string_view::npos; }

// Bisection in the sample temperatures of profiles 1..nperfiles.
int temperature_index(float t) {
  // Profiles count from 1 and the vector from 0. Bisection needs the temperatures to run in order
  // from profile to profile. With no profiles the result is 0, which `released` replaces by a
  // usable number.
  const int n = ps::Loaded_Profiles();
  if (n < 1) return 0;
  std::vector<float> temps(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) temps[static_cast<std::size_t>(k - 1)] = ps::Profile_Pattern(k).t_sample;
  return math::Bisect_Locate(lib::Vector_View<const float>(temps), n, t);
}

void released(const guikit::Message& m) {
  auto& L = ps::Plot_Limits;
  Contour.drag = 0;
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
  window_drawing();
  // Erases the last rectangle, so it must come while XOR mode and the wide line are still set;
  // only then are both put back.
  band(Contour.start, Contour.current);
  guikit::set_xor_mode(false);
  guikit::set_line_width(1);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // If either corner cannot be converted, the present view is redrawn and the limits stay
  // unchanged.
  if (!user_from_graphics(Contour.start.x, Contour.start.y, x1, y1) || !user_from_graphics(m.gx, m.gy, x2, y2)) {
    pe::Plot_Graph2DContour(L.graph_x_min, L.graph_x_max, L.contour_first, L.contour_last);
    return;
  }
  // The drag may go in any direction, so the corners are sorted first.
  L.x_min = std::min(x1, x2);
  L.x_max = std::max(x1, x2);
  const int n = ps::Loaded_Profiles();
  const float ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  if (!temperature_map()) {
    // Rounds to the nearest pattern: a drag from 2.4 to 5.7 selects 2 to 6. The clamp keeps the
    // value within the range of int before the cast.
    L.first_pattern = static_cast<int>(std::clamp(std::floor(ylo + 0.5f), -1e9f, 1e9f));
    L.last_pattern = static_cast<int>(std::clamp(std::floor(yhi + 0.5f), -1e9f, 1e9f));
  } else {
    L.first_pattern = std::max(temperature_index(ylo), 1);
    L.last_pattern = temperature_index(yhi);
    if (L.last_pattern <= 0) L.last_pattern = n;
  }
  // A drag no wider than 0.02 in x counts as a click: nothing is rebuilt, and the limits of the
  // present graph are put back.
  if (std::abs(x1 - x2) > 0.02f) {
    L.first_pattern = std::max(L.first_pattern, 1);
    L.x_min = std::max(L.graph_x_min, L.x_min);
    L.x_max = std::min(L.graph_x_max, L.x_max);
    L.last_pattern = std::min(L.last_pattern, n);
    bool failed = true;
    std::string message;
    build(L.x_min, L.x_max, L.first_pattern, L.last_pattern, failed, message);
    if (failed) {
      messages::Show_Error(("ERROR: " + trimmed(message)).substr(0, 107));
      // The limits already hold the refused range here, so they go back to those of the present
      // graph before the redraw.
      L.x_min = L.graph_x_min;
      L.x_max = L.graph_x_max;
      L.first_pattern = L.contour_first;
      L.last_pattern = L.contour_last;
    }
  } else {
    L.x_min = L.graph_x_min;
    L.x_max = L.graph_x_max;
    L.first_pattern = L.contour_first;
    L.last_pattern = L.contour_last;
  }
  pe::Plot_Graph2DContour(L.x_min, L.x_max, L.first_pattern, L.last_pattern);
}

}  // namespace

void Reset_Series_Mouse() {
  Contour = Contour_Drag{};
  Turn = Turn_Drag{};
}

void MouseMovement_graph2dcontour() {
  const guikit::Message& m = Current_Message;
  auto& L = ps::Plot_Limits;
  if (m.kind == guikit::Message_Kind::Mouse_Move) {
    float x = 0, y = 0;
    const bool ok = user_from_graphics(m.gx, m.gy, x, y);
    const bool temps = temperature_map();
    // The valid y range depends on the axis: the graph's own limits for temperatures, otherwise 1
    // to the number of profiles.
    const float ylo = temps ? L.graph_y_min : 1.0f, yhi = temps ? L.graph_y_max : static_cast<float>(ps::nperfiles);
    if (!ok || x < L.graph_x_min || x > L.graph_x_max || y < ylo || y > yhi) {
      Contour.in_graph = false;
      pe::put_status(pe::Status_X, " ");
      pe::put_status(pe::Status_Y, " ");
    } else {
      Contour.in_graph = true;
      pe::put_status(pe::Status_X, " X= " + trimmed(runtime::Format_Text("(F12.4)", {x})));
      const int p = static_cast<int>(std::clamp(std::floor(y + 0.5f), -1e9f, 1e9f));
      pe::put_status(pe::Status_Y, " Pattern: " + trimmed(runtime::Format_Text("(I3)", {p})));
    }
    // Separate from the test for the graph area, so the rectangle also follows the mouse outside
    // it. The old one is erased, the new one drawn and its corner remembered for the next move.
    if (Contour.drag != 0) {
      window_drawing();
      band(Contour.start, Contour.current);
      band(Contour.start, {m.gx, m.gy});
      Contour.current = {m.gx, m.gy};
    }
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 1) {
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
    Contour.drag = 1;
    window_drawing();
    guikit::set_line_width(2);
    Contour.start = Contour.current = {m.gx, m.gy};
    guikit::set_xor_mode(true);
    // Draws a rectangle of no size, so that the first move has one to erase like every later move.
    band(Contour.start, Contour.current);
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 3) {
    pe::Get_Profiles_XRange();
    bool failed = true;
    std::string message;
    // Button 3 goes back to the whole series: the x range is taken anew from the profiles, and the
    // stored limits change only if the grid could be built.
    build(L.x_data_min, L.x_data_max, 1, ps::nperfiles, failed, message);
    if (!failed) {
      L.x_min = L.x_data_min;
      L.x_max = L.x_data_max;
      L.first_pattern = 1;
      L.last_pattern = ps::nperfiles;
      pe::Plot_Graph2DContour(L.x_min, L.x_max, L.first_pattern, L.last_pattern);
    } else {
      messages::Show_Error("ERROR: " + trimmed(message));
      pe::Plot_Graph2DContour(L.x_min, L.x_max, 1, ps::nperfiles);
    }
    return;
  }
  // A release without a press before it has no start corner and is ignored.
  if (m.kind == guikit::Message_Kind::Mouse_Up && m.value1 == 1 && Contour.drag != 0) released(m);
}

void MouseMovement_graph3d() {
  const guikit::Message& m = Current_Message;
  if (m.kind == guikit::Message_Kind::Mouse_Down) {
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
    Turn.drag = true;
    Turn.previous = {m.gx, m.gy};
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Up) {
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
    Turn.drag = false;
    return;
  }
  if (m.kind != guikit::Message_Kind::Mouse_Move || !Turn.drag) return;
  // References to the shared angles, so the view keeps its position from one drag to the next.
  float& r = ps::View_Rotation;
  float& e = ps::View_Elevation;
  // Each move message changes the angles by one step, however far the mouse went: from rotation
  // 30, a move to the right gives 31. Rotation stays within -180 to 180 and elevation within 0 to
  // 45.
  if (m.gx > Turn.previous.x) {
    if (r < 180.0f) r += 1.0f;
  } else if (r > -180.0f) {
    r -= 1.0f;
  }
  if (m.gy > Turn.previous.y) {
    if (e < 45.0f) e += 1.0f;
  } else if (e > 0.0f) {
    e -= 1.0f;
  }
  pe::put_status(pe::Status_X, " Rotation : " + trimmed(runtime::Format_Text("(F8.2)", {r})));
  pe::put_status(pe::Status_Y, " Elevation : " + trimmed(runtime::Format_Text("(F8.2)", {e})));
  Turn.previous = {m.gx, m.gy};
  const auto& L = ps::Plot_Limits;
  // The view is redrawn on every move of the drag; in another mode only the angles and the status
  // texts change.
  if (ps::Mode_Is("graph3d"))
    pe::Plot_Graph3D(ps::nperfiles, L.x_data_min, L.x_data_max, L.y_data_min, L.y_data_max, r, e);
  else if (ps::Mode_Is("graph3dsurf"))
    pe::Plot_Graph3DSurf(r, e);
}

}  // namespace qv::plotter_shell
