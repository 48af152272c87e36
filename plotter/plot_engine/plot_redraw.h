// The picture of the main window: drawn anew for the plot mode into a new
// Plot_Bitmap and copied into the window, with the overlay of the active
// calculation tool drawn over it into the window only; restored from the
// bitmap after an expose; the title screen.
// Uses: the plotter's tables, the profile drawing, the series views, the
// kit's bitmaps and drawing.
#pragma once

namespace qv::plot_engine {

// The picture of Plot_Mode: "none" the title screen; "single", "multi" and
// "calculation" the profiles on the linear scale (and, in "calculation",
// the overlay of Mouse_Action_Mode); "multi_log" the profiles on the
// logarithmic scale with the window as stored (logarithms); the contour and
// 3-D modes their views; any other mode nothing.
void Plot_Redraw();
// Restores the quick-view window (when open) and the main window from their
// bitmaps, and in "calculation" draws the overlay again.
void Refresh_Plot_Window();
// The start picture: Program_Name, the two subtitles and the version and
// date, centred on the main-window background, into a new Plot_Bitmap
// copied into the window.
void Draw_Title_Screen();
// The overlay of the profile-fitting tool in the units (x_min, y_min)-
// (x_max, y_max) of the plot frame, into the target selected: the window's
// lower limit point, and once both limits are chosen the background points
// and their line, each peak with its drop to the window's background line
// and its half-width marks.
void Draw_Fit_Overlay(float x_min, float x_max, float y_min, float y_max);
// The overlay of Mouse_Action_Mode in the window of Plot_Limits (codes 1 to
// 4; others draw nothing), into the target selected.
void Draw_Calculation_Overlay();

}  // namespace qv::plot_engine
