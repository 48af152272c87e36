// Statistics of a whole map and the three interpolation primitives.
// Uses: the module's map view and error state.
#pragma once
#include "library/density_maps/maps_state.h"

namespace qv::density_maps {

// The largest and smallest value of `rho`, its mean and the root-mean-square
// deviation from the mean. Both sums run in double, so that the mean and the
// deviation of a 256^3 map keep 7 digits. The deviation is exactly 0 when
// the variance is 1.0e-4 or less. A map holding NaN gives NaN for all four.
// Clears Maps_Error_State on entry. An empty map sets "Some dimension on Rho
// is zero", a map of more than 2^31 - 1 points " Rho is too large"; the four
// results are then left as they were.
void Calc_Rho_Statistics(Map_View<const float> rho, float& rho_max, float& rho_min, float& rho_mean,
                         float& rho_rms);

// (1 - t) f0 + t f1.
float Linear_Interp(float t, float f0, float f1);

// The value at (u, v) of a cell whose corner values are f(a, b) at u = a,
// v = b; the corners in the order (0,0), (0,1), (1,0), (1,1). u and v are
// not checked: outside [0, 1] the same bilinear form extrapolates.
float Bilinear_Interp(float u, float v, float f00, float f01, float f10, float f11);

// The same in three dimensions, the corners in lexicographic order with the
// last coordinate fastest: (0,0,0), (0,0,1), (0,1,0), (0,1,1), (1,0,0),
// (1,0,1), (1,1,0), (1,1,1).
float Trilinear_Interp(float u, float v, float w, float f000, float f001, float f010, float f011, float f100,
                       float f101, float f110, float f111);

}  // namespace qv::density_maps
