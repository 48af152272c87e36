// Associated Legendre functions and real spherical harmonics of a direction
// (Cartesian vector or polar angles), plainly normalised or in the density
// normalisation of multipole models.
// Uses: the density-factor table.
//
// y_lm = N_lm P_l^m(cos theta) cos(m phi) (cosine type, p > 0) or
// N_lm P_l^m(cos theta) sin(m phi) (sine type, p <= 0), with
// N_l0 = sqrt((2l + 1) / 4 pi), N_lm = sqrt((2l + 1) / 2 pi (l - m)! / (l + m)!)
// and P_l^m carrying the Condon-Shortley phase (-1)^m: orthonormal over the
// sphere. Single precision, with the normalisation in double; nothing is
// allocated and nothing is kept between calls (safe on any thread).
// Orders outside 0 <= m <= l give 0.
#pragma once
#include "library/math/math3d.h"

namespace qv::harmonics {

using Vector3 = math3d::Vector3<float>;

// P_l^m(x) by the upward recurrence in l; 0 for m < 0, m > l or |x| > 1.
float Calc_Legendre_Plm(int l, int m, float x);

// y_lm of the direction of v (any length). y_00 is 0.28209478 for either
// type and any v, (0, 0, 0) included; otherwise a direction with
// |v|^2 <= 1.0e-5 gives 0. On the polar axis phi is 0. Rounding can leave
// cos theta a little outside [-1, 1] (|v|^2 within 2e-5 of 1 is taken as it
// is); it is held to [-1, 1], so the pole itself never reads as "|x| > 1".
float Calc_Real_Harmonic(int l, int m, int p, const Vector3& v);

// y_lm at the polar angle theta and the azimuth phi, in degrees. No special
// case for l = m = 0: the sine type of y_00 is 0 here.
float Calc_Real_Harmonic_Angles(int l, int m, int p, float theta, float phi);

// D(l, m, p) y_lm (density normalisation) for 0 <= m <= l <= 10; 0 otherwise.
float Calc_Density_Harmonic(int l, int m, int p, const Vector3& v);

}  // namespace qv::harmonics
