// The brute-force neighbour search shared by the writers of the coordination
// tables: around one central position, every image of every atom of a list
// within dmax, in a fixed order (atom, image generator, t1, t2, t3 with t3
// fastest). Internal to the geometry and instruments modules.
// Uses: the cell record, the space-group record and its operators.
//
// Cost: atoms x generators x translation box. The per-axis bound
// |x_m - xo_m| / a*_m > dmax rejects a point before its distance is formed;
// the translation loops are first cut to the range that can pass it (one
// step wider on each side, so the exact test still decides every point and
// the order of the accepted points is that of the full box).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/structure/cell.h"

namespace qv::geometry::detail {

using Vector3 = math3d::Vector3<float>;

// One image generator: operator `op` (1-based) applied to a position, plus
// `shift` (a centring vector, or zero).
struct Image_Generator {
  int op = 1;
  Vector3 shift{};
};

// The images of every atom under every generator, atom-major:
// images[j * n_gen + g].
inline std::vector<Vector3> all_images(const std::vector<Vector3>& xs, const symmetry::SpaceGroup_Type& sg,
                                       const std::vector<Image_Generator>& gens) {
  std::vector<Vector3> out;
  out.reserve(xs.size() * gens.size());
  for (const Vector3& x : xs)
    for (const Image_Generator& g : gens) {
      const Vector3 y = symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(g.op - 1)], x);
      out.push_back({y[0] + g.shift[0], y[1] + g.shift[1], y[2] + g.shift[2]});
    }
  return out;
}

// The translation range 0..trunc(v) of one axis, v = dmax / a (+ a margin),
// kept to what can be looped over: a cell with a zero or non-finite edge
// gives 0.
inline int box_extent(double v) {
  if (!(v >= 0.0)) return 0;
  return v > 1000.0 ? 1000 : static_cast<int>(v);
}

// |Cr_Orth_cel e|, formed as Distance_and_Sigma forms it.
inline float cartesian_distance(const cell::Cell_Type& cell, const Vector3& e) {
  const auto& m = cell.Cr_Orth_cel;
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    const float c = m(i, 1) * e[0] + m(i, 2) * e[1] + m(i, 3) * e[2];
    s += c * c;
  }
  return std::sqrt(s);
}

// accept(j, g, t, xt, d) is called for each point kept (j and g 0-based, t
// the lattice translation) and returns false to stop the search; the search
// then returns false.
template <class Accept>
bool search_around(const Vector3& xo, const cell::Cell_Type& cell, int n_atoms, int n_gen,
                   const std::vector<Vector3>& images, const std::array<int, 3>& box, float dmax,
                   std::vector<Vector3>& found, Accept&& accept) {
  float qd[3];
  int lo[3], hi[3];
  for (int m = 0; m < 3; ++m) qd[m] = 1.0f / cell.Recip_Lengths[m];
  for (int j = 0; j < n_atoms; ++j) {
    found.assign(1, xo);
    for (int g = 0; g < n_gen; ++g) {
      const Vector3& xx = images[static_cast<std::size_t>(j) * n_gen + g];
      bool empty = false;
      for (int m = 0; m < 3; ++m) {
        const double reach = static_cast<double>(dmax) / qd[m];
        const double c = static_cast<double>(xo[m]) - xx[m];
        const double l = std::max(std::ceil(c - reach) - 1.0, static_cast<double>(-box[m]));
        const double h = std::min(std::floor(c + reach) + 1.0, static_cast<double>(box[m]));
        if (!(l <= h)) {  // NaN positions too
          empty = true;
          break;
        }
        lo[m] = static_cast<int>(l);
        hi[m] = static_cast<int>(h);
      }
      if (empty) continue;
      for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
        for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
          for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
            const Vector3 xt{xx[0] + static_cast<float>(t1), xx[1] + static_cast<float>(t2),
                             xx[2] + static_cast<float>(t3)};
            if (std::fabs(xt[0] - xo[0]) * qd[0] > dmax || std::fabs(xt[1] - xo[1]) * qd[1] > dmax ||
                std::fabs(xt[2] - xo[2]) * qd[2] > dmax)
              continue;
            bool dup = false;
            for (const Vector3& p : found)
              if (std::fabs(p[0] - xt[0]) + std::fabs(p[1] - xt[1]) + std::fabs(p[2] - xt[2]) <= 0.001f) {
                dup = true;
                break;
              }
            if (dup) continue;
            const float d = cartesian_distance(cell, {xt[0] - xo[0], xt[1] - xo[1], xt[2] - xo[2]});
            if (d > dmax || d < 0.001f) continue;
            found.push_back(xt);
            if (!accept(j, g, std::array<int, 3>{t1, t2, t3}, xt, d)) return false;
          }
    }
  }
  return true;
}

}  // namespace qv::geometry::detail
