#include "library/density_maps/map_resampling.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/density_maps/map_statistics.h"

namespace qv::density_maps {

namespace {

constexpr float tol = 1.0e-5f;

std::string extents_text(int a, int b, int c) {
  return std::to_string(a) + " x " + std::to_string(b) + " x " + std::to_string(c);
}

bool check_grid(const char* who, const Map_View<const float>& rho, const std::array<int, 3>& grid) {
  if (!check_map_size(rho.count())) return false;
  if (grid[0] != rho.nx() || grid[1] != rho.ny() || grid[2] != rho.nz()) {
    lib::Set_Error(Maps_Error_State, std::string(who) + ": the grid " + extents_text(grid[0], grid[1], grid[2]) +
                                         " differs from the extents of Rho " +
                                         extents_text(rho.nx(), rho.ny(), rho.nz()));
    return false;
  }
  return true;
}

// One axis of the resampled grid: for each sample the lower and upper
// corner indices of its cell and the fraction in the cell.
struct Axis_Sample {
  int lo, hi;
  float t;
};

// Folds c into [0, 1]: within 1.0e-5 of 0 it is 0, within 1.0e-5 of 1 it is
// 1, otherwise c minus the largest integer not above it (for c in (-1, 2)
// the same as adding 1 to a negative c and subtracting 1 from a c above 1).
float fold_into_cell(float c) {
  if (std::fabs(c) <= tol) return 0.0f;
  if (std::fabs(c - 1.0f) <= tol) return 1.0f;
  c -= std::floor(c);
  if (std::fabs(c) <= tol) return 0.0f;
  if (std::fabs(c - 1.0f) <= tol) return 1.0f;
  return c;
}

std::vector<Axis_Sample> axis_samples(float first, float second, int n) {
  std::vector<Axis_Sample> out(static_cast<std::size_t>(n) + 1);
  const float step = std::fabs(second - first) / static_cast<float>(n);
  const float fn = static_cast<float>(n);
  for (int i = 1; i <= n + 1; ++i) {
    const float c = fold_into_cell(first + static_cast<float>(i - 1) * step);
    // Cell L covers ((L - 1)/n, L/n]; a coordinate within 1.0e-5 of a grid
    // line lies in the cell that starts there.
    const float g = std::round(c * fn);
    int L;
    if (std::fabs(c - g / fn) <= tol)
      L = static_cast<int>(g) + 1;
    else
      L = std::max(1, static_cast<int>(std::ceil(c * fn)));
    float t = (c - static_cast<float>(L - 1) / fn) * fn;
    if (std::fabs(t) <= tol) t = 0.0f;
    // Corner indices modulo n + 1, 0 standing for 1.
    const int lo = L % (n + 1), hi = (L + 1) % (n + 1);
    out[static_cast<std::size_t>(i - 1)] = {lo == 0 ? 1 : lo, hi == 0 ? 1 : hi, t};
  }
  return out;
}

}  // namespace

void Resample_Rho_Box(Map_View<const float> rho, const std::array<int, 3>& grid, const std::array<float, 6>& box,
                      Map_View<float> out) {
  if (!check_grid("Resample_Rho_Box", rho, grid)) return;
  const int nx = rho.nx(), ny = rho.ny(), nz = rho.nz();
  if (out.nx() != nx + 1 || out.ny() != ny + 1 || out.nz() != nz + 1) {
    lib::Set_Error(Maps_Error_State, "Resample_Rho_Box: the resampled map is " +
                                         extents_text(out.nx(), out.ny(), out.nz()) + ", not " +
                                         extents_text(nx + 1, ny + 1, nz + 1));
    return;
  }
  for (float b : box)
    if (!std::isfinite(b)) {
      lib::Set_Error(Maps_Error_State, "Resample_Rho_Box: a box limit is not finite");
      return;
    }
  const bool unit_box = std::fabs(box[0]) <= tol && std::fabs(box[2]) <= tol && std::fabs(box[4]) <= tol &&
                        std::fabs(box[1] - 1.0f) <= tol && std::fabs(box[3] - 1.0f) <= tol &&
                        std::fabs(box[5] - 1.0f) <= tol;
  if (unit_box) {
    // The map itself, its first plane repeated at each far face.
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j) {
        const float* src = &rho(1, j <= ny ? j : 1, k <= nz ? k : 1);
        float* dst = &out(1, j, k);
        for (int i = 0; i < nx; ++i) dst[i] = src[i];
        dst[nx] = src[0];
      }
    return;
  }
  const std::vector<Axis_Sample> ax = axis_samples(box[0], box[1], nx);
  const std::vector<Axis_Sample> ay = axis_samples(box[2], box[3], ny);
  const std::vector<Axis_Sample> az = axis_samples(box[4], box[5], nz);
  for (int k = 1; k <= nz + 1; ++k) {
    const Axis_Sample& z = az[static_cast<std::size_t>(k - 1)];
    for (int j = 1; j <= ny + 1; ++j) {
      const Axis_Sample& y = ay[static_cast<std::size_t>(j - 1)];
      const float* p00 = &rho(1, y.lo, z.lo);
      const float* p01 = &rho(1, y.lo, z.hi);
      const float* p10 = &rho(1, y.hi, z.lo);
      const float* p11 = &rho(1, y.hi, z.hi);
      float* dst = &out(1, j, k);
      for (int i = 0; i <= nx; ++i) {
        const Axis_Sample& x = ax[static_cast<std::size_t>(i)];
        const int a = x.lo - 1, b = x.hi - 1;
        dst[i] = Trilinear_Interp(x.t, y.t, z.t, p00[a], p01[a], p10[a], p11[a], p00[b], p01[b], p10[b], p11[b]);
      }
    }
  }
}

void Get_Rho_Section(Map_View<const float> rho, const std::array<int, 3>& grid, int axis, int index,
                     const std::array<float, 4>& limits, const std::array<int, 2>& points,
                     lib::Matrix_View<float> section) {
  for (int c = 1; c <= section.cols(); ++c)
    for (int r = 1; r <= section.rows(); ++r) section(r, c) = 0.0f;
  const int pu = points[0], pv = points[1];
  if (axis < 1 || axis > 3) {
    lib::Set_Error(Maps_Error_State, "Get_Rho_Section: axis code " + std::to_string(axis) + " is not 1, 2 or 3");
    return;
  }
  if (pu < 2 || pv < 2) {
    lib::Set_Error(Maps_Error_State, std::string("Get_Rho_Section: ") + (pu < 2 ? "pu = " : "pv = ") +
                                         std::to_string(pu < 2 ? pu : pv) + " is below 2");
    return;
  }
  if (section.rows() < pu || section.cols() < pv) {
    lib::Set_Error(Maps_Error_State, "Get_Rho_Section: the section array is " + std::to_string(section.rows()) +
                                         " x " + std::to_string(section.cols()) + ", smaller than pu x pv = " +
                                         std::to_string(pu) + " x " + std::to_string(pv));
    return;
  }
  if (!check_grid("Get_Rho_Section", rho, grid)) return;
  for (float b : limits)
    if (!std::isfinite(b)) {
      lib::Set_Error(Maps_Error_State, "Get_Rho_Section: a limit is not finite");
      return;
    }
  // The fixed axis and the two in-plane axes (0 x, 1 y, 2 z).
  static constexpr int fixed_of[3] = {2, 0, 1}, u_of[3] = {0, 1, 2}, v_of[3] = {1, 2, 0};
  const int n[3] = {rho.nx(), rho.ny(), rho.nz()};
  const int fa = fixed_of[axis - 1], ua = u_of[axis - 1], va = v_of[axis - 1];
  const int m = n[fa];
  int c = static_cast<int>(((static_cast<std::int64_t>(index) % (m + 1)) + (m + 1)) % (m + 1));
  if (c == 0) c = 1;
  const int nu = n[ua], nv = n[va];

  // The cell k of a coordinate in [0, 1), (k - 1)/N < u <= k/N, a u within
  // 1.0e-4 of a grid line taken in the cell that starts there; the upper
  // index k + 1, or 1 past the last cell.
  struct Cell {
    int lo, hi;
    float t;
  };
  auto cell_of = [](float u, int nn) {
    const float fn = static_cast<float>(nn);
    const float g = std::round(u * fn);
    int k;
    if (g < fn && std::fabs(u - g / fn) <= 1.0e-4f)
      k = static_cast<int>(g) + 1;
    else
      k = std::min(nn, std::max(1, static_cast<int>(std::ceil(u * fn))));
    const float t = (u - static_cast<float>(k - 1) / fn) * fn;
    return Cell{k, k + 1 == nn + 1 ? 1 : k + 1, t};
  };
  auto reduce = [](float v) {
    const float w = v + 10.0f;
    return w - std::floor(w);
  };
  auto at = [&](int iu, int iv) {
    int idx[3];
    idx[fa] = c;
    idx[ua] = iu;
    idx[va] = iv;
    return rho(idx[0], idx[1], idx[2]);
  };
  const float umin = limits[0], vmin = limits[1], umax = limits[2], vmax = limits[3];
  for (int i = 1; i <= pu; ++i) {
    const float u = reduce(umin + static_cast<float>(i - 1) * (umax - umin) / static_cast<float>(pu - 1));
    const Cell cu = cell_of(u, nu);
    for (int j = 1; j <= pv; ++j) {
      const float v = reduce(vmin + static_cast<float>(j - 1) * (vmax - vmin) / static_cast<float>(pv - 1));
      const Cell cv = cell_of(v, nv);
      section(i, j) = Bilinear_Interp(cu.t, cv.t, at(cu.lo, cv.lo), at(cu.lo, cv.hi), at(cu.hi, cv.lo),
                                      at(cu.hi, cv.hi));
    }
  }
}

}  // namespace qv::density_maps
