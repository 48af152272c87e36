// Three-dimensional transform of complex single-precision grids whose
// extents are powers of two from 8 to 2^20 (not necessarily equal). Used by
// density-map synthesis: amplitudes placed at their indices modulo the
// extents (Friedel mates conjugated at the negated indices), sign -1, then
// the real parts times n1*n2*n3 give sum_h F(h) exp(-2 pi i h.x).
// Uses: the array views, and the program stop for refused work storage.
#pragma once
#include "library/fft/fft_arrays.h"

namespace qv::fft {

// Transforms `grid` (any strides) in place along all three axes.
// - sign > 0: X(k) = sum_j x(j) exp(+2 pi i jk/n) along each axis, unscaled;
// - sign < 0: X(k) = (1/N) sum_j x(j) exp(-2 pi i jk/n), N = n1*n2*n3;
// - sign = 0: the grid keeps its values.
// `flag` is 0 when the extents are allowed, 1 when one is not 2^j with
// 3 <= j <= 20; a refused grid is left unchanged. A sign of magnitude 2 or
// more acts as its sign's unit. Refused work storage (a contiguous copy of
// the grid and two tables of the longest axis' size / 4) stops the program
// with a message.
void Transform_FFT_3D(const Array_View<Complex, 3>& grid, int sign, int& flag);

}  // namespace qv::fft
