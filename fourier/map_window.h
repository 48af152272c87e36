// The map window: its state record, its reset, the reset of the drawing
// area, the keeping of the main window's item states, and the window
// itself (the two map toolbars, the message loop and its command table).
// The state of the section drawn last, of the plane, of the molecule model
// and of the isosurface lives here too, since every drawing routine of the
// window shares it.
// Uses: the program state; the kit's windows, toolbars, bitmaps and messages.
#pragma once
#include <array>
#include <vector>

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
  std::array<int, 8> Saved_Menu_States{};
  float Last_Pointer_X = 0.0f, Last_Pointer_Y = 0.0f;
  // Levels: the limits and how they were given.
  bool Levels_In_Sigma = false, User_Level_Limits = false, User_Colours_Kept = false;
  float Density_Min = 0.0f, Density_Max = 0.0f, Sigma_Min = 0.0f, Sigma_Max = 0.0f;
  bool Model_Loaded = false, Iso_Box_Fixed = false;
  // Layer sums.
  int Range_Count = 1;
  std::array<float, 2> Range_From{}, Range_To{};
  float Sum_From = 0.0f, Sum_To = 0.0f;
  bool Sum_All = true, Sum_Positive = false, Sum_Negative = false;
  // The plane through three points.
  std::array<std::array<float, 3>, 3> Plane_Points{};
  std::array<runtime::Fixed_Text<40>, 3> Plane_Point_Text{};
  std::array<float, 3> Plane_Normal{};
  float Plane_Phi = 0.0f, Plane_Theta = 0.0f;      // degrees
  std::array<float, 4> Plane_Window{};             // X' lower, X' upper, Y' lower, Y' upper
  float Iso_Sigma_Level = 1.5f;
  float Surface_Azimuth = -90.0f;
  float Surface_Elevation = 22.5f;
};
inline Map_View_State Map_View;

// The frame of the normal section drawn last.
struct Section_Frame_Type {
  float H_Min = 0.0f, H_Max = 0.0f, V_Min = 0.0f, V_Max = 0.0f, L_Min = 0.0f, L_Max = 0.0f;
  float H_Step = 0.0f, V_Step = 0.0f, L_Step = 0.0f;
};
inline Section_Frame_Type Section_Frame;

// The Cartesian (X, Y) of the section's four corners: (H_Min, V_Min),
// (H_Min, V_Max), (H_Max, V_Max), (H_Max, V_Min); for a plane its window's.
inline std::array<std::array<float, 2>, 4> Section_Corners{};
inline int Corner_Case = 0;

// The Cartesian box of an oblique section (and the isosurface's picture box).
struct Oblique_Box_Type {
  float Box_X_Min = 0.0f, Box_X_Max = 1.0f, Box_Y_Min = 0.0f, Box_Y_Max = 1.0f;
  float Box_X_Step = 0.0f, Box_Y_Step = 0.0f;
};
inline Oblique_Box_Type Oblique_Box;

// The values of the section drawn last: nu x nv, value (i, j) 1-based at
// [(i - 1) + nu (j - 1)].
struct Section_Values_Type {
  int nu = 0, nv = 0;
  std::vector<float> v;
  float& operator()(int i, int j) { return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nu) * (j - 1)]; }
  float operator()(int i, int j) const {
    return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nu) * (j - 1)];
  }
};
inline Section_Values_Type Section_Values;

inline std::array<float, Max_Levels> Level_Values{};
inline std::array<runtime::Fixed_Text<15>, Max_Levels> Level_Labels{};

// The off-screen picture of the window (0 none) and the button held down.
inline int View_Bitmap = 0;
inline int Mouse_Button = 0;

inline bool Display_Atoms_Built = false;

// ---- Command numbers of the map window ------------------------------------------
constexpr int Cmd_Background = 40002;
constexpr int Cmd_Foreground = 40003;
constexpr int Cmd_Animate = 40004;
constexpr int Cmd_Perspective = 40006;
constexpr int Cmd_Pointer = 40030;
constexpr int Cmd_Atoms = 40032;
constexpr int Cmd_Exit_Map = 40033;
constexpr int Cmd_View_Axis = 40034;
constexpr int Cmd_Limits = 40035;
constexpr int Cmd_Layer_Up = 40036;
constexpr int Cmd_Layer_Down = 40037;
constexpr int Cmd_Plane = 40038;
constexpr int Cmd_Print = 40040;
constexpr int Cmd_Metafile = 40041;
constexpr int Cmd_PostScript = 40042;
constexpr int Cmd_Ascii = 40043;
constexpr int Cmd_Reset = 40044;
constexpr int Cmd_Levels = 40047;
constexpr int Cmd_Layer_Sum = 40048;
constexpr int Cmd_Legends = 40049;
constexpr int Cmd_Contour = 40072;
constexpr int Cmd_Filled = 40074;
constexpr int Cmd_Contour_3D = 40075;
constexpr int Cmd_Isosurface = 40076;

// The reset values of the view state (colours and pens survive), then the
// whole window as the drawing area.
void Reset_Map_View();
// The whole main window as the drawing area, units 0..1 both ways.
void Restore_Graphics_Area();
void Save_Menu_States();
void Restore_Menu_States();
// The map window, until the user leaves it.
void Show_Density_Map();
// One command of the map window; false when the window is left (Quit of the
// main menu leaves it and runs the exit sequence).
bool Run_Map_Command(int command);
// A new View_Bitmap of the window's size (the old one freed).
void Take_View_Bitmap();
// The view drawn again in its mode (the isosurface or the section).
void Redraw_Map_View();
// Menu items and toolbar buttons of the map window, which share one state.
void Set_Item_Enabled(int command, bool enabled);
void Set_Item_Checked(int command, bool checked);

}  // namespace qv::fourier
