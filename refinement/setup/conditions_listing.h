// The first lines of the input listing: the data file of every pattern, the
// title, and the conditions block of each pattern with its intensity-
// correction file (.cor).
// Uses: the run tables, the run arrays (WGHT), the run services (open by
// kind, stop box), this folder's description lines and listing writes.
#pragma once

namespace qv::setup {

// The correction file of pattern n (Cor 1: a table of at most 150 rows of
// abscissa and factor; Cor 2: kind, function and count, then the
// coefficients, with their standard deviations for kind 2). Stops the run
// with a message naming the file (and the line for a table) when the file
// cannot be opened, a row or value cannot be read, a Cor 2 file ends early,
// or its count is below 0 or above 150.
void Read_Correction_File(int n);

}  // namespace qv::setup
