/*
 * Draws the marks that go with the cursor read-out. The three functions take their positions from
 * Plot_Limits, so a mark matches the picture only while those limits are the ones it was drawn
 * with. The two reflection markers switch to the plot frame's units and line width 3, while the
 * box turns itself into the drawing area for its text. Each puts the whole-window units back and
 * leaves line width 1 for whatever is drawn next.
 */
#include "plotter/plot_engine/readout_marks.h"

#include <algorithm>

#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::plot_engine {

namespace ps = plot_state;

void Mark_PRF_Reflections(int n, std::span<const int> list) {
  n = std::min(n, static_cast<int>(list.size()));
  const int p = ps::ProfilePRFactive;
  // ProfilePRFactive is 0 while no PRF profile is loaded, so this test must come before
  // Profile_Info is asked for it.
  if (n < 1 || p < 1 || p > ps::Loaded_Profiles()) return;
  const auto& L = ps::Plot_Limits;
  const auto& info = ps::Profile_Info(p);
  // Positions and phases sit in parallel arrays; the smallest of the three sizes bounds both
  // lookups below.
  const int nrefl = std::min({info.n_refl, static_cast<int>(info.refl_pos.size()), static_cast<int>(info.refl_phase.size())});
  const int rows = std::clamp(L.nphases_prf, 0, ps::Max_Tick_Phases);
  guikit::set_colour(ps::Rgb(255, 0, 0));
  guikit::set_line_width(3);
  frame_units(L.x_min, L.y_min, L.x_max, L.y_max);
  for (int k = 0; k < n; ++k) {
    const int r = list[static_cast<std::size_t>(k)];
    if (r < 1 || r > nrefl) continue;
    const int f = info.refl_phase[static_cast<std::size_t>(r - 1)];
    if (f < 1 || f > rows) continue;
    const float x = info.refl_pos[static_cast<std::size_t>(r - 1)];
    // tick_top and tick_bottom are heights above the bottom of the tick band, so tick_band_bottom
    // is added to turn them into ordinates of the frame.
    guikit::draw_line(x, L.tick_band_bottom + L.tick_top[static_cast<std::size_t>(f - 1)], x,
                      L.tick_band_bottom + L.tick_bottom[static_cast<std::size_t>(f - 1)]);
  }
  whole_window_units();
  guikit::set_line_width(1);
}

void Draw_HKLGen_Sticks(int n, std::span<const int> list) {
  n = std::min(n, static_cast<int>(list.size()));
  if (n < 1) return;
  const auto& L = ps::Plot_Limits;
  const auto& H = ps::HKLGen_Reflection_List;
  // The stored count and the vector's length can differ; the smaller one bounds the index e, which
  // runs from 1.
  const int count = std::min(H.hklgen_count, static_cast<int>(H.hklgen_refl.size()));
  guikit::set_colour(ps::Rgb(255, 0, 255));
  guikit::set_line_width(3);
  frame_units(L.x_min, L.y_min, L.x_max, L.y_max);
  for (int k = 0; k < n; ++k) {
    const int e = list[static_cast<std::size_t>(k)];
    if (e < 1 || e > count) continue;
    const auto& r = H.hklgen_refl[static_cast<std::size_t>(e - 1)];
    guikit::draw_line(r.position, L.y_min, r.position, r.height);
  }
  whole_window_units();
  guikit::set_line_width(1);
}

void Draw_Readout_Box(float x, float y, int n, int width, std::span<const std::string> lines) {
  n = std::min(n, static_cast<int>(lines.size()));
  if (n < 1 || width < 1) return;
  const auto& L = ps::Plot_Limits;
  const auto& a = ps::Plot_Area;
  const auto& u = ps::Window_Units;
  const double W = u.x2 - u.x1, Hw = u.y2 - u.y1;
  // The cursor in window units, through the frame and the graph last drawn.
  const double gw = static_cast<double>(L.graph_x_max) - L.graph_x_min, gh = static_cast<double>(L.graph_y_max) - L.graph_y_min;
  // A graph of zero width or height would make the divisions below fail.
  if (!(gw != 0) || !(gh != 0)) return;
  // With a frame from 0.1 to 0.9 of a window 1200 units wide and a graph from 10 to 110, x = 60
  // gives 0.1 + 0.8 * 0.5 = 0.5 of the window, hence 600.
  double X = u.x1 + W * (a.left + (a.right - a.left) * (x - L.graph_x_min) / gw);
  double Y = u.y1 + Hw * (a.bottom + (a.top - a.bottom) * (y - L.graph_y_min) / gh);
  // A box that would pass the right or the top edge moves back by half the window.
  const double bw = 10.0 * width, bh = 20.0 * n;
  // For 30 characters the box is 300 wide: at X = 1000 in a window of 1200 it would end at 1300,
  // so it starts at 400 instead.
  if (X + bw > u.x2) X -= 0.5 * W;
  if (Y + bh > u.y2) Y -= 0.5 * Hw;
  // The box, light grey with a bevelled edge.
  whole_window_units();
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(ps::Rgb(220, 220, 220));
  guikit::draw_rectangle(X, Y, X + bw, Y + bh);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_line_width(1);
  guikit::set_colour(ps::Rgb(0, 0, 0));
  guikit::draw_line(X, Y, X + bw, Y);
  guikit::draw_line(X + bw, Y, X + bw, Y + bh);
  guikit::set_colour(ps::Rgb(255, 255, 255));
  guikit::draw_line(X, Y, X, Y + bh);
  guikit::draw_line(X, Y + bh, X + bw, Y + bh);
  // The box as the area, 0..width by 0..n; the characters keep their
  // size on the window (0.007 and 0.015 of it).
  guikit::set_graphics_area((X - u.x1) / W, (Y - u.y1) / Hw, (X + bw - u.x1) / W, (Y + bh - u.y1) / Hw);
  guikit::set_graphics_units(0, 0, width, n);
  guikit::set_colour(ps::Rgb(0, 0, 0));
  guikit::set_text_justify(guikit::Justify::Left);
  // Text sizes are fractions of the current area, now the box, so dividing by the box's share of
  // the window cancels its size.
  guikit::set_text_font(101, 0, 0.007 * W / bw, 0.015 * Hw / bh);
  for (int k = 1; k <= n; ++k) guikit::draw_text(0.5, k - 0.5, lines[static_cast<std::size_t>(k - 1)]);
  // The whole window in its units again.
  whole_window_units();
}

}  // namespace qv::plot_engine
