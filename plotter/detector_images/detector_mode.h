// The two-dimensional detector mode of the plotter: the child window
// "Graphics in 2D" split into the numor panel (dialog 165) and the graphics
// pane, its own message loop, and the leaving sequence that gives the main
// window back.
// Uses: the mode's state and parts, the plot engine's modes and start
// screen, the kit's windows, dialogs, status bar and messages.
#pragma once

namespace qv::detector_images {

// Runs the whole mode; returns when the window "Graphics in 2D" is closed,
// with the main window back in the plot mode it had on entry (its mouse
// messages too) and its picture drawn anew for that mode.
void Detector2D_Main();
// The start screen of the graphics pane.
void Draw_Title_Screen2D();
// The status bar, colours, units and switches of the graphics pane.
void Init_Graphics_Pane();

}  // namespace qv::detector_images
