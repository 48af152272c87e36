// The three-dimensional lattice view, the intensity map of a picked
// reflection and the dialogs of the settings: the entry points the event
// loop calls.
// Uses: the view state, the shown points and axes of the input half, the
// sort and rotations of the mathematics module, the kit's bitmaps.
#pragma once
#include <array>
#include <optional>

namespace qv::reciprocal_shell {

// Draws the 3-D view into Plot_Bitmap and copies it into the main window.
void Draw_Space_View();
void Update_Oriented_Axes();
void Draw_Cell_Axes_Sorted(int cell);
void Draw_Cell_Axes(int cell);
void Draw_Cell_Lattice(int cell);
// Set_Reciprocal_Axes, with the frame of the points following Axis_Vectors.
void Set_Space_Axes();
// One drag step of the 3-D view: the turn, shift or zoom since the last
// message by the mode and the keys and buttons held, then the repaint.
void Space_Drag();


}  // namespace qv::reciprocal_shell
