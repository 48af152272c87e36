// The module data of the reciprocal-space visualiser KavRel, shared by its
// readers, its generators and geometry, and its window half: the input as
// read, the electron-diffraction planes, the observations, and the tables of
// points, nodes and axes that the drawing code shows.
// Uses: the cell, group, atom and reflection records of the library.
//
// Reals are single precision and texts blank-padded in their lengths. The
// shown-point tables keep their own row count (their sizes) apart from the
// reflection list: no generator changes Reflection_List, and every reader of
// a table walks the rows it holds.
#pragma once
#include <array>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "platform/runtime/fixed_text.h"

namespace qv::reciprocal_input {

constexpr int Max_Cells = 3;
constexpr int Max_Planes = 40;
// The most nodes, spots or reflections a generator makes in one call.
constexpr long long Max_Generated_Points = 10000000;

// One measured reciprocal plane of the plane file.
struct Electron_Plane_Record {
  float U1_Length = 0;        // 1/angstrom, times the camera constant
  float U2_Length = 0;
  float Angle = 0;            // between u1 and u2, degrees
  float Reference_Angle = 0;  // the turn of the plane about u1, degrees
  std::array<int, 3> Basis_1{};  // indices of u1 and u2, set by the cell search
  std::array<int, 3> Basis_2{};
  char Centring = 'P';
  bool Shown = false;
  int Spot_10 = 0;  // rows of the spots (1,0) and (0,1) in Shown_Points, 0 when none
  int Spot_01 = 0;
};

// One line of the observed-spot file.
struct Observed_Spot_Record {
  float H = 0, K = 0, L = 0;        // real indices
  std::array<float, 3> Reserved{};  // always 0
  float Intensity = 0;
};

// One line of the angle file (degrees; x and y in the unit of the detector
// distance); Z is the scattering vector, filled by Set_Observed_Points.
struct Observed_Angle_Record {
  float Gamma = 0, Nu = 0, Omega = 0, Chi = 0, Phi = 0, X = 0, Y = 0;
  math3d::Vector3<float> Z{};
};

// One row of Shown_Points: x, y, z (1/angstrom), the value drawn, a length.
using Shown_Row = std::array<float, 5>;

// The origin and the Cartesian images of a*, b* and c* of one cell.
using Axis_Set = std::array<math3d::Vector3<float>, 4>;

// ---- Status and description ------------------------------------------------
inline thread_local int Input_Status = 0;  // 0 after a good read, -1 after a failure
inline thread_local runtime::Fixed_Text<150> Input_File_Path;  // stored by the command handler
inline thread_local runtime::Fixed_Text<80> Viewer_Title;

// ---- Crystal ------------------------------------------------------------------
inline thread_local std::array<cell::Cell_Type, Max_Cells> Cells{};
inline thread_local int Cell_Count = 0;
inline thread_local symmetry::SpaceGroup_Type Viewer_Space_Group;
inline thread_local atoms::Atom_Site_List_Type Viewer_Atoms;
inline thread_local runtime::Fixed_Text<5> Laue_Text;

// ---- Radiation and resolution ---------------------------------------------------
inline thread_local runtime::Fixed_Text<10> Radiation_Text;
inline thread_local runtime::Fixed_Text<3> Radiation_Code = "XRA";
inline thread_local float D_Min = 1.0f;
inline thread_local float D_Max = 50.0f;
inline thread_local float Wavelength = 1.54056f;
// x, y, z minima, then x, y, z maxima (1/angstrom).
inline thread_local std::array<float, 6> View_Limits{-1, -1, -1, 1, 1, 1};

// ---- Reflections ------------------------------------------------------------------
inline thread_local reflections::Hkl_Reflection_List_Type Reflection_List;
// 0 observed, 1 calculated, 2 their difference (the Intensities menu).
inline thread_local int Intensity_Mode = 0;

// ---- Diffractometer and detector ----------------------------------------------------
// -1 not given, 0 bisecting, 1 4C+0D, 2 4C+2D, 3 NB+0D, 4 NB+2D, 5 electron diffraction.
inline thread_local int Geometry_Code = -1;
inline thread_local float Detector_Distance = 0;
inline thread_local std::vector<Observed_Spot_Record> Observed_Spots;
inline thread_local std::vector<Observed_Angle_Record> Observed_Angles;
inline thread_local int Observation_Count = 0;  // records of the file read last
inline thread_local bool Angles_Loaded = false;

// ---- Electron diffraction ---------------------------------------------------------------
inline thread_local bool Electron_Mode = false;
inline thread_local std::array<Electron_Plane_Record, Max_Planes> Electron_Planes{};
inline thread_local int Plane_Count = 0;
inline thread_local std::array<runtime::Fixed_Text<80>, Max_Planes> Plane_Labels{};
inline thread_local float Camera_Constant = 1.0f;
inline thread_local float Reciprocal_Length_Tolerance = 0.002f;
inline thread_local float Angular_Tolerance = 0.5f;
inline thread_local int Max_Unindexed = 0;
// The zone axis [uvw] of each plane, set by the cell search.
inline thread_local std::array<std::array<int, 3>, Max_Planes> Plane_Zone_Axes{};

// ---- Generated for drawing ---------------------------------------------------------------
// Row i - 1 is point i. Shown_Count counts the points made; the three tables
// have Shown_Points.size() rows.
inline thread_local std::vector<Shown_Row> Shown_Points;
inline thread_local std::vector<std::array<int, 3>> Shown_Hkl;
inline thread_local std::vector<bool> Shown_Flags;  // inside View_Limits
inline thread_local int Shown_Count = 0;
inline thread_local reflections::Hkl_Reflection_List_Type Node_List;
inline thread_local std::vector<math3d::Vector3<float>> Node_Coordinates;  // column k - 1 is node k
// h min, h max, k min, k max, l min, l max of Reflection_List; the first layers.
inline thread_local std::array<int, 6> Hkl_Ranges{};
inline thread_local std::array<int, 3> Start_Indices{};
// The three further view indices of the command handler's table.
inline thread_local std::array<int, 3> View_Indices{};

// ---- Axes of the cells --------------------------------------------------------------------
inline thread_local std::array<Axis_Set, Max_Cells> Axis_Vectors{};
inline thread_local std::array<Axis_Set, Max_Cells> Axis_Vectors_Saved{};
inline thread_local math3d::Matrix3<float> Cartesian_To_Hkl;
inline thread_local float Axis_Arrow_Length = 0;

// ---- Dynamic cell dialog --------------------------------------------------------------------
inline thread_local std::array<float, 6> Dynamic_Cell{};
inline thread_local runtime::Fixed_Text<20> Crystal_System_Text;

// Every item above back to its value at the start of the program.
void Reset_Reciprocal_Data();

// The rows the shown-point tables hold (their common size).
int Shown_Rows();
// Reallocates the three shown-point tables to `rows` rows, all zero and
// false, and sets Shown_Count to 0.
void Resize_Shown_Tables(int rows);
// The entries Reflection_List holds: its count, within the records it has.
int Held_Reflections();

}  // namespace qv::reciprocal_input
