// What the mouse handlers share: the plot frame in the main window's
// graphics units, the conversions between those units and the user units of
// the graph last drawn, the drawing set-up of the main window, the X and Y
// read-outs of the status bar.
// Uses: the plotter's limits and plot frame, the plot engine's status bar
// and window units, the kit's drawing.
#pragma once

namespace qv::plotter_shell {

struct Point {
  double x = 0, y = 0;
};
// The plot frame: 180..1020 across, 120..680 up with the default frame.
struct Frame {
  double left = 180, bottom = 120, right = 1020, top = 680;
};
Frame frame();

// Graphics units of the main window to the user units of the graph last
// drawn; false (x, y left alone) when its limits are degenerate.
bool user_from_graphics(double gx, double gy, float& x, float& y);
double graphics_x(float x);
double graphics_y(float y);
// Inside the graph last drawn, its edges included.
bool inside_graph(float x, float y);
// The main window selected for drawing, in its graphics units.
void window_drawing();
// Status parts 3 and 4: " X= " (f12.4) and " Y= " (f12.1), trailing blanks
// dropped.
void put_xy_status(float x, float y);
// The mouse actions' states as at start.
void Reset_Action_State();

}  // namespace qv::plotter_shell
