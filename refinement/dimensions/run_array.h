// An allocatable run array: owned storage of rank 1, 2 or 3, column-major and
// 1-based (the first extent may start at 0), with its allocation state, as
// the run stages index the arrays sized from the dimensions file.
// Uses: the library's views and the 3-D view of this folder.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/core/views.h"
#include "refinement/dimensions/array3_view.h"

namespace qv::dimensions {

// Storage that comes zeroed from calloc: an array of numbers is then
// value-initialised without a pass over it, and the pages of a large array
// that a run never reaches (MaxPOINT and MaxREFLX are upper bounds) are
// never touched. Other element types are constructed as usual.
template <class T>
struct Zeroed_Allocator {
  using value_type = T;
  Zeroed_Allocator() = default;
  template <class U>
  Zeroed_Allocator(const Zeroed_Allocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <class U>
  void construct(U* p) {
    if constexpr (!std::is_arithmetic_v<U>) ::new (static_cast<void*>(p)) U();
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <class U>
  bool operator==(const Zeroed_Allocator<U>&) const { return true; }
};

template <class T, int R>
class Run_Array {
  static_assert(R >= 1 && R <= 3);

 public:
  using value_type = T;
  static constexpr int rank = R;

  bool allocated() const { return allocated_; }
  // Extent of dimension d (1-based) and the lower bound of the first one.
  int extent(int d) const { return n_[static_cast<std::size_t>(d - 1)]; }
  int lower() const { return lo_; }
  std::size_t size() const { return v_.size(); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }

  T& operator()(int i)
    requires(R == 1)
  {
    return v_[index(i, 1, 1)];
  }
  const T& operator()(int i) const
    requires(R == 1)
  {
    return v_[index(i, 1, 1)];
  }
  T& operator()(int i, int j)
    requires(R == 2)
  {
    return v_[index(i, j, 1)];
  }
  const T& operator()(int i, int j) const
    requires(R == 2)
  {
    return v_[index(i, j, 1)];
  }
  T& operator()(int i, int j, int k)
    requires(R == 3)
  {
    return v_[index(i, j, k)];
  }
  const T& operator()(int i, int j, int k) const
    requires(R == 3)
  {
    return v_[index(i, j, k)];
  }

  // Views numbered from 1 whatever the lower bound (VALX(0) is view(1)).
  lib::Vector_View<T> view()
    requires(R == 1)
  {
    return lib::Vector_View<T>(v_.data(), n_[0]);
  }
  lib::Matrix_View<T> view()
    requires(R == 2)
  {
    return lib::Matrix_View<T>(v_.data(), n_[0], n_[1]);
  }
  Array3_View<T> view()
    requires(R == 3)
  {
    return Array3_View<T>(v_.data(), n_[0], n_[1], n_[2]);
  }

  // Every element value-initialised. Returns false, leaving the array free,
  // when the memory cannot be had. The extents must be >= 0 and their product
  // must have been checked by the caller.
  bool allocate(const std::array<int, R>& extents, int lower_bound = 1) {
    free();
    std::size_t n = 1;
    for (int e : extents) n *= static_cast<std::size_t>(e);
    try {
      v_.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    n_ = extents;
    lo_ = lower_bound;
    allocated_ = true;
    return true;
  }
  // Whether allocate(extents, lower_bound) would give the array the shape it
  // has now.
  bool has_shape(const std::array<int, R>& extents, int lower_bound = 1) const {
    return allocated_ && n_ == extents && lo_ == lower_bound;
  }
  // Every element value-initialised again, on the storage the array holds
  // (no allocation: the pages stay the process's own).
  void reset() { std::fill(v_.begin(), v_.end(), T{}); }
  void free() {
    std::vector<T, Zeroed_Allocator<T>>().swap(v_);
    n_ = {};
    lo_ = 1;
    allocated_ = false;
  }

 private:
  std::size_t index(int i, int j, int k) const {
    assert(allocated_);
    const int i0 = i - lo_;
    assert(i0 >= 0 && i0 < n_[0]);
    std::size_t at = static_cast<std::size_t>(i0);
    if constexpr (R >= 2) {
      assert(j >= 1 && j <= n_[1]);
      at += static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(j - 1);
    }
    if constexpr (R == 3) {
      assert(k >= 1 && k <= n_[2]);
      at += static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(k - 1);
    }
    return at;
  }

  std::vector<T, Zeroed_Allocator<T>> v_;
  std::array<int, R> n_{};
  int lo_ = 1;
  bool allocated_ = false;
};

}  // namespace qv::dimensions
