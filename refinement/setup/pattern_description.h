// The lines that say in words what a pattern holds and how it is modelled:
// the job description, the pattern-calculation lines, the X-ray geometry,
// the abscissa, the preferred orientation, the background model and the
// profile function; and the numerical profile file of profile function 8.
// Uses: the run tables, the run services (open by kind, stop box), the peak
// shapes (axial-divergence quadrature), the run time's edit formats.
#pragma once
#include <array>

namespace qv::setup {

// The job description of pattern n on both listings; Job 0 marks the
// pattern as X-ray (Xray_Pattern).
void List_Job_Description(int n);
// Job 2 (marked X-ray) and |Job| 3 lines, the X-ray geometry and the
// abscissa, in the order of a least-squares run; |Job| > 4 stops the run
// with " Invalid JOBTYP ".
void List_Pattern_Calculation(int n);
void List_Preferred_Orientation_Model(int n);
// By the signed Nba; a Fourier-filtered background (-2) sets Ppl to 2.
void List_Background_Model(int n);
// Profile functions 4 to 13; 7 and 12 set up the axial-divergence
// quadrature once per process.
void List_Profile_Function(int n);

// The numerical profile of the run (profile function 8), read once from the
// job's .shp file or global.shp: at most 150 points, at most 25 sets.
struct Numerical_Profile_Type {
  static constexpr int Max_Points = 150, Max_Sets = 25;
  bool read = false;  // cleared at the start of every run's listing
  int points = 0, sets = 0;
  std::array<float, Max_Sets + 1> reference{};
  std::array<float, Max_Points + 1> x{};
  std::array<std::array<float, Max_Points + 1>, Max_Sets + 1> value{}, second{};  // [set][point]
};
inline Numerical_Profile_Type Numerical_Profile;

// Reads the file on the first call of a run and copies the profile into
// pattern n's numerical shapes. Stops the run (message naming the file) when
// the file cannot be opened, holds more than 150 points (" => Too many points
// in numerical profile!"), fewer than 1 point, more than 25 sets, abscissas
// that do not increase, or ends early or holds a value that is not a number.
void Read_Numerical_Profile(int n);

}  // namespace qv::setup
