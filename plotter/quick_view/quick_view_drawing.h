// The drawing of the quick view: observed, calculated and difference
// values, reflection ticks, excluded regions, frame, title, scales and
// axis titles, into the window's bitmap, then copied to the window.
// Uses: the kit's drawing and presentation graphics, the plotter's
// preferences, the quick view's state.
#pragma once
#include <string>
#include <string_view>

namespace qv::quick_view {

// Draws the profile shown for the view and records it as the current view.
void Draw_Quick_View(float xmin, float xmax, float ymin, float ymax);
// The excluded regions of the profile shown, in quickview foreground, when
// quickview show_excluded is true; returns to whole-window units.
void Draw_Quick_View_Excluded(float xmin, float xmax, float ymin, float ymax);

// The base line B = Ymin - 0.14 (Ymax - Ymin) of the difference curve.
float Quick_View_Base(float ymin, float ymax);
// The axis titles of a scattering variable (trailing blanks removed,
// compared exactly): "2theta", "TOF", "mono", else both blank.
void Quick_View_Axis_Titles(std::string_view scat_var, std::string& x_title, std::string& y_title);

}  // namespace qv::quick_view
