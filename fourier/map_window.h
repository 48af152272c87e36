// The map window's state and its entry points. The window itself (its
// toolbars, the sections, contours, planes and isosurfaces drawn in it) is
// not built yet: Show_Density_Map refuses with a message. The state record,
// its reset and the reset of the drawing area are here already, since every
// load and the start-up use them.
// Uses: the program state.
#pragma once
#include <array>

#include "fourier/program_state.h"

namespace qv::fourier {

constexpr int Max_Levels = 20;

struct Level_Pen_Type {
  int Colour_Number = 0;
  int Line_Type = 0;
  int Line_Width = 1;
};

struct Map_View_State {
  int Draw_Mode = 1;   // 1 contours, 2 filled, 3 contour surface, 4 isosurface
  int View_Axis = 1;   // 1 normal to z, 2 normal to x, 3 normal to y
  std::array<int, 3> Layer_Index{1, 1, 1};
  std::array<bool, 3> Oblique_Axes{};
  bool Plane_Mode = false;
  float Plane_Offset = 0.0f;
  bool Add_Layers = false;
  bool Legends_On = false, Pointer_On = false, Atoms_On = false, Peaks_On = false;
  int Background_Colour = 0;
  int Foreground_Colour = 0;
  int Level_Colour_Mode = 1;  // 1 set 1, 2 set 2, 3 user colours
  std::array<int, Max_Levels> Level_Red{}, Level_Green{}, Level_Blue{};
  std::array<Level_Pen_Type, Max_Levels> Level_Pen{};
  int Num_Levels = 20;
  std::array<int, 5> Saved_Menu_States{};
  bool Levels_In_Sigma = false, User_Level_Limits = false, User_Colours_Kept = false;
  bool Model_Loaded = false, Iso_Box_Fixed = false;
  std::array<runtime::Fixed_Text<40>, 3> Plane_Point_Text{};
  int Range_Count = 1;
  float Iso_Sigma_Level = 1.5f;
  float Surface_Azimuth = -90.0f;
  float Surface_Elevation = 22.5f;
};
inline Map_View_State Map_View;

// The frame of the section drawn last: the first horizontal and vertical
// coordinates and their steps.
struct Section_Frame_Type {
  float H_Min = 0.0f, H_Step = 0.0f, V_Min = 0.0f, V_Step = 0.0f;
};
inline Section_Frame_Type Section_Frame;

inline bool Display_Atoms_Built = false;

// The reset values of the view state (colours and pens survive), then the
// whole window as the drawing area.
void Reset_Map_View();
// The whole main window as the drawing area, units 0..1 both ways.
void Restore_Graphics_Area();
// The map window: not built yet; refuses with a message and leaves Map_Shown clear.
void Show_Density_Map();

}  // namespace qv::fourier
