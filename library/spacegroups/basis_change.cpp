/*
 * Does the single-precision matrix work that carries operators and centring vectors into a new
 * basis, and gathers the vectors that may centre the new cell. The functions keep no state between
 * calls. The caller brings the inverse basis matrix ready made, along with a candidate list and
 * its count; these are extended in place, so the count must be valid on entry.
 */
#include "library/spacegroups/basis_change.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/math/array_utilities.h"

namespace qv::symmetry::basis {

M3 transpose(const M3& a) {
  M3 b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) b(i, j) = a(j, i);
  return b;
}

M3 product(const M3& a, const M3& b) {
  M3 c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

V3 times(const M3& a, const V3& v) {
  V3 w{};
  for (int i = 1; i <= 3; ++i)
    w[static_cast<std::size_t>(i - 1)] = a(i, 1) * v[0] + a(i, 2) * v[1] + a(i, 3) * v[2];
  return w;
}

V3 reduced(const V3& v) {
  V3 w{};
  math::Reduce_Modulo_Lattice(v, w);
  return w;
}

M3 real_of(const math3d::Matrix3<int>& r) {
  M3 a;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = static_cast<float>(r(i, j));
  return a;
}

bool finite(const M3& a) {
  for (const auto& col : a.e)
    for (float x : col)
      if (!std::isfinite(x)) return false;
  return true;
}

// With W = -I, w = 0, p = (1/4, 0, 0) and p_inv the identity, wp is (-1/4, 0, 0) and the result
// (-1/2, 0, 0): negative components are kept.
V3 new_translation(const M3& p_inv, const M3& w_rot, const V3& w, const V3& p) {
  const V3 wp = times(w_rot, p);
  V3 t{};
  for (std::size_t i = 0; i < 3; ++i) t[i] = w[i] - (p[i] - wp[i]);
  return times(p_inv, t);
}

bool collect_lattice_candidates(const M3& p_inv, const SpaceGroup_Type& source, int d, Candidate_List& list, int& n) {
  // A cell d times the old one holds d lattice points of the old cell: more
  // than the list can take is refused before the search (which would take
  // about d^3 steps).
  if (d > Max_Lattice_Points) return false;
  bool overflow = false;
  // A full list is never written past its end: n stays at Max_Lattice_Points and only the flag is
  // raised.
  auto append = [&](const V3& v) {
    if (n == Max_Lattice_Points) overflow = true;
    else list[static_cast<std::size_t>(n++)] = v;
  };
  const int n_old = std::min(source.Num_Lattice_Points, static_cast<int>(source.Centring_Vectors.size()));
  for (int k = 2; k <= n_old; ++k) {
    const V3 v = reduced(times(p_inv, source.Centring_Vectors[static_cast<std::size_t>(k - 1)]));
    // Reduced components are not negative, so a small sum means that all three are near zero.
    if (v[0] + v[1] + v[2] >= 0.0002f) append(v);
  }
  for (int j = 1; j <= 3; ++j) {
    const V3 v = reduced(V3{p_inv(1, j), p_inv(2, j), p_inv(3, j)});
    if (v[0] + v[1] + v[2] >= 0.0002f) append(v);
  }
  if (d > 1) {
    int added = 0;
    for (int i = 0; i < d && added < d - 1 && !overflow; ++i)
      for (int j = 0; j < d && added < d - 1 && !overflow; ++j)
        for (int k = 0; k < d && added < d - 1 && !overflow; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const V3 v = reduced(times(p_inv, V3{float(i), float(j), float(k)}));
          if (v[0] + v[1] + v[2] < 0.0002f) continue;
          bool is_new = true;
          for (int m = 0; m < n && is_new; ++m) {
            const auto& u = list[static_cast<std::size_t>(m)];
            if (std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) < 0.0002f) is_new = false;
          }
          // A point already listed, say as an old edge, is skipped without counting towards d - 1,
          // so the search can run through all d^3 triples.
          if (!is_new) continue;
          append(v);
          ++added;
        }
  }
  return !overflow;
}

}  // namespace qv::symmetry::basis
