/*
 * Puts the visualiser's shared data back to its starting values and keeps the sizes of its
 * shown-point tables in step; the data is thread_local, so a call acts on the calling thread's
 * copy.
 */
#include "visualiser/reciprocal_input/reciprocal_data.h"

#include <algorithm>

namespace qv::reciprocal_input {

void Reset_Reciprocal_Data() {
  Input_Status = 0;
  // The path is cleared too, so it has to be stored after a reset, not before.
  Input_File_Path.blank();
  Viewer_Title.blank();
  Cells = {};
  Cell_Count = 0;
  Viewer_Space_Group = {};
  Viewer_Atoms = {};
  Laue_Text.blank();
  Radiation_Text.blank();
  Radiation_Code = "XRA";
  D_Min = 1.0f;
  D_Max = 50.0f;
  Wavelength = 1.54056f;
  View_Limits = {-1, -1, -1, 1, 1, 1};
  Reflection_List = {};
  Intensity_Mode = 0;
  Geometry_Code = -1;
  Detector_Distance = 0;
  Observed_Spots.clear();
  Observed_Angles.clear();
  Observation_Count = 0;
  Angles_Loaded = false;
  Electron_Mode = false;
  Electron_Planes = {};
  Plane_Count = 0;
  for (auto& l : Plane_Labels) l.blank();
  Camera_Constant = 1.0f;
  Reciprocal_Length_Tolerance = 0.002f;
  Angular_Tolerance = 0.5f;
  Max_Unindexed = 0;
  Plane_Zone_Axes = {};
  Shown_Points.clear();
  Shown_Hkl.clear();
  Shown_Flags.clear();
  Shown_Count = 0;
  Node_List = {};
  Node_Coordinates.clear();
  Hkl_Ranges = {};
  Start_Indices = {};
  View_Indices = {};
  Axis_Vectors = {};
  Axis_Vectors_Saved = {};
  Cartesian_To_Hkl = {};
  Axis_Arrow_Length = 0;
  Dynamic_Cell = {};
  Crystal_System_Text.blank();
}

int Shown_Rows() { return static_cast<int>(Shown_Points.size()); }

void Resize_Shown_Tables(int rows) {
  // A negative count gives empty tables. All three get the same size, so one row index fits each
  // of them.
  const auto n = static_cast<std::size_t>(std::max(rows, 0));
  Shown_Points.assign(n, Shown_Row{});
  Shown_Hkl.assign(n, std::array<int, 3>{});
  Shown_Flags.assign(n, false);
  Shown_Count = 0;
}

int Held_Reflections() {
  // With NRef 500 and 300 records this gives 300, and a negative NRef gives 0.
  return std::clamp(Reflection_List.NRef, 0, static_cast<int>(Reflection_List.Ref.size()));
}

}  // namespace qv::reciprocal_input
