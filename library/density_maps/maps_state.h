// What every routine of the density-map module shares: the map view, the
// capacity of the point and segment arrays, and the module's error state.
// Uses: the shared error state and the vector view.
//
// A density map is a three-dimensional array of single-precision values
// over the unit cell, first index fastest. Index i of an axis with n points
// stands for the fraction (i - 1)/n, and the map is periodic: index 0 is the
// point of index n, index n + 1 the point of index 1.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/core/views.h"

namespace qv::density_maps {

// Points that the contour segment array and the isosurface point list hold.
constexpr int Max_Points = 500000;

// Set by every routine of the module that can fail (the messages are in
// each routine's header); cleared on entry only by the statistics and the
// peak search, and by Reset_Maps_Error.
inline thread_local lib::Module_Error_State Maps_Error_State;
void Reset_Maps_Error();

// The capacity the contour and isosurface routines fill and demand of their
// arrays: Max_Points, unless a test lowers it to reach the overflow paths
// with small maps (Scoped_Point_Capacity). The overflow messages quote it.
int Point_Capacity();
class Scoped_Point_Capacity {
 public:
  explicit Scoped_Point_Capacity(int capacity);
  ~Scoped_Point_Capacity();
  Scoped_Point_Capacity(const Scoped_Point_Capacity&) = delete;
  Scoped_Point_Capacity& operator=(const Scoped_Point_Capacity&) = delete;

 private:
  int saved_;
};

// Most points a map may have: its point count is a 32-bit integer. A larger
// map is refused with " Rho is too large".
constexpr std::int64_t Max_Map_Points = INT32_MAX;

// A map passed with its three extents, never owning, never allocating.
// map(i, j, k) is 1-based, first index fastest; bounds are asserted in
// builds without NDEBUG. A negative extent counts as 0. The point count is
// formed in 64 bits, so that the routines can refuse maps whose count does
// not fit 32 bits before they read anything.
template <class T>
class Map_View {
 public:
  using value_type = std::remove_const_t<T>;

  Map_View() = default;
  Map_View(T* data, int nx, int ny, int nz)
      : p_(data), nx_(std::max(nx, 0)), ny_(std::max(ny, 0)), nz_(std::max(nz, 0)) {}
  // The elements of a contiguous vector view, which must hold them all.
  Map_View(lib::Vector_View<T> v, int nx, int ny, int nz) : Map_View(v.data(), nx, ny, nz) {
    assert(v.stride() == 1 && count() <= v.size());
  }
  Map_View(std::vector<value_type>& v, int nx, int ny, int nz)
    requires(!std::is_const_v<T>)
      : Map_View(v.data(), nx, ny, nz) {
    assert(static_cast<std::size_t>(count()) <= v.size());
  }
  Map_View(const std::vector<value_type>& v, int nx, int ny, int nz)
    requires(std::is_const_v<T>)
      : Map_View(v.data(), nx, ny, nz) {
    assert(static_cast<std::size_t>(count()) <= v.size());
  }
  // A view of T converts to a view of const T.
  template <class U>
  Map_View(const Map_View<U>& o)  // NOLINT: as the vector views do
    requires(std::is_const_v<T> && std::is_same_v<std::remove_const_t<T>, U>)
      : p_(o.data()), nx_(o.nx()), ny_(o.ny()), nz_(o.nz()) {}

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  int nz() const { return nz_; }
  std::int64_t count() const { return std::int64_t{nx_} * ny_ * nz_; }
  bool empty() const { return count() == 0; }
  T* data() const { return p_; }

  T& operator()(int i, int j, int k) const {
    assert(i >= 1 && i <= nx_ && j >= 1 && j <= ny_ && k >= 1 && k <= nz_);
    return p_[offset(i, j, k)];
  }
  // Offset of element (i, j, k) from data(), without bounds checks.
  std::ptrdiff_t offset(int i, int j, int k) const {
    return (static_cast<std::ptrdiff_t>(k - 1) * ny_ + (j - 1)) * nx_ + (i - 1);
  }

 private:
  T* p_ = nullptr;
  int nx_ = 0;
  int ny_ = 0;
  int nz_ = 0;
};

// The refusals every routine that takes a map makes first: "Some dimension
// on Rho is zero" for an empty map (count 0), " Rho is too large" when its
// point count does not fit 32 bits. Sets Maps_Error_State and returns false
// on either.
bool check_map_size(std::int64_t count);

}  // namespace qv::density_maps
