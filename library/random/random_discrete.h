// Integer-valued random deviates: Poisson (with its product and normal
// approximation methods), binomial (BTPE, inversion, and the search outward
// from the mode), negative binomial; the binomial probability and ln Gamma.
// Uses: the module rules and error state of random_deviates.h, and the kept
// set-up values of random_kept.h.
//
// Only Neg_Binomial_Deviate tests its parameters against the error state.
// The others never touch it; their answers to parameters outside their
// range are documented below, and none of them can hang or convert an
// out-of-range real to an integer. A count that does not fit a 32-bit
// integer saturates at 2147483647.
#pragma once
#include "library/random/random_deviates.h"

namespace qv::deviates {

// Poisson count for a mean, as the pattern simulations use it (a calculated
// intensity in, a simulated count out): by products below 30, the normal
// approximation with the square-root transform and Box-Muller from 30 to
// below 87 and with the ratio of uniforms from 87 to below 500, the plain
// normal approximation with Box-Muller from 500 on. A mean <= 0 or NaN
// gives 0, so a count is never negative.
void Poisson_Deviate(float mean, int& k);

// Poisson count as the number of uniforms whose running product stays at or
// above e^-mean; also the function value. Means for which e^-mean is no
// longer a normal single-precision number (above about 87.3), where the
// product test could not end, are handed to Poisson_Deviate.
int Poisson_By_Products(float mean, int& k);

// Nearest integer of mean + z sqrt(mean) (transform <= 0) or of
// (sqrt(mean) + z/2)^2 - 0.33 (transform 1), z a standard normal deviate by
// method 2 or 3 (any other method: z = 0), and never below 0; transform
// above 1 gives 0. A NaN or negative mean gives 0 (the square root is NaN).
void Poisson_Normal_Approx(float mean, int method, int transform, int& k);

// Binomial deviate in 0..n: BTPE (V. Kachitvichyanukul and B. W.
// Schmeiser, Comm. ACM 31 (1988) 216) when n min(pp, 1-pp) > 30, inversion
// from 0 otherwise (a search that passes 110, or n, starts again, so the
// inversion never exceeds 110). Drawn for min(pp, 1-pp); the result is
// n - ix when pp > 0.5. n and pp are read on every call; pass `first` true
// whenever either changes. n < 0, or pp outside [0, 1] or NaN, gives 0.
void Binomial_Deviate(int n, float pp, bool first, int& ix);

// Binomial deviate in 0..n by inversion searching outward from the mode,
// alternately below and above it; a search that passes both 0 and n (the
// single-precision probabilities summed to less than the uniform) starts
// again with a fresh uniform. n is read on every call (pass `first` true
// when it changes). n < 0 gives 0. A set-up with p = 1 gives n, and with
// p = 0, p outside [0, 1] or NaN gives 0; either keeps the previous set-up.
void Binomial_Deviate_From_Mode(int n, float p, bool first, int& ix);

// n! / (k! (n-k)!) p^k (1-p)^(n-k) through ln Gamma; parameters are not
// tested. A zero power contributes 1 (so p = 0, k = 0 gives 1).
void Binomial_Probability(int n, float p, int k, float& result);

// Negative binomial count: the failures before the sk-th success of
// probability 1 - p, sk real. For p > 0.7 the integer part of sk is drawn as
// a sum of geometric counts and only the fraction by inversion.
// Tests its parameters: sk <= 0 (or 2^31 and more), p <= 0, p >= 1 or NaN:
// "impermissible distribution parameter values"; an sk left for the
// inversion above -87.33655 / ln(1-p), where (1-p)^sk underflows:
// " P Is Too Large For This Value Of Sk".
void Neg_Binomial_Deviate(float sk, float p, int& ix);

// ln Gamma(x) in double precision. 0 at x = 0 and every negative integer;
// for other x < 0 it is ln(pi / sin(pi x)) - ln Gamma(1 - x), NaN where
// Gamma(x) < 0.
double Log_Gamma(double x);

}  // namespace deviates
