// The mouse in the contour map and the 3-D views of a profile series: the
// read-out of X and profile number, the zoom by a frame and the reset by the
// right button on the map; the turning of the 3-D views by dragging.
// Uses: the plotter's limits, grid and profiles, the plot engine's series
// views and status bar, the library's message boxes and bisection.
//
// Both read the event loop's current message. On a temperature map the
// read-out runs over the map's Y range (the temperatures) rather than
// 1..nperfiles.
#pragma once

namespace qv::plotter_shell {

void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();

// The rubber band and the turning as at start.
void Reset_Series_Mouse();

}  // namespace qv::plotter_shell
