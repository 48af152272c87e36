// The low-pass Fourier filter of a real sequence.
// Uses: the packed real transform of library/fft, the run's stop box.
//
// Arrays are one-based in the descriptions (element 1 is y[0]). Single
// precision data; the twiddle recurrences run in double precision.
#pragma once
#include <span>

namespace qv::cycle {

// Smooths y(1..n) (zeros behind it) by the low-pass filter of width pts (in
// points): the length m is the smallest power of two, at least 2, not below
// int(n + 2 pts); the first m/2 values are transformed, their coefficients
// multiplied by max(0, (1 - c j^2)/M), c = (pts/m)^2, M = m/2, and
// transformed back, so that they return as one half of the filtered values.
// The fourth argument is not used. m above nmax (or above the size of y)
// stops the program: "=> Too many points for Fourier filtering!".
void Fourier_Filter(std::span<float> y, int n, float pts, int ignored, int nmax);

}  // namespace qv::cycle
