// The profile-intensity file (.spr) of a pattern as the editor keeps it, and
// the integer formats of the writer.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>
#include <vector>

namespace qv::editor_reader {

// One point of the file: observed, calculated and background counts, sigma^2
// and position; the contributing reflections NRef1..NRef2 counted from the
// end of the reflection list, and their contributions.
struct Spr_Point_Type {
  float yobs = 0, ycal = 0, backg = 0, sigma2 = 0, position = 0;
  int n_contributions = 0;
  int first_from_end = 0, last_from_end = 0;  // MaxREFLX - NRef2 + 1, MaxREFLX - NRef1 + 1 (0 when negative)
  std::vector<float> jLPC_x_Omega;
};

// The content of the last profile-intensity file read.
struct Spr_Profile_Set_Type {
  int Npoi = 0, Neff = 0;
  std::string x_unit;  // the last word of line 2, 6 characters at most
  double sum_yobs = 0, mean_sigma2 = 0;
  std::vector<Spr_Point_Type> points;
};
inline Spr_Profile_Set_Type Spr_Profile_Set;

// The profile-intensity file of pattern p (its Spr_File_Name, ".spr" added
// to a name without a dot) into Spr_Profile_Set; Num_Ref 0 takes Neff. A
// point whose NRef2 passes Num_Ref ends the list (its sigma^2 counted, its
// yobs not). Failure: FindFMT_Error_Code 100 and one line: the file cannot
// be opened (" Error reading the profile intensity file: <name>"), or a
// count or contribution line that does not read, or the end of the file
// inside a point, named with the file and its line.
void Editor_Read_Spr_File(int p);

// "(a,iN)" for the N decimal digits of n (1 <= n <= 99999999), else
// "(a,i9)"; `digits` receives N when given.
std::string Editor_Format_Int_Suffix(int n, int* digits = nullptr);

}  // namespace qv::editor_reader
