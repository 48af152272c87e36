// The Fourier-map program's state: the program flags that every routine
// reads and sets, the input model, the density model, the file names of
// the program and its palette. The routines of the program take no
// arguments and report through these records.
// Uses: the library's cell, space-group and atom records; the run time's
// fixed-length texts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::fourier {

constexpr int Name_Length = 150;
using Name_Text = runtime::Fixed_Text<Name_Length>;

// The program's own version and release texts (the About box, block 2 of the
// density files it writes).
inline constexpr std::string_view Program_Version = "1.0.0";
inline constexpr std::string_view Release_Date = "27/12/2026";

// Units of the program's files.
constexpr int Directives_Unit = 21;
constexpr int Binary_Unit = 25;
constexpr int Ascii_Unit = 28;
constexpr int Last_Dir_Unit = 29;
constexpr int Settings_Unit = 30;

constexpr int Max_Input_Atoms = 800;

// ---- Program flags ------------------------------------------------------------
inline bool Input_Error = false;       // a step failed and said so; callers skip their next steps
inline bool Input_Modified = false;
inline bool Edit_Cancelled = false;
inline bool Run_Succeeded = false;
inline int Input_Kind = 0;             // 0 input file, 1 binary density, 2 ASCII density, 3 MAP file
inline bool Map_Shown = false;
inline bool Settings_Modified = false;
inline int Output_Window = -1;         // -1: no output window open
inline runtime::Fixed_Text<4> OS_Tag = "UNIX";
inline char Dir_Separator = '/';
inline Name_Text Program_Dir;
inline bool Program_Ending = false;    // the exit sequence ran

// ---- File names of the program -------------------------------------------------
inline Name_Text Ascii_File;       // the .asc or .map file opened
inline Name_Text Output_File;      // the listing last shown
inline Name_Text Settings_File;
inline Name_Text Browser;
inline Name_Text Metafile_Name;
inline Name_Text PostScript_Name;
inline Name_Text Suite_Dir_Text;
inline Name_Text Work_Text;

// ---- The input model -------------------------------------------------------------
struct Fourier_Input_Model {
  Name_Text Input_File;   // no directory
  Name_Text Work_Dir;
  Name_Text File_Code;    // Input_File without its extension
  runtime::Fixed_Text<80> Title;
  cell::Cell_Type Cell;
  runtime::Fixed_Text<20> Spg_Symbol;
  int Fourier_Kind = 1;
  std::array<int, 3> Grid_Dims{};
  float F000 = 0.0f;
  float F_Scale = 1.0f;
  float S_Min = 0.0f;
  float S_Max = 0.0f;
  float Sigma_Cut = 0.0f;
  // Columns of h, k, l, Fo, Fc, sigma, phase, A, B; 0 absent.
  std::array<int, 9> Column_Of{};
  int Num_Peaks = 0;
  int List_Mode = 0;
  float Dist_Min = 0.0f;
  float Dist_Max = 0.0f;
  float Angle_Dist_Max = 0.0f;
  Name_Text Atoms_File;
  Name_Text Reflections_File;
  Name_Text Binary_File;
  atoms::Atom_Site_List_Type Atom_List;
  std::array<std::array<float, 3>, 3> Trans_Matrix{};
  // Marks: 1 title, 2 cell, 3 group, 4 grid, 5 atom, 6 kind, 7 transformation,
  // 8 limits, 9 peaks, 10 reflection/atoms file, 11 binary, 12 layout, 13 List_Mode.
  std::array<int, 13> Directive_Seen{};
  int& mark(int i) { return Directive_Seen[static_cast<std::size_t>(i - 1)]; }
};
inline Fourier_Input_Model Model;

// ---- The density model ------------------------------------------------------------
// The fields that the binary file shares with the input model live there;
// these are the ones it adds.
struct Density_Map_Model {
  runtime::Fixed_Text<5> Map_Version;
  symmetry::SpaceGroup_Type Space_Group;
  float Rho_Min = 0.0f;
  float Rho_Max = 0.0f;
  std::array<std::array<float, 2>, 3> Map_Limits{};  // (lower, upper) of x, y, z
  std::array<float, 3> Grid_Step{};
  float Rho_Mean = 0.0f;
  float Rho_Sigma = 0.0f;
  std::array<int, 3> Rho_Dims{};       // extents of Rho as allocated
  std::vector<float> Rho;              // (Nx, Ny, Nz), x fastest
  std::vector<float> Rho_Ext;          // (Nx+1, Ny+1, Nz+1)
  bool allocated = false;
  float rho(int i, int j, int k) const {  // 1-based
    return Rho[(static_cast<std::size_t>(k - 1) * Rho_Dims[1] + (j - 1)) * Rho_Dims[0] + (i - 1)];
  }
  float rho_ext(int i, int j, int k) const {
    const std::size_t nx = static_cast<std::size_t>(Rho_Dims[0]) + 1, ny = static_cast<std::size_t>(Rho_Dims[1]) + 1;
    return Rho_Ext[(static_cast<std::size_t>(k - 1) * ny + (j - 1)) * nx + (i - 1)];
  }
};
inline Density_Map_Model Density;

// ---- The palette ---------------------------------------------------------------------
// Colour numbers of the drawing: 0 background, 120 foreground, 197..216 the
// contour levels 1..20, 83..95 the isosurface depth ramp; packed R + 256 G + 65536 B.
constexpr int Palette_Size = 256;
constexpr int Palette_Background = 0;
constexpr int Palette_Foreground = 120;
constexpr int Palette_First_Level = 197;
std::array<int, Palette_Size> Default_Palette();
inline std::array<int, Palette_Size> Palette = Default_Palette();

// The start-up values of the program state and of the input model.
void Init_Program_State();

// Text routines of the program: a blank-padded text trimmed, a name joined to
// a directory, a file name up to and including its last '.'.
std::string trim(std::string_view s);
std::string in_directory(std::string_view dir, std::string_view name);
// `name` up to and including its last '.' followed by `ext`; without a '.'
// `name` + "." + ext.
std::string with_extension(std::string_view name, std::string_view ext);

}  // namespace qv::fourier
