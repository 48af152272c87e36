// The state of the plotter's 3-D model window: the observer, the light,
// the scale factors, the colours, the animation step and the drag, and the
// positions computed from the angles.
// Uses: the run time's fixed-length texts.
//
// The colours and the animation step keep their values from one opening of
// the window to the next; Reset_Model3D_View sets everything else to its
// start value at each opening.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::model3d {

constexpr double Degree = 0.017453292;  // radians a degree, as the angles have always been converted

struct Model3D_State_Type {
  int Win_Model3D = -1;  // the model window, -1 while it is closed
  int Render_Method = 4;  // 0..5: menu items 40050..40055
  float Obs_Elevation = 22.5f;  // degrees, -89.9..89.9
  float Obs_Rotation = -45.0f;  // degrees, -180..180
  float Obs_Distance = 20.0f;   // 2..30
  std::array<float, 3> Eye_Position{-13.065629f, 7.6536694f, 13.065629f};
  float Light_Elevation = 45.0f;
  float Light_Rotation = 0.0f;
  float Light_Distance = 12.0f;  // never changed
  std::array<float, 3> Light_Position{0.0f, 8.485281f, 8.485281f};
  float Scale_X = 1.0f, Scale_Y = 1.0f, Scale_Z = 1.0f;  // 0.2..5.0
  int Edge_Colour = 0;                                   // packed R + 256 G + 65536 B
  int Material_Colour = 160 + 256 * 50 + 65536 * 192;    // material 1, the surface
  float Anim_Step = 4.0f;  // degrees a timer tick, signed
  bool Dragging = false;
  double Drag_X = 0, Drag_Y = 0;  // the last cursor position, graphics units
  // The truncated angles and distances the trackbars of the dialogs take.
  int Obs_Elevation_Int = 22, Obs_Rotation_Int = -45, Obs_Distance_Int = 20;
  int Light_Elevation_Int = 45, Light_Rotation_Int = 0;
  runtime::Fixed_Text<250> Print_File_Name{"filename.ps"};
  runtime::Fixed_Text<250> Model_File_Name;
  // The program's web page, which the shell hands over before each opening.
  runtime::Fixed_Text<100> Program_Web_Address{"https://www.quorvane.org/serapont"};
};
inline Model3D_State_Type Model3D_State;

// The start values of the view, the light, the scale factors and the render
// method, the drag ended; the colours and Anim_Step stay.
void Reset_Model3D_View();
// Eye_Position = (D cos E sin R, D sin E, D cos E cos R) of the observer's
// elevation E, rotation R and distance D; the light's likewise.
void Compute_Eye_Position();
void Compute_Light_Position();
// The integer copies of the angles and distances.
void Truncate_View_Angles();

}  // namespace qv::model3d
