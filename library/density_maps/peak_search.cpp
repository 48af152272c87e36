#include "library/density_maps/peak_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/geometry/rotations.h"
#include "library/spacegroups/symop_algebra.h"

namespace qv::density_maps {

namespace {

using Vector3 = math3d::Vector3<float>;

// Into [0, 1): (v + 10) minus the largest integer not above it.
float reduce(float v) {
  const float w = v + 10.0f;
  return w - std::floor(w);
}

// n is at least 1.
int wrap(std::int64_t i, int n) {
  const std::int64_t r = (i - 1) % n;
  return static_cast<int>(r < 0 ? r + n + 1 : r + 1);
}

// ln(max(1, m)) at the 19 points of the block around (i, j, k), indexed by
// a, b, c in -1..1 (the corners are not filled).
struct Stencil {
  float L[3][3][3] = {};
  float& at(int a, int b, int c) { return L[a + 1][b + 1][c + 1]; }
};

Vector3 peak_position(const Map_View<const int>& map, int i, int j, int k) {
  const int nx = map.nx(), ny = map.ny(), nz = map.nz();
  i = wrap(i, nx);
  j = wrap(j, ny);
  k = wrap(k, nz);
  Stencil s;
  for (int c = -1; c <= 1; ++c)
    for (int b = -1; b <= 1; ++b)
      for (int a = -1; a <= 1; ++a) {
        if (a != 0 && b != 0 && c != 0) continue;
        const int m = map(wrap(i + a, nx), wrap(j + b, ny), wrap(k + c, nz));
        s.at(a, b, c) = std::log(static_cast<float>(std::max(1, m)));
      }
  // Least-squares derivatives of a quadratic over the stencil; for values
  // that follow a quadratic they are exact.
  float g[3];
  float h[3][3];
  for (int ax = 0; ax < 3; ++ax) {
    // p(d, e, f) reads the point at offset d along axis ax, e and f along
    // the two other axes in cyclic order.
    auto p = [&](int d, int e, int f) {
      int o[3];
      o[ax] = d;
      o[(ax + 1) % 3] = e;
      o[(ax + 2) % 3] = f;
      return s.at(o[0], o[1], o[2]);
    };
    float plus = 0.0f, minus = 0.0f;
    plus = p(1, 0, 0) + p(1, -1, 0) + p(1, 1, 0) + p(1, 0, -1) + p(1, 0, 1);
    minus = p(-1, 0, 0) + p(-1, -1, 0) + p(-1, 1, 0) + p(-1, 0, -1) + p(-1, 0, 1);
    g[ax] = (plus - minus) / 10.0f;
    const float own = p(-1, 0, 0) + p(1, 0, 0);
    const float faces = p(0, -1, 0) + p(0, 1, 0) + p(0, 0, -1) + p(0, 0, 1);
    const float with_axis = p(-1, -1, 0) + p(-1, 1, 0) + p(1, -1, 0) + p(1, 1, 0) + p(-1, 0, -1) + p(-1, 0, 1) +
                            p(1, 0, -1) + p(1, 0, 1);
    const float without_axis = p(0, -1, -1) + p(0, -1, 1) + p(0, 1, -1) + p(0, 1, 1);
    h[ax][ax] = (own - 10.0f * p(0, 0, 0) - 6.0f * faces + 5.0f * with_axis - 2.0f * without_axis) / 21.0f;
  }
  h[0][1] = h[1][0] = (s.at(1, 1, 0) - s.at(1, -1, 0) - s.at(-1, 1, 0) + s.at(-1, -1, 0)) / 4.0f;
  h[0][2] = h[2][0] = (s.at(1, 0, 1) - s.at(1, 0, -1) - s.at(-1, 0, 1) + s.at(-1, 0, -1)) / 4.0f;
  h[1][2] = h[2][1] = (s.at(0, 1, 1) - s.at(0, 1, -1) - s.at(0, -1, 1) + s.at(0, -1, -1)) / 4.0f;

  // H s = -g by Cramer's rule.
  const float r[3] = {-g[0], -g[1], -g[2]};
  auto det3 = [](const float (&m)[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const float det = det3(h);
  float shift[3] = {0.0f, 0.0f, 0.0f};
  if (det != 0.0f) {
    for (int col = 0; col < 3; ++col) {
      float m[3][3];
      for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[row][c] = c == col ? r[row] : h[row][c];
      shift[col] = det3(m) / det;
    }
    // A shift of more than one step in any direction (or NaN) is no fit.
    if (!(std::fabs(shift[0]) <= 1.0f && std::fabs(shift[1]) <= 1.0f && std::fabs(shift[2]) <= 1.0f))
      shift[0] = shift[1] = shift[2] = 0.0f;
  }
  const int n[3] = {nx, ny, nz};
  const int idx[3] = {i, j, k};
  Vector3 x;
  for (int ax = 0; ax < 3; ++ax) {
    const float step = 1.0f / static_cast<float>(n[ax]);
    float v = reduce(static_cast<float>(idx[ax] - 1) * step + shift[ax] * step);
    if (std::fabs(v) <= 0.001f) v = 0.0f;
    if (std::fabs(1.0f - v) <= 0.001f) v = 0.0f;
    x[static_cast<std::size_t>(ax)] = v;
  }
  return x;
}

bool group_has_ops(const symmetry::SpaceGroup_Type& group) {
  return group.Multiplicity >= 1 && static_cast<int>(group.Ops.size()) >= group.Multiplicity;
}

// The first operator image of p inside the asymmetric unit (1.0e-5 of
// tolerance on the upper limits), else the last operator's image.
Vector3 into_asymmetric_unit(const Vector3& p, const symmetry::SpaceGroup_Type& group) {
  const auto& au = group.Asym_Unit;
  Vector3 image{};
  for (int s = 0; s < group.Multiplicity; ++s) {
    const Vector3 y = symmetry::Apply_SymOp_To_Point(group.Ops[static_cast<std::size_t>(s)], p);
    image = {reduce(y[0]), reduce(y[1]), reduce(y[2])};
    bool inside = true;
    for (int c = 0; c < 3 && inside; ++c)
      inside = au[0][c] <= image[static_cast<std::size_t>(c)] && image[static_cast<std::size_t>(c)] <= au[1][c] + 1.0e-5f;
    if (inside) break;
  }
  return image;
}

// True when an operator image of a listed peak lies within 0.25 angstrom of
// q. The difference is taken to the nearest lattice image, so that a site
// seen at x = 0.004 and at 0.996 is one site.
bool near_listed_peak(const Vector3& q, const symmetry::SpaceGroup_Type& group, const cell::Cell_Type& cell,
                      int npeaks, const lib::Matrix_View<float>& peaks) {
  const Vector3 origin{};
  for (int n = 1; n <= npeaks; ++n) {
    const Vector3 p{peaks(1, n), peaks(2, n), peaks(3, n)};
    for (int s = 0; s < group.Multiplicity; ++s) {
      const Vector3 y = symmetry::Apply_SymOp_To_Point(group.Ops[static_cast<std::size_t>(s)], p);
      Vector3 d;
      for (std::size_t c = 0; c < 3; ++c) {
        const float e = reduce(y[c]) - q[c];
        d[c] = e - std::round(e);
      }
      if (geometry::Calc_Frac_Distance(origin, d, cell) <= Peak_Merge_Distance) return true;
    }
  }
  return false;
}

// Step B: lists q with value f unless it is an image of a listed peak.
void list_unique(const Vector3& q, float f, const symmetry::SpaceGroup_Type& group, const cell::Cell_Type& cell,
                 int& npeaks, lib::Matrix_View<float>& peaks) {
  if (npeaks > 0 && near_listed_peak(q, group, cell, npeaks, peaks)) return;
  ++npeaks;
  peaks(1, npeaks) = q[0];
  peaks(2, npeaks) = q[1];
  peaks(3, npeaks) = q[2];
  peaks(4, npeaks) = f;
}

void refuse(const std::string& what) { lib::Set_Error(Maps_Error_State, what); }

// The scan range of one axis from the asymmetric unit: nint(lo n) + 1 (only
// nint(lo n) when lo < 0) to min(n, nint(hi n) + 1); nint rounds halves away
// from zero.
void scan_range(float lo, float hi, int n, std::int64_t& first, std::int64_t& last) {
  first = std::lround(lo * static_cast<float>(n));
  if (lo >= 0.0f) first += 1;
  last = std::min<std::int64_t>(n, std::lround(hi * static_cast<float>(n)) + 1);
}

struct Candidate {
  int floor;  // the threshold of the first pass that takes it
  int i, j, k;
};

}  // namespace

Vector3 Calc_Peak_Position(Map_View<const int> map, int i, int j, int k) {
  if (map.empty()) {
    lib::Set_Error(Maps_Error_State, "Some dimension on Rho is zero");
    return {};
  }
  return peak_position(map, i, j, k);
}

void Add_Unique_Peak(const std::array<float, 4>& peak, const symmetry::SpaceGroup_Type& group,
                     const cell::Cell_Type& cell, int& npeaks, lib::Matrix_View<float> peaks) {
  if (!group_has_ops(group)) return refuse("Add_Unique_Peak: the space group lists no operators");
  if (peaks.rows() < 4) return refuse("Add_Unique_Peak: the peak array has fewer than 4 rows");
  if (npeaks < 0 || npeaks > peaks.cols())
    return refuse("Add_Unique_Peak: npeaks = " + std::to_string(npeaks) + " lies outside 0.." +
                  std::to_string(peaks.cols()));
  const Vector3 q = into_asymmetric_unit({peak[0], peak[1], peak[2]}, group);
  if (npeaks > 0 && near_listed_peak(q, group, cell, npeaks, peaks)) return;
  if (npeaks == peaks.cols())
    return refuse("Add_Unique_Peak: the peak array is full (" + std::to_string(npeaks) + " columns)");
  list_unique(q, peak[3], group, cell, npeaks, peaks);
}

void Search_Rho_Peaks(Map_View<const float> rho, const symmetry::SpaceGroup_Type& group, const cell::Cell_Type& cell,
                      int& npeaks, lib::Matrix_View<float> peaks, bool absolute) {
  Reset_Maps_Error();
  const int wanted = npeaks;
  npeaks = 0;
  for (int c = 1; c <= peaks.cols(); ++c)
    for (int r = 1; r <= peaks.rows(); ++r) peaks(r, c) = 0.0f;
  if (!check_map_size(rho.count())) return;
  if (wanted < 1) return refuse("Search_Rho_Peaks: the number of peaks wanted is " + std::to_string(wanted));
  if (peaks.rows() < 4) return refuse("Search_Rho_Peaks: the peak array has fewer than 4 rows");
  if (wanted > peaks.cols())
    return refuse("Search_Rho_Peaks: " + std::to_string(wanted) + " peaks wanted, but the peak array has " +
                  std::to_string(peaks.cols()) + " columns");
  if (!group_has_ops(group)) return refuse("Search_Rho_Peaks: the space group lists no operators");
  const auto& au = group.Asym_Unit;
  for (int c = 0; c < 3; ++c)
    if (!(au[0][c] >= -1.0f && au[0][c] <= 2.0f && au[1][c] >= -1.0f && au[1][c] <= 2.0f))
      return refuse("Search_Rho_Peaks: the asymmetric unit of the group has limits outside -1..2");

  const int nx = rho.nx(), ny = rho.ny(), nz = rho.nz();
  const std::int64_t n = rho.count();
  const float* v = rho.data();
  float hi = v[0], lo = v[0];
  bool finite = true;
  for (std::int64_t p = 0; p < n; ++p) {
    finite = finite && std::isfinite(v[p]);
    hi = std::max(hi, v[p]);
    lo = std::min(lo, v[p]);
  }
  if (!finite) return refuse("Search_Rho_Peaks: the map holds a value that is not finite");
  const float top = std::max(hi, std::fabs(lo));
  if (top == 0.0f) return refuse("Search_Rho_Peaks: the map is 0 everywhere");

  // The scaled map, so that every comparison is an exact integer one.
  const float scale = 1000.0f / top;
  std::vector<int> scaled(static_cast<std::size_t>(n));
  for (std::int64_t p = 0; p < n; ++p) {
    const int m = static_cast<int>(std::lround(v[p] * scale));
    scaled[static_cast<std::size_t>(p)] = absolute ? std::abs(m) : m;
  }
  const Map_View<const int> map(scaled.data(), nx, ny, nz);

  // The 101 passes of falling thresholds T = 1000, 990, ..., 0, each over
  // the asymmetric unit, meet a maximum of scaled value m0 first in the pass
  // T = 10 ceil(m0/10) - 10 and in every later one, where it is dropped as
  // an image of itself (or stays dropped, the list only growing). So one
  // scan collects the maxima, and they are taken by that first pass, from
  // high to low, in scan order within a pass.
  std::int64_t first[3], last[3];
  const int ext[3] = {nx, ny, nz};
  for (int c = 0; c < 3; ++c) scan_range(au[0][c], au[1][c], ext[c], first[c], last[c]);
  std::vector<Candidate> found;
  const std::ptrdiff_t sx = 1, sy = nx, sz = static_cast<std::ptrdiff_t>(nx) * ny;
  for (std::int64_t kk = first[2]; kk <= last[2]; ++kk) {
    const int k = wrap(kk, nz);
    const std::ptrdiff_t zm = (wrap(k - 1, nz) - k) * sz, zp = (wrap(k + 1, nz) - k) * sz;
    for (std::int64_t jj = first[1]; jj <= last[1]; ++jj) {
      const int j = wrap(jj, ny);
      const std::ptrdiff_t ym = (wrap(j - 1, ny) - j) * sy, yp = (wrap(j + 1, ny) - j) * sy;
      for (std::int64_t ii = first[0]; ii <= last[0]; ++ii) {
        const int i = wrap(ii, nx);
        const std::ptrdiff_t xm = (wrap(i - 1, nx) - i) * sx, xp = (wrap(i + 1, nx) - i) * sx;
        const int* c = scaled.data() + map.offset(i, j, k);
        const int m0 = *c;
        if (m0 <= 0) continue;
        // Strictly above the neighbours before it in storage order, not
        // below those after it.
        const bool peak = m0 > c[zm] && m0 > c[zm + xm] && m0 > c[zm + xp] && m0 > c[zm + ym] && m0 > c[zm + yp] &&
                          m0 > c[ym + xm] && m0 > c[ym] && m0 > c[ym + xp] && m0 > c[xm] && m0 >= c[xp] &&
                          m0 >= c[yp + xm] && m0 >= c[yp] && m0 >= c[yp + xp] && m0 >= c[zp] &&
                          m0 >= c[zp + xm] && m0 >= c[zp + xp] && m0 >= c[zp + ym] && m0 >= c[zp + yp];
        if (peak) found.push_back({10 * ((m0 + 9) / 10) - 10, i, j, k});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.floor > b.floor; });
  for (const Candidate& cand : found) {
    const Vector3 q = into_asymmetric_unit(peak_position(map, cand.i, cand.j, cand.k), group);
    list_unique(q, rho(cand.i, cand.j, cand.k), group, cell, npeaks, peaks);
    if (npeaks == wanted) return;
  }
}

}  // namespace qv::density_maps
