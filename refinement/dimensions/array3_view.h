// A three-dimensional array view in the manner of lib::Matrix_View: 1-based,
// column-major (the first index fastest), never allocating, never owning;
// bounds asserted in builds without NDEBUG.
// Uses: the library's vector and matrix views.
#pragma once
#include <cassert>
#include <cstddef>

#include "library/core/views.h"

namespace qv::dimensions {

template <class T>
class Array3_View {
 public:
  Array3_View() = default;
  // a(i,j,k) = data[(i-1) + (j-1)*n1 + (k-1)*n1*n2].
  Array3_View(T* data, int n1, int n2, int n3) : p_(data), n1_(n1), n2_(n2), n3_(n3) {
    assert(n1 >= 0 && n2 >= 0 && n3 >= 0);
  }

  int extent1() const { return n1_; }
  int extent2() const { return n2_; }
  int extent3() const { return n3_; }
  T* data() const { return p_; }

  T& operator()(int i, int j, int k) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
    return p_[offset(i, j, k)];
  }
  // a(:,:,k): one n1 x n2 slab, for example the reflections of one pattern.
  lib::Matrix_View<T> slab(int k) const {
    assert(k >= 1 && k <= n3_);
    return lib::Matrix_View<T>(p_ + offset(1, 1, k), n1_, n2_);
  }
  // a(:,j,k).
  lib::Vector_View<T> column(int j, int k) const {
    assert(j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
    return lib::Vector_View<T>(p_ + offset(1, j, k), n1_);
  }

 private:
  std::ptrdiff_t offset(int i, int j, int k) const {
    return static_cast<std::ptrdiff_t>(i - 1) +
           static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * (k - 1));
  }
  T* p_ = nullptr;
  int n1_ = 0, n2_ = 0, n3_ = 0;
};

}  // namespace qv::dimensions
