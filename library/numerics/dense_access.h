// Unchecked element access for the inner loops of the dense routines. A
// routine checks its extents once at entry (assert or error state) and then
// runs its loops through these, so that a strided view costs one multiply-add
// per access and no assert per element.
// Uses: array views.
#pragma once
#include <cstddef>

#include "library/numerics/views.h"

namespace math::detail {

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

}  // namespace math::detail
