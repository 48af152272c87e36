// Random deviates: the module's error state, and the normal, exponential,
// Cauchy, Weibull and correlated multivariate normal deviates, random
// permutations and the console seeding of the uniform source.
// Uses: the shared error state, the array views and the run time's uniform
// source, units and edit formats.
//
// Rules shared by the whole module (this header, random_shaped.h and
// random_discrete.h):
// - Every deviate is built from runtime::Random_Uniform (single precision in
//   [0, 1), one value per draw). Where a strictly positive value is needed
//   the routine draws again while the value is <= 0. Arithmetic is single
//   precision unless a routine says otherwise.
// - The deviate comes back through the last argument. A routine that fails
//   leaves it as the caller had it.
// - Routines marked "tests its parameters" clear Random_Error_State on entry
//   and, on a bad parameter, set it with their message and return; the
//   others never touch it.
// - Routines with a costly set-up take `first`: true computes the set-up
//   values from the shape parameters and keeps them in module storage
//   (random_kept.h); false reuses the values of the last successful set-up
//   and ignores the shape parameters. A call with `first` false before any
//   successful set-up performs the set-up, so no routine ever draws from
//   blank kept values. A set-up that fails keeps the values it replaced.
// - Conversion to the nearest integer takes halves away from zero; a value
//   outside the 32-bit range saturates and NaN gives 0, so no conversion is
//   ever undefined.
// - Module storage and the uniform source are process-wide: the routines are
//   not reentrant. The error state alone is per thread.
#pragma once
#include "library/core/module_error_state.h"
#include "library/core/views.h"

namespace qv::deviates {

inline thread_local lib::Module_Error_State Random_Error_State;
void Reset_Random_Error();

// Standard normal deviate by Leva's ratio-of-uniforms method with quadratic
// bounds (J. L. Leva, ACM TOMS 18 (1992) 449).
void Normal_Deviate(float& x);

// Standard normal deviate by method 2 (Box-Muller, one value of the pair,
// nothing kept) or 3 (ratio of uniforms). Any other method returns at once
// and leaves x as it was.
void Normal_Deviate_By_Method(int method, float& x);

// Exponential deviate of mean 1.
void Exponential_Deviate(float& x);

// Standard Cauchy deviate: the ratio of the coordinates of a point drawn
// uniformly in the unit disc.
void Cauchy_Deviate(float& x);

// Weibull deviate of shape a and scale 1, (-ln u)^(1/a). The shape is not
// tested against the error state: a <= 0 or NaN, which describes no
// distribution, gives NaN without drawing.
void Weibull_Deviate(float a, float& x);

// Correlated normal vector x(1..n) of mean `mean` and covariance `cov`.
// Packed storage: cov holds the upper triangle column by column, (i, j) with
// i <= j at j(j-1)/2 + i; factor holds the lower-triangular L (cov = L L^T)
// column by column, L(j, i) with j >= i at (i-1)n - (i-1)(i-2)/2 + (j-i) + 1.
// With `first` the routine factors cov into `factor`; without it the
// caller's factor is used as it stands and cov is not read.
// A zero pivot whose remaining column is zero too gives a zero column of L
// (a positive semidefinite covariance, e.g. a variable that is fixed or a
// copy of another); any other pivot that is not positive, and any
// factorisation that is not finite, gives ier = 1 with x and factor
// unchanged. ier = 0 on success.
// Tests its parameters: n <= 0 gives "Size Of Vector Is Non Positive"; views
// too short for n give "Size Of Vector Exceeds The Array Extents". x and ier
// are then unchanged.
void Multi_Normal_Deviate(int n, lib::Vector_View<const float> mean, lib::Vector_View<const float> cov,
                          lib::Vector_View<float> factor, bool first, lib::Vector_View<float> x, int& ier);

// order(1..n) becomes a random permutation of 1..n (Durstenfeld's shuffle).
// n < 2 writes the identity (nothing for n <= 0). An n beyond the extent of
// `order` is cut to it.
void Random_Permutation(lib::Vector_View<int> order, int n);

// Asks on the console (unit 6) " Enter  2 integers for random no. seeds: ",
// reads the two integers list-directed from in_unit, echoes them on out_unit
// as " Random no. seeds: " and I10 fields, and sets the uniform source's
// seed to them. Returns the I/O status (runtime::Io_Ok on success); when the
// read fails the seed is not changed and nothing is echoed. A null item in
// the input keeps that word of the current seed. Seeds (0, 0) select the
// source's default seed.
int Seed_Random_Numbers(int in_unit = 5, int out_unit = 6);

}  // namespace deviates
