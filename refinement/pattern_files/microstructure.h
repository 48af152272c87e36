// The content of the microstructure file (.mic) of a phase: its explanatory
// header and the line of one reflection with the sample breadths, the
// apparent size and the maximum strain (Scherrer-type analysis, the total
// breadth by De Keijser, J. Appl. Cryst. 15 (1982) 308).
// Uses: the run tables and arrays, the strain and size models and the TCH
// widths of the cycle stage, the date stamp, the edit formats.
#pragma once

namespace qv::pattern_files {

constexpr int Mic_Unit = 29;

// The header on unit 29 (open): the full header for Uni 0, one line for
// time of flight, nothing for other kinds.
void Write_Microstructure_Header(int phase, int pattern);

// The line of reflection r of pattern n on unit 29 with its calculated and
// observed integrated intensity; adds the apparent size and maximum strain
// and their squares to the sums (in double precision: in single precision
// the spread sqrt(<v^2> - <v>^2) of equal sizes near 1000 comes out near 1
// instead of 0). no_size (no_strain) is 1 when the reflection had no size
// (strain) broadening, else 0.
void Write_Microstructure_File(int n, int r, float Icalc, float Iobs, double& size_sum, double& strain_sum,
                               double& size_sq_sum, double& strain_sq_sum, int& no_size, int& no_strain);

}  // namespace qv::pattern_files
