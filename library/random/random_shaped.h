// Random deviates with shape parameters: gamma (with its large- and
// small-shape methods), chi-square, beta, Student's t, the generalised
// inverse Gaussian and von Mises, and the quadrature that the von Mises
// set-up uses.
// Uses: the module rules and error state of random_deviates.h, and the kept
// set-up values of random_kept.h.
//
// Every routine here tests its parameters (see random_deviates.h): on
// failure Random_Error_State holds the message quoted below and the result
// is unchanged. The set-up tests run whenever a set-up runs.
#pragma once
#include "library/random/random_deviates.h"

namespace qv::deviates {

// Gamma deviate of shape s and scale 1: s > 1 by the large-shape method,
// s < 1 by the small-shape method (with their messages and kept values),
// s = 1 as -ln u. s <= 0 or NaN: "Shape Parameter Value Must Be Positive".
void Gamma_Deviate(float s, bool first, float& x);

// Best's rejection method for s > 1 (D. J. Best, Appl. Statist. 27 (1978)
// 181). s <= 1, or a shape so large that sqrt(3s - 0.75) overflows:
// "Impermissible Shape Parameter Value".
void Gamma_Deviate_Large_Shape(float s, bool first, float& x);

// Rejection from a power-law head and an exponential tail for 0 < s < 1.
// s <= 0 or s >= 1: "Shape Parameter Value Outside Permitted Range";
// set-up with s below 1.1754944e-38: "Shape Parameter Value Too Small".
// A uniform below the underflow limit gives the deviate 0.
void Gamma_Deviate_Small_Shape(float s, bool first, float& x);

// Twice a gamma deviate of shape ndf/2, through the gamma routines (same
// messages and shared kept values). ndf <= 0:
// "Shape Parameter Value Must Be Positive".
void Chi_Square_Deviate(int ndf, bool first, float& x);

// Beta deviate in [0, 1] by Cheng's method (R. C. H. Cheng, Comm. ACM 21
// (1978) 317), drawn for (max, min) of the shapes and mirrored when bb > aa.
// aa or bb not positive, or shapes so large that the set-up overflows:
// "Impermissible Shape Parameter Value(s)".
void Beta_Deviate(float aa, float bb, bool first, float& x);

// Student's t deviate with m degrees of freedom by the ratio of uniforms
// (Kinderman, Monahan and Ramage), with the quick rejection used only where
// it is valid (m >= 3). The set-up is redone only when m differs from the m
// kept. m < 1: "Impermissible Degrees Of Freedom".
void T_Deviate(int m, float& x);

// Deviate of the density proportional to x^(h-1) exp(-b (x + 1/x) / 2) by
// the ratio of uniforms about the mode. h < 0 or b <= 0 (or NaN):
// "Impermissible Distribution Parameter Values"; set-up: h > 4.6116857e18 b
// "The Ratio H:B Is Too Small", a mode bound below 1.1754944e-38 "The Value
// Of B Is Too Small", a ratio bound below 1.1754944e-38 "The Value Of H Is
// Too Large", and a set-up that overflows single precision the parameter
// message again.
void Inv_Gaussian_Deviate(float h, float b, bool first, float& x);

// Von Mises deviate of concentration k in [-pi, pi] (intervals of equal rise
// of k(1 - cos t), then Forsythe's comparison of uniforms in the interval).
// k < 0, NaN, or 2k + 1 of 21 or more (more than 20 intervals):
// "Error in argument k for random_von_Mises". k <= 0.5 uses one interval.
void random_von_Mises(float k, bool first, float& x);

// Integral of exp(k cos t) dt from a to b by the 6-point Gauss-Legendre
// rule, in double precision, returned in single precision.
void Integrate_Exp_K_Cos(float a, float b, float& result, double k);

}  // namespace deviates
