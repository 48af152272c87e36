// The correlation and parameter listings of the end of a run on the main
// listing (unit 7): the pairs of refined parameters correlated by more than
// 50 % (either sign), or the whole inverse matrix with the last shifts, and
// the table of names, values and standard deviations.
// Uses: the run arrays (RJAC, NAMPAR, VALX, SVALX, VX), the job controls,
// the edit formats.
#pragma once
#include <string>

namespace qv::results {

// Step of the final output for N >= 2 and Mat not 0: Mat 3 the inverse
// matrix, any other value the correlations.
void Write_Correlation_Listing();

// The parameter table (simulated-annealing heading when Cry is 3).
void Write_Parameter_Table();

// A 20-character name with its trailing blanks moved to the front.
std::string Right_Adjusted_Name(int k);

}  // namespace qv::results
