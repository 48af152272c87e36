// Mixed-radix discrete Fourier transform (Singleton's algorithm) of complex
// single-precision arrays of any length and of rank 1 to 7, along all axes
// or along chosen ones, with the unitary scale 1/sqrt(h) in both directions.
// Used by the pair-distribution-function engine (2m-1 points, forward, then
// inverse). An axis whose general odd factors cost more than three
// power-of-two transforms of length >= 2n-1 (a large prime factor: 4093,
// 7 * 857) is transformed by Bluestein's chirp-z form instead, with a chirp
// and two vectors of that length as extra storage.
// Uses: the array views, and the program stop for refused work storage.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "library/core/views.h"
#include "library/fft/fft_arrays.h"

namespace qv::fft {

// Status values of Transform_FFT_ND and Transform_FFT_Axis (0: done).
inline constexpr int FFT_Work_Storage_Refused = 1;  // the array may be partly transformed
inline constexpr int FFT_Bad_Rank = 2;              // a shape of 0 or more than 7 extents
inline constexpr int FFT_Bad_Axis = 3;              // an axis number outside 1..k
inline constexpr int FFT_Bad_Shape = 4;             // a negative extent, or product(shape) != array length
inline constexpr int FFT_Max_Rank = 7;

// Transforms `a`, which holds product(shape) elements (first index fastest,
// at the view's stride, any sign), in place. `axes` lists 1-based axis
// numbers, in its own order, repeats allowed; absent means 1..k. Along each
// listed axis of extent n: forward X(k) = sum x(j) exp(-2 pi i jk/n),
// inverse the same with exp(+...); before the passes every element is
// multiplied once by sqrt(1/h), h the product of the listed extents with
// every repetition counted (so forward then inverse gives the input back).
// Failures:
// - a rank of 0 or above 7, an axis outside 1..k, a negative extent or a
//   shape whose product differs from a.size(): *status = FFT_Bad_Rank,
//   FFT_Bad_Axis or FFT_Bad_Shape, checked before anything is touched, the
//   array unchanged (also unchanged, and nothing reported, without a status);
// - refused work storage: with a status, *status = FFT_Work_Storage_Refused
//   and the remaining axes are skipped (the array holds the scaled data with
//   the earlier axes transformed and the failing one possibly half done);
//   without a status the program stops with a message.
void Transform_FFT_ND(lib::Vector_View<Complex> a, lib::Vector_View<const int> shape,
                      std::optional<lib::Vector_View<const int>> axes = std::nullopt, bool inverse = false,
                      int* status = nullptr);

// One axis pass, unscaled: the ntotal/n transforms of length n whose
// elements lie nspan/n apart (nspan = product of the extents up to and
// including this axis). n < 2 does nothing and leaves the status alone.
// Refused arguments (n < 1, nspan not a multiple of n, ntotal not a multiple
// of nspan, ntotal != a.size()): *status = FFT_Bad_Shape, array unchanged.
// Refused work storage: as for Transform_FFT_ND.
void Transform_FFT_Axis(lib::Vector_View<Complex> a, std::int64_t ntotal, std::int64_t n, std::int64_t nspan,
                        bool inverse, int* status = nullptr);

// Returns the transform of `x` as a new array (of x's shape, contiguous);
// `x` is not changed. Rank 1 transforms a copy of the elements in place;
// ranks 2 to 7 gather the view into a contiguous buffer first. Refused
// arguments (as for Transform_FFT_ND) give an empty result; refused storage
// stops the program with a message (a partly transformed array is never
// returned).
std::vector<Complex> Transform_FFT(lib::Vector_View<const Complex> x,
                                   std::optional<lib::Vector_View<const int>> axes = std::nullopt,
                                   bool inverse = false);
template <int K>
  requires(K >= 2 && K <= FFT_Max_Rank)
Complex_Array<K> Transform_FFT(const Array_View<const Complex, K>& x,
                               std::optional<lib::Vector_View<const int>> axes = std::nullopt,
                               bool inverse = false);

}  // namespace qv::fft
