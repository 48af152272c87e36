#include "library/density_maps/isosurface.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/density_maps/data/cube_table_rows.h"

namespace qv::density_maps {

namespace {

using Vector3 = math3d::Vector3<float>;

// The corners each edge joins (first at the lower coordinate along it), and
// its midpoint.
constexpr int edge_corners[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                                     {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
constexpr float edge_midpoints[12][3] = {{0.5f, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0.5f, 0},
                                         {0.5f, 0, 1}, {1, 0.5f, 1}, {0.5f, 1, 1}, {0, 0.5f, 1},
                                         {0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}};

void refuse(const std::string& what) { lib::Set_Error(Maps_Error_State, "Calc_Isosurface_Mesh: " + what); }

// The periodic index 0..n-1 of grid index i (any integer, 1-based).
int wrap0(std::int64_t i, int n) {
  const std::int64_t r = (i - 1) % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

// One axis of the cube origins: from nint(lo n) - 1 to nint(hi n) + 1 in
// steps of s, (last - first + s)/s origins.
struct Axis {
  std::int64_t first = 0;
  std::int64_t count = 0;
  int n = 1;
  int step = 1;
  int step_mod = 0;  // step modulo n
  // The corner indices (0-based, wrapped) of origin number o.
  int lower(std::int64_t o) const { return wrap0(first + o * step, n); }
  int upper(std::int64_t o) const { return wrap0(first + o * step + step, n); }
  // The next corner index after index i, one step on.
  int advance(int i) const {
    i += step_mod;
    return i >= n ? i - n : i;
  }
};

Axis make_axis(float a, float b, int n, int step) {
  const float lo = std::min(a, b), hi = std::max(a, b);
  Axis ax;
  ax.n = n;
  ax.step = step;
  ax.step_mod = step % n;
  ax.first = std::llround(lo * static_cast<float>(n)) - 1;
  const std::int64_t last = std::llround(hi * static_cast<float>(n)) + 1;
  ax.count = (last - ax.first + step) / step;
  return ax;
}

// Most cubes one level of a call may visit: about a minute of work.
constexpr double max_cubes = 17179869184.0;  // 2^34

// The flags of corners 1..4 (bits 0..3) of the cubes over one column of
// the grid, at plane k (0-based): read from the map, or from the flags.
struct Map_Columns {
  const float *c00, *c10, *c11, *c01;
  std::ptrdiff_t sz;
  float level;
  int nibble(int k) const {
    const std::ptrdiff_t o = k * sz;
    return (c00[o] >= level) | (c10[o] >= level) << 1 | (c11[o] >= level) << 2 | (c01[o] >= level) << 3;
  }
};
struct Flag_Columns {
  const unsigned char *f00, *f10, *f11, *f01;
  int nibble(int k) const { return f00[k] | f10[k] << 1 | f11[k] << 2 | f01[k] << 3; }
};

// Where the points go: the list, its capacity, the running count ntr and
// the count of the current level.
struct Emitter {
  lib::Matrix_View<float> points;
  int capacity;
  bool triangles;
  float d[3];     // grid steps
  float fs[3];    // the steps as reals
  std::array<int, 3> s;
  int ntr;
  int* count;
};

// The cubes of one level: origins x slowest, z fastest.
template <class Columns_Of>
void scan_level(const Axis& ax, const Axis& ay, const Axis& az, Emitter& out, Columns_Of columns_of) {
  for (std::int64_t oi = 0; oi < ax.count; ++oi) {
    const int i0 = ax.lower(oi), i1 = ax.upper(oi);
    const float x0 = static_cast<float>(ax.first + oi * out.s[0] - 1) * out.d[0];
    for (std::int64_t oj = 0; oj < ay.count; ++oj) {
      const auto columns = columns_of(i0, i1, ay.lower(oj), ay.upper(oj));
      const float y0 = static_cast<float>(ay.first + oj * out.s[1] - 1) * out.d[1];
      // Corners 1..4 of a cube are corners 5..8 of the one below it.
      int low = columns.nibble(az.lower(0));
      int k1 = az.upper(0);
      for (std::int64_t ok = 0; ok < az.count; ++ok) {
        const int high = columns.nibble(k1);
        int c = low | high << 4;
        low = high;
        k1 = az.advance(k1);
        if (out.triangles ? c < 128 : c > 127) c = 255 - c;
        const Cube_Case_Row& row = Cube_Case_Table[static_cast<std::size_t>(c)];
        if (row.groups == 0) continue;
        const int p = Cube_Group_Points[static_cast<std::size_t>(row.type)];
        const float z0 = static_cast<float>(az.first + ok * out.s[2] - 1) * out.d[2];
        for (int g = 0; g < row.groups; ++g) {
          if (out.ntr > out.capacity - p) {
            lib::Set_Error(Maps_Error_State, "The number of points (ntr+" + std::to_string(p) +
                                                 ") is higher than Max_Points: " + std::to_string(out.capacity) + "!");
            break;
          }
          for (int e = g * p; e < (g + 1) * p; ++e) {
            const float* m = edge_midpoints[row.edges[static_cast<std::size_t>(e)] - 1];
            const int n = ++out.ntr;
            ++*out.count;
            out.points(1, n) = m[0] * out.fs[0] * out.d[0] + x0;
            out.points(2, n) = m[1] * out.fs[1] * out.d[1] + y0;
            out.points(3, n) = m[2] * out.fs[2] * out.d[2] + z0;
            out.points(4, n) = static_cast<float>(row.type);
          }
        }
      }
    }
  }
}

}  // namespace

void Set_Cube_Tables() {
  for (int c = 0; c < data::n_cube_rows; ++c) {
    Cube_Case_Row& row = Cube_Case_Table[static_cast<std::size_t>(c)];
    row.groups = data::cube_table_rows[c][0];
    row.type = data::cube_table_rows[c][1];
    for (int s = 0; s < 12; ++s) row.edges[static_cast<std::size_t>(s)] = data::cube_table_rows[c][s + 2];
  }
}

int Cube_Index(const std::array<int, 8>& flags, bool triangle_mode) {
  int c = 0;
  for (int n = 0; n < 8; ++n)
    if (flags[static_cast<std::size_t>(n)] != 0) c |= 1 << n;
  if (triangle_mode ? c < 128 : c > 127) c = 255 - c;
  return c;
}

std::array<int, 8> Cube_Corner_Flags(int index) {
  std::array<int, 8> f{};
  for (int n = 0; n < 8; ++n) f[static_cast<std::size_t>(n)] = (index >> n) & 1;
  return f;
}

Vector3 Edge_Midpoint(int edge) {
  if (edge < 1 || edge > 12) return {};
  const float* m = edge_midpoints[edge - 1];
  return {m[0], m[1], m[2]};
}

Vector3 Edge_Crossing_Point(int edge, float level, const std::array<float, 8>& values) {
  if (edge < 1 || edge > 12) return {};
  const float va = values[static_cast<std::size_t>(edge_corners[edge - 1][0] - 1)];
  const float vb = values[static_cast<std::size_t>(edge_corners[edge - 1][1] - 1)];
  const float t = std::fabs(vb - va) > 1.0e-5f ? (level - va) / (vb - va) : 0.5f;
  Vector3 p = Edge_Midpoint(edge);
  for (float& x : p)
    if (x == 0.5f) x = t;
  return p;
}

void Calc_Isosurface_Mesh(Map_View<const float> rho, const std::array<int, 3>& grid, int n_levels,
                          lib::Vector_View<const float> levels, std::string_view mode, lib::Vector_View<int> counts,
                          lib::Matrix_View<float> points, const std::optional<std::array<float, 6>>& box,
                          const std::optional<std::array<int, 3>>& steps) {
  Set_Cube_Tables();
  if (n_levels < 1) return;
  if (!check_map_size(rho.count())) return;
  const int nx = rho.nx(), ny = rho.ny(), nz = rho.nz();
  if (grid[0] != nx || grid[1] != ny || grid[2] != nz)
    return refuse("the grid " + std::to_string(grid[0]) + " x " + std::to_string(grid[1]) + " x " +
                  std::to_string(grid[2]) + " differs from the extents of Rho " + std::to_string(nx) + " x " +
                  std::to_string(ny) + " x " + std::to_string(nz));
  if (levels.size() < n_levels || counts.size() < n_levels)
    return refuse(std::to_string(n_levels) + " levels asked, " + std::to_string(levels.size()) + " levels and " +
                  std::to_string(counts.size()) + " counts given");
  const int capacity = Point_Capacity();
  if (points.rows() < 4 || points.cols() < capacity)
    return refuse("the point list is " + std::to_string(points.rows()) + " x " + std::to_string(points.cols()) +
                  ", smaller than 4 x " + std::to_string(capacity));
  const std::array<int, 3> s = steps.value_or(std::array<int, 3>{1, 1, 1});
  for (int a = 0; a < 3; ++a)
    if (s[static_cast<std::size_t>(a)] < 1)
      return refuse(std::string("the step along ") + "xyz"[a] + " is " + std::to_string(s[static_cast<std::size_t>(a)]) +
                    ", below 1");
  const std::array<float, 6> b = box.value_or(std::array<float, 6>{0, 1, 0, 1, 0, 1});
  for (float v : b)
    if (!(std::fabs(v) <= 1000.0f)) return refuse("a box limit is not finite or lies outside -1000..1000");

  const bool triangles = mode.size() >= 2 && ((mode[0] == 'T' && mode[1] == 'R') || (mode[0] == 't' && mode[1] == 'r'));
  const Axis ax = make_axis(b[0], b[1], nx, s[0]);
  const Axis ay = make_axis(b[2], b[3], ny, s[1]);
  const Axis az = make_axis(b[4], b[5], nz, s[2]);
  const double cubes = static_cast<double>(ax.count) * static_cast<double>(ay.count) * static_cast<double>(az.count);
  if (cubes > max_cubes)
    return refuse("the box holds " + std::to_string(cubes) + " cubes a level, more than 2^34");
  const float dx = 1.0f / static_cast<float>(nx), dy = 1.0f / static_cast<float>(ny), dz = 1.0f / static_cast<float>(nz);
  const float fsx = static_cast<float>(s[0]), fsy = static_cast<float>(s[1]), fsz = static_cast<float>(s[2]);
  const std::ptrdiff_t sy = nx, sz = static_cast<std::ptrdiff_t>(nx) * ny;
  const float* map = rho.data();

  for (int l = 1; l <= n_levels; ++l) counts(l) = 0;
  Emitter out{points, capacity, triangles, {dx, dy, dz}, {fsx, fsy, fsz}, s, 0, nullptr};
  // A box that covers much of the map is scanned on a copy of its flags
  // with z fastest, so that the cubes, taken z fastest, read memory in
  // order; a small box reads the map itself.
  const bool flag_copy = cubes >= 0.25 * static_cast<double>(rho.count());
  std::vector<unsigned char> flags(flag_copy ? static_cast<std::size_t>(rho.count()) : 0);
  for (int l = 1; l <= n_levels; ++l) {
    const float level = levels(l);
    out.count = &counts(l);
    if (flag_copy) {
      // flags[(i ny + j) nz + k] for the 0-based grid point (i, j, k),
      // transposed tile by tile.
      constexpr int tile = 32;
      for (int j = 0; j < ny; ++j)
        for (int kt = 0; kt < nz; kt += tile)
          for (int it = 0; it < nx; it += tile)
            for (int k = kt; k < std::min(kt + tile, nz); ++k) {
              const float* row = map + k * sz + j * sy;
              unsigned char* f = flags.data() + static_cast<std::ptrdiff_t>(j) * nz + k;
              for (int i = it; i < std::min(it + tile, nx); ++i)
                f[static_cast<std::ptrdiff_t>(i) * ny * nz] = row[i] >= level ? 1 : 0;
            }
      const std::ptrdiff_t fy = nz, fx = static_cast<std::ptrdiff_t>(ny) * nz;
      scan_level(ax, ay, az, out, [&](int i0, int i1, int j0, int j1) {
        return Flag_Columns{flags.data() + i0 * fx + j0 * fy, flags.data() + i1 * fx + j0 * fy,
                            flags.data() + i1 * fx + j1 * fy, flags.data() + i0 * fx + j1 * fy};
      });
    } else {
      scan_level(ax, ay, az, out, [&](int i0, int i1, int j0, int j1) {
        return Map_Columns{map + i0 + j0 * sy, map + i1 + j0 * sy, map + i1 + j1 * sy, map + i0 + j1 * sy, sz, level};
      });
    }
  }
}

}  // namespace qv::density_maps
