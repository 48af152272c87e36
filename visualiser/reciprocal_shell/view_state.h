// What the visualiser shows: the view fields (modes, switches, mouse mode,
// direction and layers, the picked reflection) and the display fields
// (scale, limits, colours, the circle table), their reset, and the fit of
// the current extent into the main window.
// Uses: the visualiser's module data, the kit's drawing units.
#pragma once
#include <array>

#include "library/math/math3d.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_shell {

constexpr int Packed(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct Circle_Row {
  int Colour = 0;
  float D = -1.0f;  // -1 marks a row not set
};
constexpr int Max_Circles = 10;

struct View_State {
  bool Plane_Mode = false, Space_Mode = false;
  bool Show_Observed = false, Show_Absences = false, Show_Resolution_Circles = false, Show_Reciprocal_Cell = false;
  std::array<bool, 3> Cell_Shown{};
  std::array<bool, 3> Cell_Moves{true, true, true};
  bool Rotate_XY = false, Rotate_Z = false, Translate = false, Zoom = false;
  bool Dragging = false;
  double Press_GX = 0, Press_GY = 0;
  int Press_X = 0, Press_Y = 0;
  std::array<int, 3> Picked_Hkl{};
  int View_Axis = 0;  // 1 a*, 2 b*, 3 c*, 4 a user direction
  std::array<float, 3> Plane_U1{}, Plane_U2{};
  std::array<int, 3> User_U1{}, User_U2{};
  std::array<int, 3> Zone_Axis{};  // the [uvw] of the user plane
  float Zoom_Factor = 1.0f;
  float Translation_X = 0, Translation_Y = 0;
  // Display fields.
  float Plot_Scale = 1.0f;
  std::array<float, 4> Plot_Limits{};
  std::array<int, 3> Hovered_Hkl{};
  float Profile_Elevation = 22.5f, Profile_Azimuth = 0;
  int Grid_Colour = Packed(255, 0, 0);
  int Reflection_Colour = Packed(255, 255, 255);
  int Absence_Colour = Packed(255, 0, 255);
  std::array<Circle_Row, Max_Circles> Circle_Table{};
  int Circle_Count = 0;
};

inline thread_local View_State View;

// The 3-D frames of this half: per cell the origin and a*, b*, c* that
// follow the points (set from Axis_Vectors at each Set_Space_Axes), and the
// orientation read-outs of the drawn axes and of the point frame.
inline thread_local std::array<reciprocal_input::Axis_Set, reciprocal_input::Max_Cells> Points_Frame{};
inline thread_local math3d::Matrix3<float> Axes_Orientation = math3d::Matrix3<float>::identity();
inline thread_local math3d::Matrix3<float> View_Rotation = math3d::Matrix3<float>::identity();
// Per cell the lowest and highest multiples of a*, b*, c* of its drawn
// lattice (a_min, a_max, b_min, b_max, c_min, c_max).
inline thread_local std::array<std::array<int, 6>, 3> Cell_Ranges = {{{-3, 3, -3, 3, -3, 3}, {-3, 3, -3, 3, -3, 3},
                                                                     {-3, 3, -3, 3, -3, 3}}};

// The layers: Start_Indices holds the current layer of h, k, l and
// Hkl_Ranges their bounds (module data of the input half).
int& Layer(int axis);  // axis 1..3
int Layer_Min(int axis);
int Layer_Max(int axis);

// Classes of intensity (2-D, entries 1..18) and of lattice points (3-D, 1..20).
extern const std::array<int, 20> Colour_Scale;
// Per cell the colours of the lines parallel to a*, b*, c*.
extern const std::array<std::array<int, 3>, 3> Cell_Colours;
extern const std::array<Circle_Row, Max_Circles> Default_Circle_Rows;

// Every view and display field, and the module data, back to the start.
void Reset_Display_State();

// The kit's user units, with the last ones set remembered (the kit keeps no
// query of them).
void Set_User_Units(double left, double bottom, double right, double top);
bool Current_Units(double& left, double& bottom, double& right, double& top);
// The graphics units that `pixels` pixels of the main window's view span
// across (0 while no units are set): sizes that stay visible at any zoom.
double Pixels_In_Units(double pixels);

// Fits the extent of the current mode into the main window: 90 % of the
// tighter dimension, the same scale on both axes, centred; one graphics unit
// is one pixel. An axis whose extent is zero or empty takes -1/D_Min to
// 1/D_Min.
void Prepare_View_Frame();

// NINT: the nearest integer, halves away from zero.
int Nint(double x);

}  // namespace qv::reciprocal_shell
