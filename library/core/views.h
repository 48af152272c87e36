// Array views: a vector or matrix passed with its extents and strides, so that
// array sections work as arguments. Indices are 1-based and matrices are
// column-major, as in the file layouts and the algorithms the library follows.
// Views never allocate and never own. Element access is bounds-checked by
// assert in builds without NDEBUG (the test build).
// Uses: nothing beyond the standard library.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace qv::lib {

// A count passed beside an array, cut to what the array holds; a negative
// count counts as 0.
inline int cut_count(int n, std::size_t size) {
  return std::clamp(n, 0, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
}

template <class T>
class Vector_View {
 public:
  using value_type = std::remove_const_t<T>;

  Vector_View() = default;
  Vector_View(T* data, int n, int stride = 1) : p_(data), n_(n), s_(stride) { assert(n >= 0); }
  Vector_View(std::vector<value_type>& v)  // NOLINT: containers convert freely
    requires(!std::is_const_v<T>)
      : p_(v.data()), n_(static_cast<int>(v.size())) {}
  Vector_View(const std::vector<value_type>& v)  // NOLINT
    requires(std::is_const_v<T>)
      : p_(v.data()), n_(static_cast<int>(v.size())) {}
  template <std::size_t N>
  Vector_View(T (&a)[N]) : p_(a), n_(static_cast<int>(N)) {}  // NOLINT
  template <std::size_t N>
  Vector_View(std::array<value_type, N>& a)  // NOLINT
    requires(!std::is_const_v<T>)
      : p_(a.data()), n_(static_cast<int>(N)) {}
  template <std::size_t N>
  Vector_View(const std::array<value_type, N>& a)  // NOLINT
    requires(std::is_const_v<T>)
      : p_(a.data()), n_(static_cast<int>(N)) {}
  // A view of T converts to a view of const T.
  template <class U>
  Vector_View(const Vector_View<U>& o)  // NOLINT
    requires(std::is_const_v<T> && std::is_same_v<std::remove_const_t<T>, U>)
      : p_(o.data()), n_(o.size()), s_(o.stride()) {}

  int size() const { return n_; }
  int stride() const { return s_; }
  T* data() const { return p_; }
  bool empty() const { return n_ == 0; }

  T& operator()(int i) const {
    assert(i >= 1 && i <= n_);
    return p_[static_cast<std::ptrdiff_t>(i - 1) * s_];
  }

  // Fortran's v(first:last:step); an empty range gives an empty view.
  Vector_View section(int first, int last, int step = 1) const {
    assert(step != 0);
    int n = step > 0 ? (last - first) / step + 1 : (first - last) / (-step) + 1;
    if ((step > 0 && last < first) || (step < 0 && last > first)) n = 0;
    if (n == 0) return Vector_View(p_, 0, s_ * step);
    assert(first >= 1 && first <= n_);
    assert(first + (n - 1) * step >= 1 && first + (n - 1) * step <= n_);
    return Vector_View(p_ + static_cast<std::ptrdiff_t>(first - 1) * s_, n, s_ * step);
  }

 private:
  T* p_ = nullptr;
  int n_ = 0;
  int s_ = 1;
};

template <class T>
class Matrix_View {
 public:
  using value_type = std::remove_const_t<T>;

  Matrix_View() = default;
  // Column-major storage with leading dimension ld (>= rows): a(i,j) = data[(i-1) + (j-1)*ld].
  Matrix_View(T* data, int rows, int cols, int ld = -1)
      : p_(data), m_(rows), n_(cols), rs_(1), cs_(ld < 0 ? rows : ld) {
    assert(rows >= 0 && cols >= 0);
  }
  // General strides, for sections and transposes.
  static Matrix_View strided(T* data, int rows, int cols, int row_stride, int col_stride) {
    Matrix_View v;
    v.p_ = data;
    v.m_ = rows;
    v.n_ = cols;
    v.rs_ = row_stride;
    v.cs_ = col_stride;
    return v;
  }
  Matrix_View(std::vector<value_type>& v, int rows, int cols)
    requires(!std::is_const_v<T>)
      : Matrix_View(v.data(), rows, cols) {
    assert(static_cast<std::size_t>(rows) * cols <= v.size());
  }
  Matrix_View(const std::vector<value_type>& v, int rows, int cols)
    requires(std::is_const_v<T>)
      : Matrix_View(v.data(), rows, cols) {
    assert(static_cast<std::size_t>(rows) * cols <= v.size());
  }
  // A C array m[cols][rows] holds a column-major matrix column by column.
  template <std::size_t C, std::size_t R>
  Matrix_View(T (&a)[C][R]) : Matrix_View(&a[0][0], static_cast<int>(R), static_cast<int>(C)) {}  // NOLINT
  template <class U>
  Matrix_View(const Matrix_View<U>& o)  // NOLINT
    requires(std::is_const_v<T> && std::is_same_v<std::remove_const_t<T>, U>)
      : p_(o.data()), m_(o.rows()), n_(o.cols()), rs_(o.row_stride()), cs_(o.col_stride()) {}

  int rows() const { return m_; }
  int cols() const { return n_; }
  int size() const { return m_ * n_; }
  int row_stride() const { return rs_; }
  int col_stride() const { return cs_; }
  T* data() const { return p_; }

  T& operator()(int i, int j) const {
    assert(i >= 1 && i <= m_ && j >= 1 && j <= n_);
    return p_[static_cast<std::ptrdiff_t>(i - 1) * rs_ + static_cast<std::ptrdiff_t>(j - 1) * cs_];
  }

  Vector_View<T> column(int j) const {
    assert(j >= 1 && j <= n_);
    return Vector_View<T>(p_ + static_cast<std::ptrdiff_t>(j - 1) * cs_, m_, rs_);
  }
  Vector_View<T> row(int i) const {
    assert(i >= 1 && i <= m_);
    return Vector_View<T>(p_ + static_cast<std::ptrdiff_t>(i - 1) * rs_, n_, cs_);
  }
  // Fortran's a(i0:i1, j0:j1).
  Matrix_View block(int i0, int i1, int j0, int j1) const {
    const int m = i1 >= i0 ? i1 - i0 + 1 : 0, n = j1 >= j0 ? j1 - j0 + 1 : 0;
    if (m == 0 || n == 0) return strided(p_, m, n, rs_, cs_);
    assert(i0 >= 1 && i1 <= m_ && j0 >= 1 && j1 <= n_);
    return strided(&(*this)(i0, j0), m, n, rs_, cs_);
  }
  Matrix_View transposed() const { return strided(p_, n_, m_, cs_, rs_); }

 private:
  T* p_ = nullptr;
  int m_ = 0;
  int n_ = 0;
  int rs_ = 1;
  int cs_ = 0;
};

}  // namespace lib
