// The data of the Fourier transforms: complex single-precision elements (two
// 32-bit reals, real part first, which is std::complex<float>'s layout) in
// arrays of rank K laid out with the first index fastest.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace qv::fft {

using Complex = std::complex<float>;

// A rank-K array of someone else's elements: extents and strides (in
// elements, any sign) per axis. Element (i1, ..., iK), 0-based, sits at
// data[i1*stride[0] + ... + iK*stride[K-1]]. Views never allocate or own.
template <class T, int K>
struct Array_View {
  T* data = nullptr;
  std::array<int, K> shape{};
  std::array<std::ptrdiff_t, K> stride{};

  Array_View() = default;
  Array_View(T* p, const std::array<int, K>& extents, const std::array<std::ptrdiff_t, K>& strides)
      : data(p), shape(extents), stride(strides) {}
  // A view of T converts to a view of const T.
  template <class U>
    requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>)
  Array_View(const Array_View<U, K>& o)  // NOLINT: as a pointer converts
      : data(o.data), shape(o.shape), stride(o.stride) {}

  // Number of elements, formed in 64 bits: 0 when an extent is 0 or
  // negative, INT64_MAX when the product passes it.
  std::int64_t count() const {
    std::int64_t n = 1;
    for (int e : shape) {
      if (e <= 0) return 0;
      if (n > std::numeric_limits<std::int64_t>::max() / e) return std::numeric_limits<std::int64_t>::max();
      n *= e;
    }
    return n;
  }
};

// The contiguous view, first index fastest, of an array of `shape` at `p`.
template <class T, int K>
Array_View<T, K> Contiguous_View(T* p, const std::array<int, K>& shape) {
  Array_View<T, K> v;
  v.data = p;
  v.shape = shape;
  std::ptrdiff_t s = 1;
  for (int d = 0; d < K; ++d) {
    v.stride[d] = s;
    s *= shape[d] > 0 ? shape[d] : 0;
  }
  return v;
}

// A rank-K array owned by value, contiguous, first index fastest; an empty
// `data` with a zero shape is the refused result of Transform_FFT.
template <int K>
struct Complex_Array {
  std::array<int, K> shape{};
  std::vector<Complex> data;

  Array_View<const Complex, K> view() const { return Contiguous_View<const Complex, K>(data.data(), shape); }
  Array_View<Complex, K> view() { return Contiguous_View<Complex, K>(data.data(), shape); }
};

}  // namespace qv::fft
