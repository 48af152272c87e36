// The mouse in the contour map and the 3-D views of a profile series.
// Uses: the library's message boxes.
//
// Not built yet: each shows the error box "<routine> is not built yet" on a
// button press and passes over moves and releases.
#pragma once

namespace qv::plotter_shell {

void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();

}  // namespace qv::plotter_shell
