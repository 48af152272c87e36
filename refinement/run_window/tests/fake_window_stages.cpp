/*
 * Replaces four window stages with fakes that append their names to one shared call list.
 * Compute_Plot_Scales sets Plot_Limits and Set_Plot_Units reads them, so the first has to run
 * before the second for the units to match. The sequential fake also runs a hook, through which a
 * test can act in the middle of a run.
 */
#include "refinement/run_window/tests/fake_window_stages.h"

#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/run_window/window_stages.h"

namespace run_window_test {

// The list is a local static, so it exists at its first use whatever the order of static
// initialisation.
std::vector<std::string>& window_calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::function<void()>& sequential_hook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace run_window_test

namespace {

using namespace qv::run_window;
using run_window_test::window_calls;
namespace guikit = qv::guikit;

// The limits of a pattern from 10 to 110 with intensities up to 1000.
void compute_plot_scales() {
  window_calls().push_back("Compute_Plot_Scales");
  Plot_Limits = {10.0f, 110.0f, 0.0f, 1000.0f, 80.0f};
}

void set_plot_units() {
  window_calls().push_back("Set_Plot_Units");
  guikit::select_window(guikit::Main_Window, Plot_Pane);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::clear_target();
  guikit::set_presentation_area(0.15, 0.15, 0.85, 0.85);
  const auto& p = Plot_Limits;
  // With the limits above, the vertical axis runs from 0 - 3 * 80 = -240 to 1000 + 80 = 1080.
  guikit::set_presentation_units(p.X_Min, p.Y_Min - 3.0 * p.Margin, p.X_Max, p.Y_Max + p.Margin);
}

void draw_plot(std::optional<int> option) {
  window_calls().push_back(option ? "Draw_Plot(after run)" : "Draw_Plot");
  guikit::set_colour(0);
  guikit::draw_rectangle(0.15, 0.15, 0.85, 0.85);
}

void run_sequential(std::string_view command_text) {
  window_calls().push_back("Run_Sequential(" + std::string(command_text) + ")");
  // The hook starts empty, and calling an empty std::function would throw.
  if (run_window_test::sequential_hook()) run_window_test::sequential_hook()();
}

// Linked into a program, the fakes take the places of the window's steps.
[[maybe_unused]] const bool installed = [] {
  auto& s = qv::run_window::Stages;
  s.Compute_Plot_Scales = compute_plot_scales;
  s.Set_Plot_Units = set_plot_units;
  s.Draw_Plot = draw_plot;
  s.Run_Sequential = run_sequential;
  return true;
}();

}  // namespace
