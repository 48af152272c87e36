// The power-of-two radix-2 transforms of single-precision data in place:
// the complex transform and the real transform with its coefficients packed
// in the array itself, also on a strided view.
// Uses: array views.
//
// Arrays are one-based in the descriptions (element 1 is data[0]). The
// butterflies work in single precision; the rotations advance by the
// recurrence w <- w + w (-2 sin^2(theta/2) + i sin theta) carried in double
// precision, each butterfly taking the single-precision value of its w.
#pragma once
#include <span>

#include "library/core/views.h"

namespace qv::fft {

// X(k) = sum_j x(j) exp(isign 2 pi i jk/nn) of nn complex values (real and
// imaginary parts interleaved in data(1 .. 2nn)), in place, unnormalised;
// nn a power of two (below 2 nothing changes). isign +1 or -1.
void Complex_FFT(std::span<float> data, int nn, int isign);

// n real values, n a power of two of at least 2 (below 2 nothing changes).
// isign 1: the packed coefficients F(k) = sum_j d(j) exp(+2 pi i jk/n):
// element 1 F(0), element 2 F(n/2), elements 2k+1, 2k+2 the real and
// imaginary parts of F(k), k = 1 .. n/2-1. isign -1: the inverse, which
// returns n/2 times the values that were transformed.
void Real_FFT(std::span<float> data, int n, int isign);

// Real_FFT on the first n elements of a view of any stride: the same
// operations in the same order, so the same values bit for bit.
void Real_FFT_Strided(lib::Vector_View<float> data, int n, int isign);

}  // namespace qv::fft
