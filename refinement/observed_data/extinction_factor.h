// The Becker-Coppens extinction factor y (0 < y <= 1) of a reflection, for a
// Gaussian or Lorentzian mosaic, with its exact derivatives against the
// domain size c and the mosaic spread d on request. Single precision.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::observed_data {

// K multiplies the intensity term P; L divides c (the wavelength over
// sin 2θ); A and B are the angle-dependent coefficients of the formula.
struct Extinction_Terms {
  float K = 0.0f, L = 0.0f, A = 0.0f, B = 0.0f;
};

// s = 1 Gaussian, 2 Lorentzian, any other value no correction (y = 1, all
// derivatives 0). dy_dc, dy_dd and dy_dP (by the intensity term) are written
// only when not null.
// Where the formula has no value (d = 0 with a mosaic, L = 0, a result that
// is not finite) y is 1 and the derivatives 0: never NaN or Inf.
void Calc_Extinction_Factor(const float& P, const Extinction_Terms& terms, const float& c, const float& d,
                            const int& s, float& y, float* dy_dc, float* dy_dd, float* dy_dP = nullptr);

}  // namespace qv::observed_data
