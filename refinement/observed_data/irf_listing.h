// The listing of what a pattern's resolution file gave, on the run listing
// (unit 7). For time-of-flight patterns of type 5 it also zeroes the analytic
// coefficients that tables read from the file replace.
// Uses: the run tables and the run time's edit formats.
#pragma once

namespace qv::observed_data {

void Write_IRF_Listing(int n);

}  // namespace qv::observed_data
