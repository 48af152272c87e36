// The point table of a pattern in the main listing and the calculated
// pattern of a sequential run (.calc).
// Uses: the run tables and arrays, the observed-data header values, the
// bisection search, the edit formats, the files of this folder.
#pragma once

namespace qv::pattern_files {

constexpr int Listing_Unit = 7;

// Pattern n on the main listing: blocks of 240 points printed column-wise,
// four points (x, Yobs, Ycalc, variance) to a line under a header by Uni,
// then the partial block of the remaining points. Reads the abscissae from
// TXV and leaves every run array as it was.
void Write_Pattern_Blocks(int n);

// The calculated pattern of pattern n over its plot range, in the file named
// by the pattern's data-file code and ".calc": eight values to a line for a
// constant step (the format chosen from Ymax), XY pairs otherwise. The first
// and last point are kept within the pattern's points.
void Write_Calc_Pattern(int n, float Ymax);

}  // namespace qv::pattern_files
