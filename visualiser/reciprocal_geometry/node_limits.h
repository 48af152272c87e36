// The bound every generator of points keeps: d_min above zero and an
// estimate of at most Max_Generated_Points, with the refusal that says
// which.
// Uses: the visualiser's module data, the message windows.
#pragma once
#include <string>

namespace qv::reciprocal_geometry {

// N = nint(s_max / length) + 1 as a real, infinite for a length not above 0.
double Node_Range(double s_max, double length);
// False, with the message in the error box and Input_Status -1, when d_min
// is not above zero or the estimate is above the bound or not finite.
bool Accept_Estimate(float d_min, double estimate);

}  // namespace qv::reciprocal_geometry
