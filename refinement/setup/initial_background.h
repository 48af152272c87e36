// The starting background of each pattern: the additional background
// profiles read from their files, then the background model of the signed
// Nba (polynomial, cosine and Chebyshev series, the .bac file, natural cubic
// spline or broken line through the background points) with the profiles
// added. Read_Background_Profiles and Set_Starting_Background of
// stage_entries.h are defined in initial_background.cpp.
// Uses: the run tables, the run arrays, the run services (files, messages,
// stop box), the observed data (point counts), the library's splines and
// bisection.
#pragma once
#include <string>

namespace qv::setup {

// The file name of additional profile k of pattern n: the trimmed code and
// ".bac", leading blanks removed, or data-file name + "_" + k + ".bac" for a
// blank code.
std::string Background_Profile_File(int n, int k);

}  // namespace qv::setup
