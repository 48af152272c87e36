// Divisibility of integer vectors and integers: common prime factors, their
// removal, and the least common multiple.
// Uses: array views.
#pragma once
#include "library/math/prime_table.h"
#include "library/core/views.h"

namespace qv::math {

// True when no prime divides every component of v: the zero vector and the
// empty vector are not coprime, a vector whose largest magnitude is 1 is.
// With a limit L only the primes up to the first prime at or above L are
// tried (just 2 when L <= 2), so a larger common factor goes unnoticed.
bool Is_Coprime_Vector(lib::Vector_View<const int> v);
bool Is_Coprime_Vector(lib::Vector_View<const int> v, int limit);

// w = v divided by the greatest common divisor of its components, and factor
// = that divisor; (0, 0, 6) gives (0, 0, 1) with factor 6. A vector whose
// largest magnitude is below 2 is copied with factor 1. The one divisor that
// does not fit in 32 bits, 2^31 (every component 0 or -2^31), is taken as
// 2^30, leaving -2 in w.
void Reduce_Common_Factor(lib::Vector_View<const int> v, lib::Vector_View<int> w);
void Reduce_Common_Factor(lib::Vector_View<const int> v, lib::Vector_View<int> w, int& factor);

// Least common multiple of a and b for a, b >= 2; when the smaller argument is
// at most 1 the larger one is returned (so (1, n) and (0, n) give n).
// A multiple beyond the 32-bit range gives 0.
int Least_Common_Multiple(int a, int b);

}  // namespace math
