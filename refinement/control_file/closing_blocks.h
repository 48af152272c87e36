// The closing blocks of the control file, after the last phase: the limits
// of selected refined parameters (with the steps and boundary conditions of
// the searches), the single-crystal, simulated-annealing or Monte Carlo
// controls by Cry, and the general linear restraints; the soft-constraint
// lines of each phase; the profile-points file of an annealing job.
// Uses: FindFMT, the run time's units and edit formats, the run tables and
// the run arrays.
#pragma once
#include <string_view>
#include <vector>

#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Reads the closing blocks by Nre, Cry and NLI; on failure the reader's
// error store holds FindFMT's code and lines, or code 100 and one line.
void Read_Closing_Blocks();
// Writes them back (after the last phase, before the plot range).
void Write_Closing_Blocks(Control_File_Lines& out);
// The limits of every limit line on a cell parameter of a phase in a used
// pattern take the phase's direct-cell bounds (kept by the set-up).
void Update_Cell_Limits();

// The soft distance, angle and moment constraints of phase `ph` (Dis, Ang,
// Mom of its phase line), their labels resolved to global atom numbers.
void Read_Soft_Constraints(int ph);
void Write_Soft_Constraints(Control_File_Lines& out, int ph);

// One group of consecutive reflections of the profile-points file.
struct Profile_Intensity_Entry {
  float V1 = 0.0f, V3 = 0.0f, V4 = 0.0f, V2 = 0.0f, V5 = 0.0f;
  int Count = 0;
  int Last_From_Top = 0, First_From_Top = 0;
  std::vector<float> Weights;
};

inline std::vector<Profile_Intensity_Entry> Profile_Intensity_Entries;
inline int Profile_Intensity_Count = 0;
inline float Profile_Intensity_Total = 0.0f;
inline float Profile_Intensity_Mean = 0.0f;

// Reads the profile-points file of pattern n (a name without a dot gets
// ".spr"). On failure FindFMT_Error_Code is 100 with one message line.
void Read_Profile_Points_File(int n);

}  // namespace qv::control_file
