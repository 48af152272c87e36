// Unchecked element access for the inner loops of the dense routines. A
// routine checks its extents once at entry (assert or error state) and then
// runs its loops through these, so that a strided view costs one multiply-add
// per access and no assert per element. Also the working copies those
// routines take of their arguments.
// Uses: array views.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

#include "library/core/views.h"

namespace qv::math::detail {

template <class T>
struct Dense {
  T* p;
  std::ptrdiff_t rs, cs;
  explicit Dense(lib::Matrix_View<T> a) : p(a.data()), rs(a.row_stride()), cs(a.col_stride()) {}
  Dense(T* data, std::ptrdiff_t ld) : p(data), rs(1), cs(ld) {}
  T& operator()(int i, int j) const { return p[(i - 1) * rs + (j - 1) * cs]; }
};

template <class T>
struct Strip {
  T* p;
  std::ptrdiff_t s;
  explicit Strip(lib::Vector_View<T> v) : p(v.data()), s(v.stride()) {}
  T& operator()(int i) const { return p[(i - 1) * s]; }
};

// The leading rows x cols block of a as a new column-major array (leading
// dimension rows): the working copy a routine factors or decomposes while
// its argument stays untouched.
template <class T>
std::vector<T> dense_copy(lib::Matrix_View<const T> a, int rows, int cols) {
  std::vector<T> w(static_cast<std::size_t>(rows) * cols);
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i) w[(i - 1) + static_cast<std::size_t>(j - 1) * rows] = a(i, j);
  return w;
}

// The real form [[Re A, -Im A], [Im A, Re A]] (order 2n, column-major) of the
// leading n x n block of a complex matrix: its eigenvalues are those of A,
// each twice, and its determinant is |det A|^2.
inline std::vector<float> real_form(lib::Matrix_View<const std::complex<float>> a, int n) {
  const int n2 = 2 * n;
  std::vector<float> w(static_cast<std::size_t>(n2) * n2);
  const Dense<float> m(w.data(), n2);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const std::complex<float> z = a(i, j);
      m(i, j) = z.real();
      m(n + i, j) = z.imag();
      m(i, n + j) = -z.imag();
      m(n + i, n + j) = z.real();
    }
  return w;
}

}  // namespace math::detail
