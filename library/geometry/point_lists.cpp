/*
 * Manages lists of named points, numbers their orbits under a space group and re-expresses them in
 * another cell. The caller allocates a list, fills it and sets N_Points, since allocation only
 * provides capacity and resets the count to zero. Orbit numbering and the cell change both clamp
 * that count to the array sizes, so a stale N_Points cannot lead them past the end of a source
 * array. Positions are compared by lattice translation tests, not by equality of coordinates.
 */
#include "library/geometry/point_lists.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "library/math/array_utilities.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symop_algebra.h"

namespace qv::geometry {

namespace {

using Vector3 = math3d::Vector3<float>;

Vector3 reduce(const Vector3& x) {
  Vector3 y;
  math::Reduce_Modulo_Lattice(x, y);
  return y;
}

int nint(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

namespace detail {

// Each point still without a number opens a new orbit, and its images under the operators then
// claim the matching points. One pass per orbit is enough because the operators of a group reach
// all equivalents from any one member. positions must hold at least n entries.
int number_orbits(const symmetry::SpaceGroup_Type& sg, const std::vector<Vector3>& positions, int n,
                  std::vector<int>& orbit) {
  orbit.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  const std::span<const std::array<float, 3>> lattice(sg.Centring_Vectors.data(), sg.Centring_Vectors.size());
  const int n_ops = std::min(sg.Multiplicity, static_cast<int>(sg.Ops.size()));
  int k = 0;
  for (int q = 0; q < n; ++q) {
    if (orbit[static_cast<std::size_t>(q)] != 0) continue;
    orbit[static_cast<std::size_t>(q)] = ++k;
    for (int s = 0; s < n_ops; ++s) {
      const Vector3 z = reduce(symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(s)],
                                                               positions[static_cast<std::size_t>(q)]));
      for (int v = 0; v < n; ++v) {
        // Points already claimed are skipped, so the lowest-numbered orbit keeps a point.
        if (orbit[static_cast<std::size_t>(v)] != 0) continue;
        const Vector3& p = positions[static_cast<std::size_t>(v)];
        const std::array<float, 3> d{p[0] - z[0], p[1] - z[1], p[2] - z[2]};
        // A lattice without its point list (a record set by hand) is primitive.
        const bool same = lattice.empty() ? symmetry::Test_Lattice_Translation(d, "P")
                                          : symmetry::Test_Lattice_Translation(d, lattice);
        if (same) orbit[static_cast<std::size_t>(v)] = k;
      }
    }
  }
  return k;
}

}  // namespace detail

void Allocate_Point_List(int n, Point_List_Type& list, int& status) {
  if (n <= 0) {
    status = 1;
    return;
  }
  status = 0;
  try {
    const auto sz = static_cast<std::size_t>(n);
    // Every array takes the new extent: callers fill up to n.
    list.Point_Names.assign(sz, runtime::Fixed_Text<12>{});
    list.Point_Orbit.assign(sz, 0);
    list.Point_Coords.assign(sz, Vector3{});
  } catch (const std::bad_alloc&) {
    status = 1;
    Deallocate_Point_List(list);
  }
  // Also reached after a failed allocation, so the count is zero there too.
  list.N_Points = 0;
}

void Deallocate_Point_List(Point_List_Type& list) {
  list.Point_Names = {};
  list.Point_Orbit = {};
  list.Point_Coords = {};
}

void Set_Point_List_Orbits(const symmetry::SpaceGroup_Type& sg, Point_List_Type& list) {
  // The whole capacity is cleared first, leaving entries beyond the points in use at 0.
  std::fill(list.Point_Orbit.begin(), list.Point_Orbit.end(), 0);
  const int n = std::clamp(list.N_Points, 0,
                           static_cast<int>(std::min(list.Point_Coords.size(), list.Point_Orbit.size())));
  std::vector<int> orbit;
  detail::number_orbits(sg, list.Point_Coords, n, orbit);
  std::copy(orbit.begin(), orbit.end(), list.Point_Orbit.begin());
}

// source and target must be different lists, because target is overwritten from its first entry
// while source is still being read. Point_Orbit of the target is not filled.
void Transform_Point_List(const math3d::Matrix3<float>& m, const Vector3& origin, const Point_List_Type& source,
                          Point_List_Type& target, int& fail) {
  fail = 0;
  math3d::Matrix3<float> inv;
  int singular = 0;
  math3d::Inverse_3x3(m, inv, singular);
  if (singular != 0) {
    fail = 1;
    return;
  }
  // The box of old lattice translations: the corners of the new cell.
  int lo[3], hi[3];
  for (int c = 1; c <= 3; ++c) {
    // The maximum starts at 1, so the box includes translations 0 and 1 on each axis. Doubling the
    // first axis gives 0..2, 0..1, 0..1: 12 trials per point, of which two survive. A point at x =
    // 0.25 yields 0.125, 0.625 and then 0.125 again, which is dropped.
    double mn = 0.0, mx = 1.0;
    for (int mask = 1; mask < 8; ++mask) {
      double s = 0.0;
      for (int r = 1; r <= 3; ++r)
        if (mask & (1 << (r - 1))) s += m(r, c);
      mn = std::min(mn, s);
      mx = std::max(mx, s);
    }
    lo[c - 1] = nint(mn);
    hi[c - 1] = nint(mx);
  }
  const int capacity = static_cast<int>(
      std::min({target.Point_Names.size(), target.Point_Coords.size(), target.Point_Orbit.size()}));
  const int n_src = std::clamp(source.N_Points, 0,
                               static_cast<int>(std::min(source.Point_Names.size(), source.Point_Coords.size())));
  int n = 0;
  for (int i = 0; i < n_src; ++i) {
    const Vector3& p = source.Point_Coords[static_cast<std::size_t>(i)];
    const std::string name(source.Point_Names[static_cast<std::size_t>(i)].trimmed());
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const float x[3] = {p[0] + t1 - origin[0], p[1] + t2 - origin[1], p[2] + t3 - origin[2]};
          Vector3 y;
          // The rows of m are the new basis vectors, so coordinates transform with the transpose
          // of the inverse; hence the row index of inv runs over the old axes.
          for (int k = 1; k <= 3; ++k) y[k - 1] = inv(1, k) * x[0] + inv(2, k) * x[1] + inv(3, k) * x[2];
          y = reduce(y);
          bool known = false;
          // The comparison covers everything stored so far, including images of other source
          // points, so points that coincide in the new cell keep only the first name.
          for (int q = n - 1; q >= 0 && !known; --q) {
            const Vector3& s = target.Point_Coords[static_cast<std::size_t>(q)];
            known = symmetry::Test_Lattice_Translation({s[0] - y[0], s[1] - y[1], s[2] - y[2]}, "P");
          }
          if (known) continue;
          // Tested only after the duplicate check, so a full target is no failure while the
          // remaining images are repeats.
          if (n == capacity) {
            fail = 2;
            target.N_Points = n;
            return;
          }
          target.Point_Coords[static_cast<std::size_t>(n)] = y;
          ++n;
          // n is already incremented here, so the suffix counts from 1 across the whole target and
          // does not restart for each source point.
          target.Point_Names[static_cast<std::size_t>(n - 1)] = name + "_" + std::to_string(n);
        }
  }
  target.N_Points = n;
}

}  // namespace qv::geometry
