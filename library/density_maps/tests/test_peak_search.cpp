/*
 * Checks the peak search, the fit of a peak position and the listing of symmetry-unique peaks, on
 * Gaussian maps with known centres, on reference structures with cctbx peak lists and on refused
 * input. search_by_passes repeats the search with falling thresholds and must fill the same array
 * as Search_Rho_Peaks, while sym_distance measures between sites without the listing code. A peak
 * is a column of four floats: the position in fractions of the cell and the height in the original
 * map. np carries the number wanted into a search and the number found out of it, so it must be
 * set again before the next one.
 */
#include "library/density_maps/peak_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/density_maps/tests/reference_files.h"
#include "library/geometry/rotations.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/structure/cell.h"

namespace qv::density_maps {
namespace {

using Vector3 = math3d::Vector3<float>;
using testing::Reference_Structure;

std::string message() { return std::string(Maps_Error_State.message.trimmed()); }

cell::Cell_Type make_cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  cell::Cell_Type cell;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cell);
  return cell;
}

symmetry::SpaceGroup_Type make_group(const std::string& symbol) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(symbol, g);
  // This is EXPECT because a fatal assertion cannot stand in a function that returns a value.
  // After a failure the group is still returned and the caller goes on with it.
  EXPECT_GE(g.Multiplicity, 1) << symbol;
  return g;
}

// Shortest distance in angstrom between a and any operator image of b,
// lattice translations included.
double sym_distance(const std::array<double, 3>& a, const std::array<double, 3>& b, const symmetry::SpaceGroup_Type& g,
                    const cell::Cell_Type& cell) {
  double best = 1e30;
  for (const auto& op : g.Ops) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i) {
      // The image is the translation plus the rotation matrix times b. The matrix counts from 1
      // and the arrays from 0.
      y[static_cast<std::size_t>(i)] = op.Translation[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j) y[static_cast<std::size_t>(i)] += op.Rotation(i + 1, j + 1) * b[static_cast<std::size_t>(j)];
    }
    math3d::Vector3<double> d{};
    for (std::size_t i = 0; i < 3; ++i) {
      d[i] = y[i] - a[i];
      // Subtracting the nearest integer moves each difference to between -0.5 and 0.5, which
      // accounts for lattice translations: 0.96 becomes -0.04.
      d[i] -= std::round(d[i]);
    }
    best = std::min(best, geometry::Calc_Frac_Distance(math3d::Vector3<double>{}, d, cell));
  }
  return best;
}

// A map of sum h exp(-|x - c|^2 / (2 s^2)) over the periodic images, with x
// in grid steps.
struct Blob {
  // Centres count from 0, so a blob at x = 4 peaks at the 1-based grid index 5. The width s is in
  // grid steps as well, the same along each axis.
  double h, x, y, z, s;
};
std::vector<float> blob_map(int nx, int ny, int nz, const std::vector<Blob>& blobs) {
  std::vector<float> m(static_cast<std::size_t>(nx * ny * nz));
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        double v = 0;
        // Only the images one cell away on each side are added. Those left out lie at least about
        // one extent off: with 10 steps and s = 1.4 they contribute below 1e-11 of the height.
        for (const Blob& b : blobs)
          for (int t = -1; t <= 1; ++t)
            for (int u = -1; u <= 1; ++u)
              for (int w = -1; w <= 1; ++w) {
                const double dx = i - b.x + t * nx, dy = j - b.y + u * ny, dz = k - b.z + w * nz;
                v += b.h * std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * b.s * b.s));
              }
        m[static_cast<std::size_t>(i + nx * (j + ny * k))] = static_cast<float>(v);
      }
  return m;
}

// The position fit takes an integer map. Rounding costs digits on small values, which is why the
// fit tests below use heights of 50000.
std::vector<int> integer_map(const std::vector<float>& m) {
  std::vector<int> out(m.size());
  for (std::size_t i = 0; i < m.size(); ++i) out[i] = static_cast<int>(std::lround(m[i]));
  return out;
}

TEST(CalcPeakPosition, QuadraticLogarithmGivesTheShift) {
  const int nx = 16, ny = 12, nz = 10;
  // Grid point (5, 6, 7) is at 0-based (4, 5, 6); the maximum 0.3, -0.2, 0.1
  // steps from it.
  const auto m = integer_map(blob_map(nx, ny, nz, {{50000, 4.3, 4.8, 6.1, 1.4}}));
  // The logarithm of a Gaussian is a quadratic, so a fit to logarithms recovers the shift up to
  // the rounding to integers. That is what allows a tolerance of 0.005 steps.
  const Vector3 x = Calc_Peak_Position(Map_View<const int>(m, nx, ny, nz), 5, 6, 7);
  EXPECT_NEAR(x[0], (4 + 0.3) / nx, 0.005 / nx);
  EXPECT_NEAR(x[1], (5 - 0.2) / ny, 0.005 / ny);
  EXPECT_NEAR(x[2], (6 + 0.1) / nz, 0.005 / nz);
}

TEST(CalcPeakPosition, EdgeCases) {
  const int n = 16;
  // Worked for n = 16: a centre at -0.5 is x = -0.03125, returned as 0.96875. A centre at -0.01
  // would wrap to 0.999375, which is within 0.001 of 1 and so becomes 0. In the third case the
  // shift along y is too long, and the shift of 0.3 along x is dropped with it.
  const struct {
    const char* what;
    Blob blob;
    int i, j, k;
    Vector3 want;
  } cases[] = {
      {"wraps below the origin", {50000, -0.5, 8, 8, 1.4}, 1, 9, 9, {1.0f - 0.5f / n, 0.5f, 0.5f}},
      {"within 0.001 of 1 becomes 0", {50000, -0.01, 8, 8, 1.4}, 1, 9, 9, {0.0f, 0.5f, 0.5f}},
      {"a shift of 1.2 steps along y keeps the grid point", {50000, 8.3, 9.2, 8, 1.4}, 9, 9, 9, {0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = integer_map(blob_map(n, n, n, {c.blob}));
    const Vector3 x = Calc_Peak_Position(Map_View<const int>(m, n, n, n), c.i, c.j, c.k);
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(x[a], c.want[a], 0.003 / n) << a;
  }
  // A flat block is singular: the grid point itself.
  const std::vector<int> flat(512, 7);
  const Vector3 x = Calc_Peak_Position(Map_View<const int>(flat, 8, 8, 8), 3, 4, 5);
  EXPECT_EQ(x, (Vector3{0.25f, 0.375f, 0.5f}));
  // Values of 0 and below count as 1.
  std::vector<int> a(512, 1), b(512, 1);
  // b gets -40 and 0 at places where a keeps 1. The multiples of 7 are set to 90 in both maps
  // last, so they agree there whatever was written before.
  for (std::size_t p = 0; p < 512; p += 3) b[p] = -40;
  for (std::size_t p = 1; p < 512; p += 11) b[p] = 0;
  for (std::size_t p = 0; p < 512; p += 7) a[p] = b[p] = 90;
  EXPECT_EQ(Calc_Peak_Position(Map_View<const int>(a, 8, 8, 8), 4, 4, 4),
            Calc_Peak_Position(Map_View<const int>(b, 8, 8, 8), 4, 4, 4));
}

// The search as the passes of falling thresholds describe it, point by
// point, for comparison with the one-scan form of Search_Rho_Peaks.
int search_by_passes(const Map_View<const float>& rho, const symmetry::SpaceGroup_Type& g, const cell::Cell_Type& cell,
                     int wanted, lib::Matrix_View<float> peaks, bool absolute) {
  const int n[3] = {rho.nx(), rho.ny(), rho.nz()};
  float hi = -1e30f, lo = 1e30f;
  for (std::int64_t p = 0; p < rho.count(); ++p) {
    hi = std::max(hi, rho.data()[p]);
    lo = std::min(lo, rho.data()[p]);
  }
  // The largest absolute value becomes 1000, whichever its sign. The map must be finite and not 0
  // everywhere, because the refusals of the real search are not repeated here.
  const float scale = 1000.0f / std::max(hi, std::fabs(lo));
  std::vector<int> m(static_cast<std::size_t>(rho.count()));
  for (std::size_t p = 0; p < m.size(); ++p) {
    m[p] = static_cast<int>(std::lround(rho.data()[p] * scale));
    if (absolute) m[p] = std::abs(m[p]);
  }
  const Map_View<const int> map(m, n[0], n[1], n[2]);
  // Folds a 1-based index into 1 to nn, negative ones included: for nn = 12, index 0 becomes 12
  // and index 13 becomes 1.
  auto w = [](long i, int nn) { return static_cast<int>(((i - 1) % nn + nn) % nn + 1); };
  long first[3], last[3];
  for (int a = 0; a < 3; ++a) {
    const float l = g.Asym_Unit[0][a], h = g.Asym_Unit[1][a];
    // A limit of 0 is the 1-based index 1. Below 0 the scan starts one point early: for l = -0.25
    // and 8 points it starts at -2, while the limit itself is index -1.
    first[a] = std::lround(l * n[a]) + (l < 0 ? 0 : 1);
    // Capped at the extent, since an upper limit of 1 would otherwise add index n + 1, the image
    // of index 1.
    last[a] = std::min<long>(n[a], std::lround(h * n[a]) + 1);
  }
  for (int c = 1; c <= peaks.cols(); ++c)
    for (int r = 1; r <= 4; ++r) peaks(r, c) = 0;
  int count = 0;
  // A value is first taken in the pass of the largest multiple of 10 below it: 995 at 990, but 990
  // at 980. Later passes meet the same maximum again, and Add_Unique_Peak drops it as already
  // listed. Values of 0 and below are not taken in any pass.
  for (int t = 1000; t >= 0; t -= 10)
    for (long kk = first[2]; kk <= last[2]; ++kk)
      for (long jj = first[1]; jj <= last[1]; ++jj)
        for (long ii = first[0]; ii <= last[0]; ++ii) {
          const int i = w(ii, n[0]), j = w(jj, n[1]), k = w(kk, n[2]);
          const int m0 = map(i, j, k);
          if (m0 <= t) continue;
          bool peak = true;
          for (int c = -1; c <= 1 && peak; ++c)
            for (int b = -1; b <= 1 && peak; ++b)
              for (int a = -1; a <= 1 && peak; ++a) {
                // Leaves out the centre and the 8 corners of the cube of 27, which leaves 18
                // neighbours.
                if ((a != 0 && b != 0 && c != 0) || (a == 0 && b == 0 && c == 0)) continue;
                const int v = map(w(i + a, n[0]), w(j + b, n[1]), w(k + c, n[2]));
                // Neighbours earlier in scan order must be lower, later ones may be equal. Of two
                // equal neighbours only the first can then be a peak; with >= on both sides a
                // plateau would give several, with > on both sides none.
                const bool before = c < 0 || (c == 0 && (b < 0 || (b == 0 && a < 0)));
                peak = before ? m0 > v : m0 >= v;
              }
          if (!peak) continue;
          const Vector3 x = Calc_Peak_Position(map, i, j, k);
          // The position is fitted on the scaled map, but the height comes from rho, so it keeps
          // its sign even when absolute values are searched.
          Add_Unique_Peak({x[0], x[1], x[2], rho(i, j, k)}, g, cell, count, peaks);
          // Stopping as soon as the count is reached keeps the listing from being called on a full
          // array, as long as wanted is at most the number of columns.
          if (count == wanted) return count;
        }
  return count;
}

// Holds its own copy of the structure, so the views made on s.map stay valid while the vector of
// cases lives.
struct Reference_Case {
  Reference_Structure s;
  symmetry::SpaceGroup_Type g;
  cell::Cell_Type cell;
};

std::vector<Reference_Case> reference_cases() {
  std::vector<Reference_Case> out;
  for (auto& s : testing::read_reference_structures()) {
    Reference_Case c{s, make_group(s.symbol), make_cell(s.lengths[0], s.lengths[1], s.lengths[2], s.angles[0], s.angles[1], s.angles[2])};
    out.push_back(std::move(c));
  }
  return out;
}

// The grid point (0-based, as fractions) whose value a listed peak carries:
// the one within a step of its position that holds its height.
std::array<double, 3> grid_point_of(const std::array<double, 4>& p, const Map_View<const float>& rho) {
  const int n[3] = {rho.nx(), rho.ny(), rho.nz()};
  for (int dk = -1; dk <= 1; ++dk)
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        const int d[3] = {di, dj, dk};
        int g[3];
        for (int a = 0; a < 3; ++a) {
          const long i = std::lround(p[static_cast<std::size_t>(a)] * n[a]) + d[a];
          g[a] = static_cast<int>(((i % n[a]) + n[a]) % n[a]);
        }
        // Exact comparison works because the search copies the height out of the map unchanged.
        // The first match of the 27 candidates wins. With no match the result is -1 in each
        // component, which the caller detects from the first one.
        if (rho(g[0] + 1, g[1] + 1, g[2] + 1) == static_cast<float>(p[3]))
          return {static_cast<double>(g[0]) / n[0], static_cast<double>(g[1]) / n[1], static_cast<double>(g[2]) / n[2]};
      }
  return {-1, -1, -1};
}

TEST(SearchRhoPeaks, AgreesWithCctbxPeakSearch) {
  const auto cases = reference_cases();
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    const auto& s = c.s;
    SCOPED_TRACE(s.name);
    const Map_View<const float> rho(s.map, s.grid[0], s.grid[1], s.grid[2]);
    // Enough peaks to hold every band down to below cctbx's 30th.
    const int wanted = 400;
    std::vector<float> store(4 * wanted);
    const lib::Matrix_View<float> peaks(store, 4, wanted);
    int np = wanted;
    Search_Rho_Peaks(rho, c.g, c.cell, np, peaks);
    ASSERT_FALSE(Maps_Error_State.flag) << message();
    std::vector<std::array<double, 4>> ours;
    for (int p = 1; p <= np; ++p) ours.push_back({peaks(1, p), peaks(2, p), peaks(3, p), peaks(4, p)});

    // Band order, positions in the asymmetric unit, heights of grid points.
    float top = 0;
    // Taken over absolute values, as in the search, so that 1000 / top is the scale the search
    // used.
    for (float v : s.map) top = std::max(top, std::fabs(v));
    int band = 1000;
    std::vector<std::array<double, 3>> grid;
    for (const auto& p : ours) {
      const int m0 = static_cast<int>(std::lround(static_cast<float>(p[3]) * (1000.0f / top)));
      // Recovers the threshold at which a peak was taken: 995 gives (1004 / 10) * 10 - 10 = 990,
      // and 990 gives 980. From peak to peak this may stay or fall, but not rise.
      const int b = 10 * ((m0 + 9) / 10) - 10;
      EXPECT_LE(b, band);
      band = b;
      for (int a = 0; a < 3; ++a) {
        EXPECT_GE(p[static_cast<std::size_t>(a)], c.g.Asym_Unit[0][a]);
        EXPECT_LE(p[static_cast<std::size_t>(a)], c.g.Asym_Unit[1][a] + 1e-5);
      }
      grid.push_back(grid_point_of(p, rho));
      EXPECT_GE(grid.back()[0], 0.0) << "no grid point within a step holds the height " << p[3];
    }

    // The same unique peaks as cctbx, for its N highest and our N highest
    // (by height), N the number of atoms and then 20 (or all that cctbx
    // lists): the atoms' peaks at positions within 0.05 angstrom of an image
    // of the other's; the weak ripples (4 to 6 % of the maximum, 35 to 60
    // units of the map scaled to 1000, so that their logarithms and the fits
    // on them have two digits) at the same grid maximum, within a step of
    // an image of the other's grid point. The searches differ by design on
    // weak maxima, which the test sets aside and counts: cctbx (level 1)
    // compares a point with its 6 face neighbours in the real map, this
    // search with the 18 of its 19-point block in the scaled map, where a
    // ripple may tie with a neighbour.
    const float scale = 1000.0f / top;
    // Takes 0-based indices, folds them into the cell and adds 1 for the view, so neighbours of
    // points on a cell face can be asked for directly.
    auto at = [&](int i, int j, int k) {
      auto w = [](int x, int n) { return ((x % n) + n) % n + 1; };
      return rho(w(i, s.grid[0]), w(j, s.grid[1]), w(k, s.grid[2]));
    };
    auto block_maximum = [&](int i, int j, int k) {  // 0-based grid point
      const long m0 = std::lround(at(i, j, k) * scale);
      for (int cc = -1; cc <= 1; ++cc)
        for (int b = -1; b <= 1; ++b)
          for (int a = -1; a <= 1; ++a) {
            if ((a != 0 && b != 0 && cc != 0) || (a == 0 && b == 0 && cc == 0)) continue;
            const bool before = cc < 0 || (cc == 0 && (b < 0 || (b == 0 && a < 0)));
            const long v = std::lround(at(i + a, j + b, k + cc) * scale);
            // The negation of the acceptance rule in search_by_passes, with the same order of
            // neighbours. The two must be changed together.
            if (before ? m0 <= v : m0 < v) return false;
          }
      return true;
    };
    auto face_maximum = [&](const std::array<double, 3>& x) {
      int g[3];
      // x comes from grid_point_of and is an exact multiple of the grid step, so rounding only
      // restores its index.
      for (int a = 0; a < 3; ++a) g[a] = static_cast<int>(std::lround(x[static_cast<std::size_t>(a)] * s.grid[a]));
      const float v = at(g[0], g[1], g[2]);
      return v > at(g[0] - 1, g[1], g[2]) && v > at(g[0] + 1, g[1], g[2]) && v > at(g[0], g[1] - 1, g[2]) &&
             v > at(g[0], g[1] + 1, g[2]) && v > at(g[0], g[1], g[2] - 1) && v > at(g[0], g[1], g[2] + 1);
    };
    // Length of one step along all three axes at once. Two grid points within 1.01 of it count as
    // the same maximum; the extra 1 % covers rounding.
    const double step = geometry::Calc_Frac_Distance(
        math3d::Vector3<double>{}, math3d::Vector3<double>{1.0 / s.grid[0], 1.0 / s.grid[1], 1.0 / s.grid[2]}, c.cell);
    std::vector<std::array<double, 3>> their_grid;
    // The entries 4 to 6 of a cctbx peak are its 0-based grid indices, while 0 to 2 are its fitted
    // position.
    for (const auto& q : s.peaks) their_grid.push_back({q[4] / s.grid[0], q[5] / s.grid[1], q[6] / s.grid[2]});
    auto nearest = [&](const std::array<double, 3>& x, const std::vector<std::array<double, 3>>& list) {
      double d = 1e30;
      for (const auto& y : list) d = std::min(d, sym_distance(x, y, c.g, c.cell));
      return d;
    };
    std::vector<std::size_t> order(ours.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The search lists peaks by band and in scan order within a band, so a later one may be up to
    // 9 scaled units higher. Ranking against cctbx needs an order by true height.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ours[a][3] > ours[b][3]; });
    // our_sites and grid stay in listing order, so a rank r must go through order[r] before it
    // indexes either of them.
    std::vector<std::array<double, 3>> our_sites;
    for (const auto& p : ours) our_sites.push_back({p[0], p[1], p[2]});
    const std::size_t n_atoms = s.atoms.size();
    const std::size_t n = std::min<std::size_t>(20, std::min(s.peaks.size(), ours.size()));
    // Makes sure that the loop below reaches all atoms, and that the first n_atoms entries of ours
    // exist where they are read after it.
    ASSERT_GE(n, n_atoms);
    int aside_theirs = 0, aside_ours = 0;
    double worst_atom = 0, worst_ripple = 0;
    for (std::size_t r = 0; r < n; ++r) {
      const auto& ref = s.peaks[r];
      if (r < n_atoms) {
        const double d = nearest({ref[0], ref[1], ref[2]}, our_sites);
        EXPECT_LE(d, 0.05) << "cctbx peak " << r + 1;
        worst_atom = std::max(worst_atom, d);
        // The list holds this one cctbx peak only, so for the atoms the ranks must agree too: our
        // r-th highest has to be the r-th of cctbx.
        EXPECT_LE(nearest(our_sites[order[r]], {{ref[0], ref[1], ref[2]}}), 0.05) << "our peak " << r + 1;
        continue;
      }
      worst_ripple = std::max(worst_ripple, nearest({ref[0], ref[1], ref[2]}, our_sites));
      // A cctbx maximum without a partner in our list is accepted only if it fails the
      // 18-neighbour rule on the scaled map, which explains its absence. The check further down
      // does the reverse with the 6 face neighbours.
      if (nearest(their_grid[r], grid) > 1.01 * step) {
        EXPECT_FALSE(block_maximum(static_cast<int>(ref[4]), static_cast<int>(ref[5]), static_cast<int>(ref[6])))
            << "cctbx peak " << r + 1 << " is a maximum of the scaled map, but not among ours";
        ++aside_theirs;
      }
      if (nearest(grid[order[r]], their_grid) > 1.01 * step) {
        EXPECT_FALSE(face_maximum(grid[order[r]])) << "our peak " << r + 1 << " is a maximum of the map, but not among cctbx's";
        ++aside_ours;
      }
    }
    // The worst distance of the ripples and the two counts are only printed; no limit is set on
    // them.
    std::printf("%s: %d peaks (cctbx %zu); atoms' peaks within %.3f A, ripples' within %.3f A; of the %zu highest "
                "set aside %d of cctbx's and %d of ours\n",
                s.name.c_str(), np, s.peaks.size(), worst_atom, worst_ripple, n, aside_theirs, aside_ours);
    // Every atom within 0.05 angstrom of one of the first peaks.
    for (const auto& atom : s.atoms) {
      double best = 1e30;
      for (std::size_t p = 0; p < n_atoms; ++p)
        best = std::min(best, sym_distance(atom, {ours[p][0], ours[p][1], ours[p][2]}, c.g, c.cell));
      EXPECT_LE(best, 0.05) << atom[0] << " " << atom[1] << " " << atom[2];
    }

    // The one scan gives what the 101 passes give.
    for (int w : {wanted, 20, 1}) {
      // Small counts test the early stop: with 20 or 1 wanted, both searches must break off at the
      // same peak.
      for (bool absolute : {false, true}) {
        std::vector<float> a(4 * static_cast<std::size_t>(w)), b(a.size());
        int na = w;
        Search_Rho_Peaks(rho, c.g, c.cell, na, lib::Matrix_View<float>(a, 4, w), absolute);
        EXPECT_EQ(search_by_passes(rho, c.g, c.cell, w, lib::Matrix_View<float>(b, 4, w), absolute), na);
        // Exact equality is possible because both searches fit and list the same grid points in
        // the same order. The columns after the last peak are compared as well.
        EXPECT_EQ(a, b) << "W = " << w << (absolute ? ", absolute values" : "");
      }
    }
  }
}

TEST(SearchRhoPeaks, SingleGaussianInP1) {
  const int nx = 20, ny = 24, nz = 16;
  const auto m = blob_map(nx, ny, nz, {{10.0, 7.37, 11.81, 3.22, 1.6}});
  const auto g = make_group("P 1");
  const auto cell = make_cell(10, 12, 8);
  // Three columns filled with -1 for one wanted peak: the search must clear the columns it was not
  // asked to fill.
  std::vector<float> store(4 * 3, -1.0f);
  int np = 1;
  Search_Rho_Peaks(Map_View<const float>(m, nx, ny, nz), g, cell, np, lib::Matrix_View<float>(store, 4, 3));
  ASSERT_EQ(np, 1);
  EXPECT_NEAR(store[0] * nx, 7.37, 0.02);
  EXPECT_NEAR(store[1] * ny, 11.81, 0.02);
  EXPECT_NEAR(store[2] * nz, 3.22, 0.02);
  // (7, 12, 3) is the 0-based grid point nearest to the centre. The height is the map value there,
  // not the height of 10 at the fitted maximum.
  EXPECT_EQ(store[3], m[static_cast<std::size_t>(7 + nx * (12 + ny * 3))]);
  for (std::size_t p = 4; p < store.size(); ++p) EXPECT_EQ(store[p], 0.0f);  // columns beyond the count
}

TEST(SearchRhoPeaks, SiteOnBothSidesOfACellFaceIsListedOnce) {
  // Two maxima 0.08 angstrom apart across the face x = 0 of a 10 angstrom
  // cell, at x = 0.004 and 0.996: one site.
  const int nx = 250, ny = 10, nz = 10;
  const auto m = blob_map(nx, ny, nz, {{10.0, 1.0, 5.0, 5.0, 0.5}, {10.0, 249.0, 5.0, 5.0, 0.5}});
  std::vector<float> store(4 * 5);
  int np = 5;
  Search_Rho_Peaks(Map_View<const float>(m, nx, ny, nz), make_group("P 1"), make_cell(10, 10, 10), np,
                   lib::Matrix_View<float>(store, 4, 5));
  ASSERT_EQ(np, 1);
  // Both maxima fall into the same band, and the one at x = 0.004 comes first in the scan, so it
  // is the one kept.
  EXPECT_NEAR(store[0], 0.004, 0.002);
}

TEST(SearchRhoPeaks, AbsoluteValuesFindADeepMinimum) {
  const int n = 16;
  const auto m = blob_map(n, n, n, {{-2.0, 4.0, 5.0, 6.0, 1.5}, {1.0, 11.0, 10.0, 9.0, 1.5}});
  const auto g = make_group("P 1");
  const auto cell = make_cell(8, 8, 8);
  std::vector<float> store(4 * 4);
  int np = 4;
  Search_Rho_Peaks(Map_View<const float>(m, n, n, n), g, cell, np, lib::Matrix_View<float>(store, 4, 4), true);
  // The minimum of -2 scales to 1000 and the maximum of 1 to about 500, so the minimum is listed
  // first, with its negative height.
  ASSERT_EQ(np, 2);
  EXPECT_NEAR(store[0], 4.0 / n, 0.01 / n);
  EXPECT_FLOAT_EQ(store[3], m[static_cast<std::size_t>(4 + n * (5 + n * 6))]);
  EXPECT_LT(store[3], -1.9f);
  EXPECT_GT(store[7], 0.9f);
  // The first search left 2 in np, so the number wanted is set again. Without absolute values the
  // minimum is negative in the scaled map and cannot be a peak.
  np = 4;
  Search_Rho_Peaks(Map_View<const float>(m, n, n, n), g, cell, np, lib::Matrix_View<float>(store, 4, 4));
  ASSERT_EQ(np, 1);
  EXPECT_GT(store[3], 0.9f);
}

TEST(SearchRhoPeaks, PlateauGivesOnePeakAtItsFirstPoint) {
  std::vector<float> m(8 * 8 * 8, 0.0f);
  // Two equal points side by side along x, at 3 and 4 steps. The second has an equal neighbour
  // before it and is passed over.
  m[3 + 8 * (4 + 8 * 5)] = 5.0f;
  m[4 + 8 * (4 + 8 * 5)] = 5.0f;
  std::vector<float> store(4 * 3);
  int np = 3;
  Search_Rho_Peaks(Map_View<const float>(m, 8, 8, 8), make_group("P 1"), make_cell(8, 8, 8), np,
                   lib::Matrix_View<float>(store, 4, 3));
  ASSERT_EQ(np, 1);
  // Fitted from the first point (3 steps), the position lies on its side of
  // the plateau's middle (3.5 steps).
  EXPECT_GE(store[0] * 8, 3.0f);
  EXPECT_LT(store[0] * 8, 3.5f);
}

TEST(SearchRhoPeaks, Refusals) {
  const auto p1 = make_group("P 1");
  const auto cell = make_cell(8, 8, 8);
  const std::vector<float> good = blob_map(8, 8, 8, {{1.0, 3.0, 3.0, 3.0, 1.0}});
  std::vector<float> zero(512, 0.0f), nan = good, inf = good;
  nan[17] = std::numeric_limits<float>::quiet_NaN();
  inf[200] = -std::numeric_limits<float>::infinity();
  // A default-constructed group holds no operators, which is the condition the fifth case needs.
  const symmetry::SpaceGroup_Type none;
  const struct {
    const std::vector<float>* map;
    const symmetry::SpaceGroup_Type* g;
    int wanted, rows, cols;
    const char* text;
  } cases[] = {
      {&good, &p1, 0, 4, 3, "Search_Rho_Peaks: the number of peaks wanted is 0"},
      {&good, &p1, -2, 4, 3, "Search_Rho_Peaks: the number of peaks wanted is -2"},
      {&good, &p1, 4, 4, 3, "Search_Rho_Peaks: 4 peaks wanted, but the peak array has 3 columns"},
      {&good, &p1, 2, 3, 3, "Search_Rho_Peaks: the peak array has fewer than 4 rows"},
      {&good, &none, 2, 4, 3, "Search_Rho_Peaks: the space group lists no operators"},
      {&zero, &p1, 2, 4, 3, "Search_Rho_Peaks: the map is 0 everywhere"},
      {&nan, &p1, 2, 4, 3, "Search_Rho_Peaks: the map holds a value that is not finite"},
      {&inf, &p1, 2, 4, 3, "Search_Rho_Peaks: the map holds a value that is not finite"},
  };
  // The error state is not reset between the cases, so each refusal must replace the message
  // before it, and the text tells the cases apart. The fill of 9 shows that a refusal clears the
  // whole array, even one of 3 rows.
  for (const auto& c : cases) {
    std::vector<float> store(static_cast<std::size_t>(c.rows * c.cols), 9.0f);
    int np = c.wanted;
    Search_Rho_Peaks(Map_View<const float>(*c.map, 8, 8, 8), *c.g, cell, np, lib::Matrix_View<float>(store, c.rows, c.cols));
    EXPECT_EQ(np, 0) << c.text;
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    for (float v : store) EXPECT_EQ(v, 0.0f);
  }
  int np = 2;
  std::vector<float> store(8);
  // The extent of 0 along y is reported in the same words as by Calc_Rho_Statistics, without the
  // name of the search in front.
  Search_Rho_Peaks(Map_View<const float>(good, 8, 0, 8), p1, cell, np, lib::Matrix_View<float>(store, 4, 2));
  EXPECT_EQ(np, 0);
  EXPECT_EQ(message(), "Some dimension on Rho is zero");
}

TEST(AddUniquePeak, DistancesAcrossCellFaces) {
  const auto g = make_group("P 1");
  const auto cell = make_cell(10, 10, 10);
  // The distances from x = 0.004 in a 10 angstrom cell are 0.08, 0.2 and 0.24 angstrom for the
  // first three, which count as the same site, and 0.3 and 0.29 for the last two, which do not.
  // The limit lies between 0.24 and 0.29.
  const struct {
    float x;
    int want;
  } cases[] = {{0.996f, 1}, {0.024f, 1}, {0.98f, 1}, {0.034f, 2}, {0.975f, 2}};
  for (const auto& c : cases) {
    std::vector<float> store(8);
    const lib::Matrix_View<float> peaks(store, 4, 2);
    int np = 0;
    Add_Unique_Peak({0.004f, 0.3f, 0.3f, 5.0f}, g, cell, np, peaks);
    Add_Unique_Peak({c.x, 0.3f, 0.3f, 4.0f}, g, cell, np, peaks);
    EXPECT_EQ(np, c.want) << c.x;
  }
}

TEST(AddUniquePeak, NoImageOfAListedPeakIsListed) {
  for (const char* symbol : {"P 1 21/c 1", "P 42/m n m", "F m -3 m"}) {
    SCOPED_TRACE(symbol);
    const auto g = make_group(symbol);
    // Equal edges and right angles satisfy the metric of all three groups, monoclinic, tetragonal
    // and cubic.
    const auto cell = make_cell(6.1f, 6.1f, 6.1f);
    std::vector<float> store(4 * 4);
    const lib::Matrix_View<float> peaks(store, 4, 4);
    int np = 0;
    Add_Unique_Peak({0.13f, 0.21f, 0.37f, 3.0f}, g, cell, np, peaks);
    ASSERT_EQ(np, 1);
    // The listed position lies in the asymmetric unit.
    for (int a = 0; a < 3; ++a) {
      EXPECT_GE(peaks(a + 1, 1), g.Asym_Unit[0][a]);
      EXPECT_LE(peaks(a + 1, 1), g.Asym_Unit[1][a] + 1e-5f);
    }
    for (const auto& op : g.Ops)
      for (float shift : {-1.0f, 0.0f, 2.0f}) {
        Vector3 y = symmetry::Apply_SymOp_To_Point(op, {0.13f, 0.21f, 0.37f});
        // The shift goes to all three coordinates, so each operator image is also offered from one
        // cell below and two cells above.
        for (float& v : y) v += shift;
        Add_Unique_Peak({y[0], y[1], y[2], 1.0f}, g, cell, np, peaks);
      }
    EXPECT_EQ(np, 1);
    // Folds to (0.25, 0.5, 0.4), which is no image of the first site, so the count must grow. This
    // shows that the calls above were dropped for symmetry and not for some other reason.
    Add_Unique_Peak({1.25f, -0.5f, 0.4f, 1.0f}, g, cell, np, peaks);
    EXPECT_EQ(np, 2);
  }
}

TEST(AddUniquePeak, Refusals) {
  const auto g = make_group("P 1");
  const auto cell = make_cell(10, 10, 10);
  std::vector<float> store(8, 0.0f);
  const lib::Matrix_View<float> peaks(store, 4, 2);
  int np = 0;
  Reset_Maps_Error();
  Add_Unique_Peak({0.1f, 0.1f, 0.1f, 1.0f}, g, cell, np, peaks);
  Add_Unique_Peak({0.5f, 0.1f, 0.1f, 1.0f}, g, cell, np, peaks);
  ASSERT_EQ(np, 2);
  ASSERT_FALSE(Maps_Error_State.flag);
  Add_Unique_Peak({0.1f, 0.1f, 0.1f, 1.0f}, g, cell, np, peaks);  // an image: nothing to list
  EXPECT_FALSE(Maps_Error_State.flag);
  // The same full list took an image of a listed peak without an error, so the search for images
  // comes before the check for room. A new site is refused and the count stays at 2.
  Add_Unique_Peak({0.7f, 0.7f, 0.7f, 1.0f}, g, cell, np, peaks);
  EXPECT_EQ(np, 2);
  EXPECT_EQ(message(), "Add_Unique_Peak: the peak array is full (2 columns)");
  // A count beyond the two columns would make the comparison with listed peaks read past the
  // array, so it is refused.
  np = 3;
  Add_Unique_Peak({0.7f, 0.7f, 0.7f, 1.0f}, g, cell, np, peaks);
  EXPECT_EQ(message(), "Add_Unique_Peak: npeaks = 3 lies outside 0..2");
  // Back to a valid count, so that the missing operators are the only condition broken.
  np = 0;
  Add_Unique_Peak({0.7f, 0.7f, 0.7f, 1.0f}, symmetry::SpaceGroup_Type{}, cell, np, peaks);
  EXPECT_EQ(np, 0);
  EXPECT_EQ(message(), "Add_Unique_Peak: the space group lists no operators");
}

}  // namespace
}  // namespace qv::density_maps
