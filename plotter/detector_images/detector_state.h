// The module state of the two-dimensional detector mode, kept for the whole
// run of the program (leaving the mode frees nothing), with the saved
// graphics settings of its three drawing areas and the year list of the
// numor panel.
// Uses: the numor records of the instrument library, the run time's
// fixed-length texts.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/instruments/numor_records.h"
#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::detector_images {

// Dialogs, toolbar and the fields the mode's routines share.
constexpr int Dialog_Panel = 165, Dialog_Progress = 166, Dialog_UB = 181, Toolbar_2D = 30107;
constexpr int N_Cut_Points = 50;
// The largest reciprocal-space grid the mode allocates (cells); with its
// hit counts it needs 1.6 GB.
constexpr long long Max_Grid_Cells = 200'000'000;

// One area record: graphics area x1 x2 y1 y2, graphics units x1 x2 y1 y2,
// two spare values, presentation area x1 x2 y1 y2, presentation units x1 x2
// y1 y2, z range z1 z2 (values 1..20 at [0..19]).
using Area_Record = std::array<float, 20>;

struct Detector2D_State_Type {
  int Win2D_Handle = -1;
  int Pane_Dialog = 1, Pane_Graphics = 2;
  int Win_CrossSection = -1, Win_Surface3D = -1;
  int Display_Kind = 0;     // 0 frame image, 1 omega scan
  int Aux_View = 0;         // 0 none, 1 cross section, 2 OpenGL surface
  int Intensity_Scale = 0;  // 0 linear, 1 ln, 2 square root
  int Select_Shape = 0;     // 0 rectangle, 1 line
  bool Plot2D_Shown = false;
  bool Rlu_Axes = false;
  bool View_HK = true, View_HL = false, View_KL = false;
  bool Projection_Mode = false;
  bool Numors_Read = false;
  runtime::Fixed_Text<12> Instrument_Name;
  int Npix_Frame = 0, Nx_Pix = 0, Ny_Pix = 0;
  int Numor_First = 0, Numor_Last = 0;
  int N_Numors = 0;
  int Numor_Shown = 0, Numor_Index = 0;
  int N_Frames = 0, Frame_Current = 0;
  int N_Dir_Files = 0;
  runtime::Fixed_Text<512> Data_Directory;
  std::vector<int> Dir_Numbers;
  std::vector<std::string> Dir_Names;
  std::vector<instruments::Numor_SXTAL_Type> SXTAL_Numors;
  std::vector<instruments::Numor_Powder_Type> Powder_Numors;
  std::vector<float> Frame_Image;  // (i, j) at [(i - 1) + nx (j - 1)]
  int Image_Nx = 0, Image_Ny = 0;  // the shape of Frame_Image
  std::vector<float> Axis_X, Axis_Y;
  std::vector<float> Axis_H, Axis_K, Axis_L;
  std::array<float, 4> Image_Limits{};  // x1, x2, y1, y2
  std::vector<float> Omega_Scan;
  std::array<std::array<float, 2>, N_Cut_Points> Cut_Points{};
  std::array<float, N_Cut_Points> Cut_Intensity{};
  float Zone_X1 = 0, Zone_X2 = 0, Zone_Y1 = 0, Zone_Y2 = 0;
  float ImgWin_Xmin = 0, ImgWin_Xmax = 0, ImgWin_Ymin = 0, ImgWin_Ymax = 0;
  int Image_Bitmap = 0;
  std::array<Area_Record, 3> Area_Settings{};
  std::array<runtime::Fixed_Text<4>, 100> Year_List{};
  int N_Years = 0;

  // The numor panel and the read-out.
  bool Hkl_Available = false, Load_Instrm_Settings = false;
  math3d::Matrix3<float> UB_User{};
  bool UB_User_Set = false;
  int Drag_Active = 0;
  std::array<double, 2> Drag_Start{}, Drag_Last{};
  math3d::Vector3<float> Hkl_Cursor{}, Z_Cursor{};
  runtime::Fixed_Text<512> Search_File, Instrument_File;
  int Max_Pixel = 1, Max_Frame = 1;

  // The reciprocal-space grid.
  int N_Grid_H = 0, N_Grid_K = 0, N_Grid_L = 0;
  std::vector<float> Rlu_Grid;  // (i, j, k) at [(i-1) + nh ((j-1) + nk (k-1))]
  std::array<float, 3> Grid_Min{}, Grid_Max{}, Grid_Step{}, Grid_Range{};
  std::array<int, 3> Grid_Ndiv{};
};

inline Detector2D_State_Type Detector2D_State;

// Back to the state of a program that never entered the mode (tests).
void Reset_Detector2D_State();

// The values of area p (1..3) named by index (1..20): Get_Area reads them,
// Set_Area writes them. Reset_Area sets every pair to (0, 1).
struct Area_Value {
  int index;
  float value;
};
float Get_Area(int p, int index);
void Set_Area(int p, std::initializer_list<Area_Value> values);
void Reset_Area(int p);
// Indexes of the area record.
enum Area_Index : int {
  Gr_X1 = 1, Gr_X2, Gr_Y1, Gr_Y2, Un_X1, Un_X2, Un_Y1, Un_Y2, Spare_1, Spare_2,
  Pa_X1, Pa_X2, Pa_Y1, Pa_Y2, Pu_X1, Pu_X2, Pu_Y1, Pu_Y2, Pz_1, Pz_2
};

// "----" and then every year from 1973 to `year`, at most 100 entries
// (years after 2071 are not listed).
void Build_Year_List(int year);

// Frame_Image element (i, j), both from 1.
inline float& Image_At(int i, int j) {
  auto& s = Detector2D_State;
  return s.Frame_Image[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(s.Image_Nx) * static_cast<std::size_t>(j - 1)];
}

}  // namespace qv::detector_images
