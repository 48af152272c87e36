/*
 * Converts between the main window's graphics units and the user units of the graph last drawn.
 * The conversions take the plot frame anew from the window units and the plot area on each call,
 * and scale linearly between its edges and the graph limits. Callers run window_drawing before
 * they convert or draw.
 */
#include "plotter/plotter_shell/mouse_support.h"

#include <cmath>
#include <string>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {
// A fraction of the frame as meant (0.15f is 0.150000006): the edges are
// 180, 120, 1020 and 680 exactly, so a cursor on an edge is on the graph.
double fraction(float f) { return std::round(static_cast<double>(f) * 1e6) / 1e6; }
}  // namespace

Frame frame() {
  const auto& u = ps::Window_Units;
  const auto& a = ps::Plot_Area;
  // Differences are taken in double, here and in the conversions, to keep float rounding out of
  // the edges.
  const double w = static_cast<double>(u.x2) - u.x1, h = static_cast<double>(u.y2) - u.y1;
  return {u.x1 + fraction(a.left) * w, u.y1 + fraction(a.bottom) * h, u.x1 + fraction(a.right) * w,
          u.y1 + fraction(a.top) * h};
}

bool user_from_graphics(double gx, double gy, float& x, float& y) {
  const auto& L = ps::Plot_Limits;
  const Frame f = frame();
  const double dx = static_cast<double>(L.graph_x_max) - L.graph_x_min;
  const double dy = static_cast<double>(L.graph_y_max) - L.graph_y_min;
  // Equal limits would give a graph without extent, and values that are not finite would spread
  // into x and y; both are refused before anything is written.
  if (!(dx != 0 && dy != 0 && std::isfinite(dx) && std::isfinite(dy) && std::isfinite(gx) && std::isfinite(gy)))
    return false;
  // With the default frame and limits of 10 to 110, gx = 600 gives 10 + 420 / 840 * 100 = 60.
  x = static_cast<float>(L.graph_x_min + (gx - f.left) / (f.right - f.left) * dx);
  y = static_cast<float>(L.graph_y_min + (gy - f.bottom) / (f.top - f.bottom) * dy);
  return true;
}

double graphics_x(float x) {
  const auto& L = ps::Plot_Limits;
  const Frame f = frame();
  const double d = static_cast<double>(L.graph_x_max) - L.graph_x_min;
  // The inverse of the x conversion above: 60 goes back to 600. Equal limits give the left edge
  // instead of a division by zero.
  return d == 0 ? f.left : f.left + (x - static_cast<double>(L.graph_x_min)) / d * (f.right - f.left);
}

double graphics_y(float y) {
  const auto& L = ps::Plot_Limits;
  const Frame f = frame();
  const double d = static_cast<double>(L.graph_y_max) - L.graph_y_min;
  return d == 0 ? f.bottom : f.bottom + (y - static_cast<double>(L.graph_y_min)) / d * (f.top - f.bottom);
}

bool inside_graph(float x, float y) {
  const auto& L = ps::Plot_Limits;
  return !(x < L.graph_x_min || x > L.graph_x_max || y < L.graph_y_min || y > L.graph_y_max);
}

void window_drawing() {
  guikit::select_window(guikit::Main_Window);
  pe::whole_window_units();
}

void put_xy_status(float x, float y) {
  pe::put_status(pe::Status_X, " X= " + std::string(runtime::Trim_Right(runtime::Format_Text("(f12.4)", {x}))));
  pe::put_status(pe::Status_Y, " Y= " + std::string(runtime::Trim_Right(runtime::Format_Text("(f12.1)", {y}))));
}

}  // namespace qv::plotter_shell
