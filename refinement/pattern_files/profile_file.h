// The calculated-profile file (.prf) of a pattern, on unit 17 opened and
// closed by the caller: the tab-separated layouts +3 and -3 (points and
// reflections in two sections or side by side) and the compact layout 1.
// Both read the shared run tables only; the layout -3 writer may turn the
// pattern's Prf to 3.
// Uses: the run tables and arrays, the background of the cycle stage, the
// reflection code, the observed-data header values, the edit formats.
#pragma once
#include <string>

namespace qv::pattern_files {

constexpr int Profile_Unit = 17;

// The intensity scale of layout 3: s the factor applied to every intensity,
// y = Ymax * s the scaled maximum, the decimals of the intensity fields
// chosen from y and the mark step of the reflection rows.
struct Prf_Scale {
  float s = 1.0f, y = 0.0f;
  int decimals = 4, mark_step = 0;
};
// s starts at 1 and is divided by 10 while Ymax * s >= 1.0e6.
Prf_Scale Prf_Intensity_Scale(float Ymax);

// The first line of both layouts: the job title (without a leading "COMM")
// and the cell, group and temperature record of phase 1 and pattern 1.
std::string Prf_First_Line();

// Layout 3 or -3 of pattern n: N reflection entries, K propagation vectors
// of all phases, Bmin the smallest background, Ymax the largest intensity.
// With Prf -3 and more reflections than points the pattern's Prf becomes 3
// and the +3 layout is written.
void Write_Prf_Format3(int n, int N, int K, float Bmin, float Ymax);

// Layout 1 of pattern n with the pattern's Zero Z.
void Write_Prf_Format1(int n, int K, int N, float Z, float Ymax);

}  // namespace qv::pattern_files
