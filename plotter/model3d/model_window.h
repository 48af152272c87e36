// The OpenGL 3-D model of the pattern grid in a window of its own: the
// opening, the window's message loop (menu 30002, expose and resize, the
// drag that turns the view, the wheel that moves the observer, the
// animation timer) and the leaving that gives the main window back its plot
// mode.
// Uses: model_state.h, model_build.h, model_dialogs.h, model_output.h; the
// plotter's tables and plot engine (modes, title lines, redraw); the kit's
// windows, menus, status bars, timers and OpenGL binding.
//
// The window is modal to the plotter: until it is closed, the main
// window's messages go unanswered.
#pragma once

namespace qv::model3d {

// The menu commands of menu 30002.
enum Model_Command : int {
  Cmd_Save_As = 40032, Cmd_Save_W3D = 40223, Cmd_Print = 40039, Cmd_Exit = 40041,
  Cmd_Render_First = 40050, Cmd_Render_Last = 40055,
  Cmd_Light = 40046, Cmd_View = 40047, Cmd_Scale = 40062, Cmd_Filter = 40061,
  Cmd_Material_Colour = 40063, Cmd_Edge_Colour = 40048,
  Cmd_Play_High = 40040, Cmd_Play_Medium = 40060, Cmd_Play_Low = 40071,
  Cmd_Clockwise = 40073, Cmd_Anti_Clockwise = 40074, Cmd_Stop = 40059,
  Cmd_Web_Site = 40065, Cmd_Info = 40078, Cmd_About = 40066,
};
constexpr int Model_Menu = 30002;
constexpr int Animation_Timer = 1;  // 30 ms

// Opens the model window on Pattern_Grid (built by the grid builder), runs
// its loop and returns when the window is closed. A grid that cannot be
// modelled is refused with a message, and nothing opens.
void Model3D_Main();
// Draws the current model into the model window: the edge colour, the
// light, the view point looking at the origin, Render_Method, the buffer
// swap.
void Render_Model3D();

}  // namespace qv::model3d
