// An owning two-index table laid out with the first index fastest, indexed
// from 1 as the neighbour tables are: t(k, i) is entry k of atom i.
// Uses: nothing beyond the standard library.
#pragma once
#include <cassert>
#include <cstddef>
#include <vector>

namespace qv::atoms {

template <class T>
struct Table_2D {
  int n1 = 0;  // first extent (entries per column)
  int n2 = 0;  // second extent (columns)
  std::vector<T> data;

  // Extents below 0 count as 0; every element is set to `fill`.
  void allocate(int first, int second, const T& fill = T{}) {
    n1 = first < 0 ? 0 : first;
    n2 = second < 0 ? 0 : second;
    data.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), fill);
  }
  void release() {
    n1 = n2 = 0;
    data.clear();
    data.shrink_to_fit();
  }
  bool allocated() const { return !data.empty(); }
  bool holds(int k, int i) const { return k >= 1 && k <= n1 && i >= 1 && i <= n2; }
  T& operator()(int k, int i) {
    assert(holds(k, i));
    return data[static_cast<std::size_t>(i - 1) * n1 + (k - 1)];
  }
  const T& operator()(int k, int i) const {
    assert(holds(k, i));
    return data[static_cast<std::size_t>(i - 1) * n1 + (k - 1)];
  }
};

}  // namespace qv::atoms
