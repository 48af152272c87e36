#include "library/math/sorting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/math/dense_access.h"

namespace qv::math {

namespace {

using detail::Strip;

constexpr int nstack = 50;       // 25 pending partitions
constexpr int insertion_max = 7;  // partitions with upper - lower < 7

// A total order for the fallback sort: numbers ascending, then every
// not-a-number (the quicksort itself never needs one).
bool key_less(int x, int y) { return x < y; }
bool key_less(float x, float y) { return x < y || (!std::isnan(x) && std::isnan(y)); }

template <class K>
void sort_index(lib::Vector_View<const K> av, int n, lib::Vector_View<int> iv) {
  Reset_Math_Error();
  if (n <= 0) return;
  assert(av.size() >= n && iv.size() >= n);
  const Strip<const K> a(av);
  const Strip<int> indx(iv);
  auto key = [&](int i) { return a(indx(i)); };
  for (int j = 1; j <= n; ++j) indx(j) = j;
  int stack[nstack + 1] = {};
  // Partition depth of each pending range and of the current one. With this
  // median-of-three arrangement some inputs (a descending array among them)
  // split off only a few elements per partition, which would make the sort
  // quadratic; a range that gets deeper than any reasonable split allows is
  // finished by a comparison sort instead. Ordinary inputs never get there,
  // so their order, ties included, is that of the quicksort.
  int depth_of[nstack + 1] = {};
  int depth = 0;
  const int max_depth = 4 * static_cast<int>(std::log2(static_cast<double>(n))) + 16;
  int l = 1, ir = n, top = 0;
  for (;;) {
    if (ir - l < insertion_max || depth > max_depth) {
      if (ir - l < insertion_max) {
        for (int j = l + 1; j <= ir; ++j) {
          const int t = indx(j);
          const K v = a(t);
          int i = j - 1;
          for (; i >= l && key(i) > v; --i) indx(i + 1) = indx(i);
          indx(i + 1) = t;
        }
      } else {
        std::vector<int> part(static_cast<std::size_t>(ir - l + 1));
        for (int i = l; i <= ir; ++i) part[static_cast<std::size_t>(i - l)] = indx(i);
        std::sort(part.begin(), part.end(), [&](int p, int q) {
          return key_less(a(p), a(q)) || (!key_less(a(q), a(p)) && p < q);
        });
        for (int i = l; i <= ir; ++i) indx(i) = part[static_cast<std::size_t>(i - l)];
      }
      if (top == 0) return;
      ir = stack[top];
      l = stack[top - 1];
      depth = depth_of[top];
      top -= 2;
    } else {
      // Median of three: the smallest of a(l), a(mid), a(ir) goes to l+1 and
      // the largest to ir, where they stop the two scans; the median at l is
      // the pivot.
      const int k = l + (ir - l) / 2;
      std::swap(indx(k), indx(l + 1));
      if (key(l + 1) > key(ir)) std::swap(indx(l + 1), indx(ir));
      if (key(l) > key(ir)) std::swap(indx(l), indx(ir));
      if (key(l + 1) > key(l)) std::swap(indx(l + 1), indx(l));
      int i = l + 1, j = ir;
      const int t = indx(l);
      const K v = a(t);
      for (;;) {
        do ++i;
        while (key(i) < v);
        do --j;
        while (key(j) > v);
        if (j < i) break;
        std::swap(indx(i), indx(j));
      }
      indx(l) = indx(j);
      indx(j) = t;
      top += 2;
      if (top > nstack) {
        lib::Set_Error(Math_Error_State, " NSTACK too small in SORT");
        return;
      }
      ++depth;
      depth_of[top] = depth;
      if (ir - i + 1 >= j - l) {
        stack[top] = ir;
        stack[top - 1] = i;
        ir = j - 1;
      } else {
        stack[top] = j - 1;
        stack[top - 1] = l;
        l = i;
      }
    }
  }
}

template <class T>
void swap_vectors(lib::Vector_View<T> a, lib::Vector_View<T> b) {
  assert(a.size() == b.size());
  for (int i = 1; i <= a.size(); ++i) std::swap(a(i), b(i));
}

template <class T>
void swap_matrices(lib::Matrix_View<T> a, lib::Matrix_View<T> b) {
  assert(a.rows() == b.rows() && a.cols() == b.cols());
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) std::swap(a(i, j), b(i, j));
}

}  // namespace

void SORT(lib::Vector_View<const int> a, int n, lib::Vector_View<int> indx) { sort_index(a, n, indx); }
void SORT(lib::Vector_View<const float> a, int n, lib::Vector_View<int> indx) { sort_index(a, n, indx); }

void Sort_Index_By_Keys(lib::Vector_View<const int> keys, int n, lib::Vector_View<const int> list,
                        lib::Vector_View<int> sorted) {
  if (n <= 0) return;
  assert(keys.size() >= 1 && list.size() >= n && sorted.size() >= n);
  int kmin = keys(1), kmax = keys(1);
  for (int i = 2; i <= keys.size(); ++i) {
    kmin = std::min(kmin, keys(i));
    kmax = std::max(kmax, keys(i));
  }
  auto key_of = [&](int j) {
    const int p = list(j);
    assert(p >= 1 && p <= keys.size());
    return keys(p);
  };
  // A count array as wide as the key range is worth it only while the range
  // is comparable to the data; beyond that (up to 2^32 for 32-bit keys) a
  // stable comparison sort gives the same order without the memory.
  const std::int64_t range = static_cast<std::int64_t>(kmax) - kmin + 1;
  const std::int64_t count_limit = 4 * static_cast<std::int64_t>(std::max(n, keys.size())) + 4096;
  if (range > count_limit) {
    std::vector<int> idx(static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j) idx[static_cast<std::size_t>(j - 1)] = j;
    std::stable_sort(idx.begin(), idx.end(), [&](int u, int v) { return key_of(u) < key_of(v); });
    for (int j = 1; j <= n; ++j) sorted(j) = list(idx[static_cast<std::size_t>(j - 1)]);
    return;
  }
  std::vector<int> start(static_cast<std::size_t>(range) + 1, 0);
  for (int j = 1; j <= n; ++j) ++start[static_cast<std::size_t>(static_cast<std::int64_t>(key_of(j)) - kmin) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];  // exclusive offsets
  for (int j = 1; j <= n; ++j) {
    int& pos = start[static_cast<std::size_t>(static_cast<std::int64_t>(key_of(j)) - kmin)];
    sorted(++pos) = list(j);
  }
}

void Sort_Text_List(lib::Vector_View<std::string> list) { detail::sort_texts(list); }

void Partition_Text_List(lib::Vector_View<std::string> list, int& marker) {
  marker = list.size() == 0 ? 1 : detail::partition_texts(list, 1, list.size());
}

void Swap_Int(int& a, int& b) { std::swap(a, b); }
void Swap_Int_Vector(lib::Vector_View<int> a, lib::Vector_View<int> b) { swap_vectors(a, b); }
void Swap_Int_Matrix(lib::Matrix_View<int> a, lib::Matrix_View<int> b) { swap_matrices(a, b); }
void Swap_Real(float& a, float& b) { std::swap(a, b); }
void Swap_Real_Vector(lib::Vector_View<float> a, lib::Vector_View<float> b) { swap_vectors(a, b); }
void Swap_Real_Matrix(lib::Matrix_View<float> a, lib::Matrix_View<float> b) { swap_matrices(a, b); }
void Swap_Double(double& a, double& b) { std::swap(a, b); }
void Swap_Double_Vector(lib::Vector_View<double> a, lib::Vector_View<double> b) { swap_vectors(a, b); }
void Swap_Double_Matrix(lib::Matrix_View<double> a, lib::Matrix_View<double> b) { swap_matrices(a, b); }

void Swap_Masked(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}

void Swap_Masked_Vector(lib::Vector_View<float> a, lib::Vector_View<float> b,
                        lib::Vector_View<const bool> mask) {
  assert(a.size() == mask.size() && b.size() == mask.size());
  for (int i = 1; i <= mask.size(); ++i)
    if (mask(i)) std::swap(a(i), b(i));
}

void Swap_Masked_Matrix(lib::Matrix_View<float> a, lib::Matrix_View<float> b,
                        lib::Matrix_View<const bool> mask) {
  assert(a.rows() == mask.rows() && a.cols() == mask.cols() && b.rows() == mask.rows() &&
         b.cols() == mask.cols());
  for (int j = 1; j <= mask.cols(); ++j)
    for (int i = 1; i <= mask.rows(); ++i)
      if (mask(i, j)) std::swap(a(i, j), b(i, j));
}

}  // namespace math
