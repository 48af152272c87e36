/*
 * Finds unit cells that index the flagged shown points and stores the best one. The points and
 * their differences are sorted by length and gathered into directions, and triples of mean
 * direction vectors are inverted into candidate cells. Each candidate is reduced, raised to a
 * conventional cell where twofold axes allow it, and ranked by how near the indices of the
 * directions come to integers. Input and results pass through the shared tables of
 * reciprocal_input, so these must be filled before the call; the progress listing goes to unit 6.
 */
#include "visualiser/reciprocal_geometry/cell_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/core/views.h"
#include "library/instruments/ub_info.h"
#include "library/math/math3d.h"
#include "library/math/number_theory.h"
#include "library/math/sorting.h"
#include "library/structure/cell.h"
#include "library/structure/lattice_type.h"
#include "library/structure/niggli.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {
namespace {

using namespace reciprocal_input;
using D3 = std::array<double, 3>;
using M3 = std::array<std::array<double, 3>, 3>;  // m[row][column]
using F3 = std::array<float, 3>;

// Lengths here are reciprocal, in the units of the points. The lower limit drops the near-zero
// differences of coinciding spots, and it also keeps Direction_Grid from dividing by a zero
// length.
constexpr double Min_Length = 0.008;
constexpr double Length_Tolerance = 0.008;
constexpr double Cos_Parallel = 0.99619469809174553;  // cos 5 degrees
constexpr double Cos_Antiparallel = -Cos_Parallel;     // cos 175 degrees
// Limits on the direct cell volume, which is the inverse of the determinant of three reciprocal
// vectors.
constexpr double Min_Volume = 40, Max_Volume = 8000;
constexpr double Duplicate_Percent = 5;
// The limit applies to the sum over three indices, so 0.2 allows a mean error of about 0.067 for
// each index.
constexpr double RFactor_Limit = 0.2;
constexpr int Max_Candidates = 50;
constexpr float Twofold_Tolerance = 5.0f;
constexpr float Conventional_Tolerance = 0.4f;

void out(const std::string& s) { runtime::Write_Record(6, s); }

// Halves round away from zero: 0.5 becomes 1 and -0.5 becomes -1.
double nint(double x) { return std::round(x); }

// Inverts by cofactors. On false, det is set but inv is left as it was.
bool invert(const M3& a, M3& inv, double& det) {
  det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
        a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // The negated comparison also turns away a NaN determinant, which a plain "less than" test would
  // let through.
  if (!(std::fabs(det) > 1e-30)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The cyclic indices carry the cofactor signs, so no explicit minus is needed, and taking
      // rows from j and columns from i does the transposition. For i = 0, j = 1 the element is
      // (a[2][1] a[0][2] - a[2][2] a[0][1]) / det.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          (a[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j1)] *
               a[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j2)] -
           a[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j2)] *
               a[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j1)]) /
          det;
    }
  return true;
}

D3 times(const M3& m, const D3& v) {
  D3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

M3 product(const M3& a, const M3& b) {
  M3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

// The mean distance of T d from the nearest integers, over the directions.
double r_factor(const M3& t, const std::vector<D3>& directions) {
  double sum = 0;
  for (const D3& d : directions) {
    const D3 x = times(t, d);
    // Each term is at most 0.5, so the result lies between 0 and 1.5. Indices (1.02, -0.97, 2.05)
    // add 0.02 + 0.03 + 0.05 = 0.10.
    sum += std::fabs(x[0] - nint(x[0])) + std::fabs(x[1] - nint(x[1])) + std::fabs(x[2] - nint(x[2]));
  }
  return directions.empty() ? 0.0 : sum / static_cast<double>(directions.size());
}

// The unit vectors of the vectors on a grid of cells of the cube [-1, 1]^3,
// each cell at least the chord of 5 degrees wide, listing the vectors of each
// occupied cell in increasing order.
class Direction_Grid {
 public:
  // The grid keeps references to both vectors, so they must outlive it, stay unchanged and have
  // equal sizes with no zero length.
  Direction_Grid(const std::vector<F3>& v, const std::vector<float>& len) : v_(v), len_(len) {
    for (std::size_t i = 0; i < v.size(); ++i) cells_[key_of(unit(i))].push_back(static_cast<int>(i));
  }
  // Calls f(j) for the vectors j (0-based) in the cells around the unit
  // vector of vector i and around its opposite.
  template <class F>
  void for_each_near(int i, F&& f) const {
    const F3 u = unit(static_cast<std::size_t>(i));
    // The blocks around a unit vector and its opposite cannot overlap: one component is at least
    // 0.577 in size, which puts the two centres 12 or more cells apart on that axis. So f gets a
    // vector at most once; vector i itself is among them and the caller must skip it.
    for (int sign : {1, -1}) {
      const F3 w{sign * u[0], sign * u[1], sign * u[2]};
      const long long k = key_of(w);
      // Unpacks the key built by key_of. Cell (3, 5, 7) has the key (3 * 23 + 5) * 23 + 7 = 1709,
      // and 1709 / 529 = 3, 1709 / 23 % 23 = 5, 1709 % 23 = 7.
      const int cx = static_cast<int>(k / (Cells * Cells)), cy = static_cast<int>(k / Cells % Cells),
                cz = static_cast<int>(k % Cells);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            const int x = cx + dx, y = cy + dy, z = cz + dz;
            // Without this test an index of 23 or -1 would pack into the key of a different cell
            // on the far side of the cube.
            if (x < 0 || y < 0 || z < 0 || x >= Cells || y >= Cells || z >= Cells) continue;
            const auto it = cells_.find((static_cast<long long>(x) * Cells + y) * Cells + z);
            if (it == cells_.end()) continue;
            for (int j : it->second) f(j);
          }
    }
  }

 private:
  // 2 sin(2.5 degrees) = 0.0872; the cells are a little wider.
  static constexpr double Cell_Width = 0.09;
  static constexpr int Cells = 23;  // ceil(2 / Cell_Width)
  F3 unit(std::size_t i) const {
    const float l = len_[i];
    return {v_[i][0] / l, v_[i][1] / l, v_[i][2] / l};
  }
  static int index_of(float x) {
    // The clamp catches a component that rounding has pushed just outside -1 to 1; exactly 1 gives
    // floor(22.2) = 22, the last cell.
    return std::clamp(static_cast<int>(std::floor((static_cast<double>(x) + 1.0) / Cell_Width)), 0, Cells - 1);
  }
  static long long key_of(const F3& u) {
    return (static_cast<long long>(index_of(u[0])) * Cells + index_of(u[1])) * Cells + index_of(u[2]);
  }
  const std::vector<F3>& v_;
  const std::vector<float>& len_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// A cell spanned by three directions. Since the columns of a are reciprocal basis vectors, ai
// times a reciprocal vector gives the indices of that vector in this cell.
struct Candidate {
  std::array<float, 6> par{};
  double volume = 0;
  M3 a{};   // columns: the three mean direction vectors
  M3 ai{};  // its inverse
};

// A cell that passed both agreement tests: par holds three lengths and then three angles, r its
// agreement, and t takes a point straight to its indices in this cell.
struct Accepted {
  std::array<float, 6> par{};
  double r = 0;
  M3 t{};
  std::string type;
};

}  // namespace

// found becomes true only at the very end. On each earlier return Cells[0], Shown_Hkl and the
// plane records are still as they were before the call.
void Find_Cells_From_Spots(bool& found) {
  found = false;
  // The longest vector.
  double l_max = D_Min > 0 ? 1.0 / D_Min : HUGE_VAL;
  // In electron mode the limit comes from the last plane instead of D_Min, and no plane after the
  // tenth is looked at.
  if (Electron_Mode && Plane_Count >= 1)
    l_max = Electron_Planes[static_cast<std::size_t>(std::min(Plane_Count, 10) - 1)].U2_Length;

  // The flagged points and their differences.
  const int rows = std::min(Shown_Count, Shown_Rows());
  std::vector<D3> points;
  for (int i = 0; i < rows; ++i)
    if (Shown_Flags[static_cast<std::size_t>(i)]) {
      const auto& p = Shown_Points[static_cast<std::size_t>(i)];
      points.push_back({p[0], p[1], p[2]});
    }
  const int np = static_cast<int>(points.size());
  // The number of vectors grows as np(np + 1)/2, so 200 points already give 20100; the limit
  // bounds both memory and time.
  if (np > Max_Search_Points) {
    out(" => Too many shown points for the cell search: " + std::to_string(np) + " (at most " +
        std::to_string(Max_Search_Points) + ")");
    return;
  }
  // Vectors in single precision, as the points are, with their lengths.
  std::vector<F3> vectors;
  std::vector<float> lengths;
  vectors.reserve(static_cast<std::size_t>(np) * static_cast<std::size_t>(np + 1) / 2);
  lengths.reserve(vectors.capacity());
  // The length is tested in double precision and only then stored as float. With D_Min at zero or
  // below, l_max is infinite and only the lower limit acts.
  auto keep = [&](const D3& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l >= Min_Length && l <= l_max) {
      vectors.push_back({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
      lengths.push_back(static_cast<float>(l));
    }
  };
  for (const D3& p : points) keep(p);
  for (int i = 0; i < np; ++i)
    for (int j = i + 1; j < np; ++j) {
      const D3& a = points[static_cast<std::size_t>(i)];
      const D3& b = points[static_cast<std::size_t>(j)];
      // One sign of each difference is enough, because the grouping below treats opposite vectors
      // as one direction.
      keep({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    }
  const int m = static_cast<int>(vectors.size());

  // By length.
  std::vector<F3> v(static_cast<std::size_t>(m));
  std::vector<float> len(static_cast<std::size_t>(m));
  if (m > 0) {
    std::vector<int> order(static_cast<std::size_t>(m));
    math::SORT(lib::Vector_View<const float>(lengths), m, lib::Vector_View<int>(order));
    for (int i = 0; i < m; ++i) {
      // SORT returns 1-based positions, hence the - 1 here and wherever order is used.
      const auto k = static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1);
      v[static_cast<std::size_t>(i)] = vectors[k];
      len[static_cast<std::size_t>(i)] = lengths[k];
    }
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<F3>().swap(vectors);
  std::vector<float>().swap(lengths);
  out(runtime::Format_Text("(a,i6)", {" => Number of spot + inter-spot vectors: ", m}));

  // Directions: the mark of a vector is +i (parallel to leader i) or -i.
  // Each leader is compared with the unmarked later vectors whose unit
  // vectors lie in the grid cells next to its own or to its opposite: the
  // others are farther than 5 degrees from both, so the marks are those of
  // comparing it with every later vector.
  std::vector<int> mark(static_cast<std::size_t>(m), 0);
  std::vector<int> leaders;
  Direction_Grid grid(v, len);
  for (int i = 1; i <= m - 1; ++i) {
    int& mi = mark[static_cast<std::size_t>(i - 1)];
    // The vectors are in order of length, so an unmarked one that becomes leader here is the
    // shortest of its direction. A vector already claimed by an earlier leader starts no
    // direction.
    if (mi == 0) mi = i;
    if (std::abs(mi) != i) continue;
    leaders.push_back(i);
    const F3& a = v[static_cast<std::size_t>(i - 1)];
    const double la = len[static_cast<std::size_t>(i - 1)];
    grid.for_each_near(i - 1, [&](int j0) {
      // Skips the leader itself and the shorter vectors before it, which have had their turn.
      if (j0 <= i - 1) return;
      int& mj = mark[static_cast<std::size_t>(j0)];
      // The first leader to claim a vector keeps it, even if a later one lies closer in angle. The
      // outcome therefore depends on the length order.
      if (mj != 0) return;
      const F3& b = v[static_cast<std::size_t>(j0)];
      const double dot = static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
                         static_cast<double>(a[2]) * b[2];
      const double c = std::clamp(dot / (la * len[static_cast<std::size_t>(j0)]), -1.0, 1.0);
      if (c > Cos_Parallel)
        mj = i;
      else if (c < Cos_Antiparallel)
        mj = -i;
    });
  }
  const int r = static_cast<int>(leaders.size());
  out(runtime::Format_Text("(a,i6,a)", {" => There are ", r, " non-parallel vectors"}));

  // The mean vector of each direction.
  std::vector<D3> mean(static_cast<std::size_t>(r), D3{});
  {
    // Maps a leader's 1-based number to its 0-based direction; the extra element is for the unused
    // number 0.
    std::vector<int> group_of(static_cast<std::size_t>(m + 1), -1);
    for (int k = 0; k < r; ++k) group_of[static_cast<std::size_t>(leaders[static_cast<std::size_t>(k)])] = k;
    std::vector<double> sum_len(static_cast<std::size_t>(r), 0.0);
    std::vector<int> count(static_cast<std::size_t>(r), 0);
    for (int j = 1; j <= m; ++j) {
      const int mj = mark[static_cast<std::size_t>(j - 1)];
      // The last vector never leads, so its mark is still 0 when no leader claimed it.
      if (mj == 0) continue;
      const int k = group_of[static_cast<std::size_t>(std::abs(mj))];
      if (k < 0) continue;
      const int lead = leaders[static_cast<std::size_t>(k)];
      // Only vectors about as long as the leader are averaged. With a leader of 0.190, one of
      // 0.194 counts, while the second order at 0.380 shares the direction but would spoil the
      // mean.
      if (std::fabs(len[static_cast<std::size_t>(j - 1)] - len[static_cast<std::size_t>(lead - 1)]) >= Length_Tolerance)
        continue;
      // Vectors opposite to the leader are turned round first; otherwise they would cancel the
      // others in the sum.
      const double s = mj > 0 ? 1.0 : -1.0;
      for (std::size_t c = 0; c < 3; ++c) mean[static_cast<std::size_t>(k)][c] += s * v[static_cast<std::size_t>(j - 1)][c];
      sum_len[static_cast<std::size_t>(k)] += len[static_cast<std::size_t>(j - 1)];
      ++count[static_cast<std::size_t>(k)];
    }
    for (int k = 0; k < r; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const double n = std::max(count[kk], 1);
      for (double& c : mean[kk]) c /= n;
      out(runtime::Format_Text("(2I6,F10.4,A,3F10.4,A)",
                               {k + 1, count[kk], static_cast<float>(sum_len[kk] / n), ": [",
                                static_cast<float>(mean[kk][0]), static_cast<float>(mean[kk][1]),
                                static_cast<float>(mean[kk][2]), "]"}));
    }
  }

  // Candidate cells of three directions.
  std::vector<Candidate> candidates;
  // The directions run from short to long leaders. The first axis comes from the four shortest,
  // the second from the next five after it, and the third from all the rest, which keeps the
  // number of triples linear in r. All three loops stop once Max_Candidates cells are held.
  for (int a = 1; a <= 4 && a <= r && static_cast<int>(candidates.size()) < Max_Candidates; ++a)
    for (int b = a + 1; b <= a + 5 && b < r && static_cast<int>(candidates.size()) < Max_Candidates; ++b)
      for (int c = b + 1; c <= r && static_cast<int>(candidates.size()) < Max_Candidates; ++c) {
        Candidate cand;
        const D3* cols[3] = {&mean[static_cast<std::size_t>(a - 1)], &mean[static_cast<std::size_t>(b - 1)],
                             &mean[static_cast<std::size_t>(c - 1)]};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) cand.a[i][j] = (*cols[j])[i];
        double det = 0;
        // Three directions in one plane have a determinant near zero and span no cell.
        if (!invert(cand.a, cand.ai, det)) continue;
        // The determinant is the reciprocal cell volume, so 0.002 gives a direct cell of 500,
        // inside the limits.
        const double vol = 1.0 / std::fabs(det);
        if (vol < Min_Volume || vol > Max_Volume) continue;
        bool duplicate = false;
        // Cells are told apart by volume alone. With 500 already held, 510 differs by 2 percent
        // and is dropped, while 530 differs by 6 percent and stays. The earlier cell, found from
        // shorter directions, is the one kept.
        for (const Candidate& k : candidates)
          if (std::fabs(vol - k.volume) * 100.0 / k.volume < Duplicate_Percent) duplicate = true;
        if (duplicate) continue;
        math3d::Matrix3<float> ub;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) ub(i, j) = static_cast<float>(cand.a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
        instruments::Write_UB_Info(ub, std::nullopt, &cand.par, nullptr);
        // Written as a negation so that a NaN length is rejected together with zero and negative
        // ones.
        if (!(cand.par[0] > 0)) continue;
        // The three chosen directions have integer indices by construction, so the test gains its
        // meaning from all the other directions.
        if (r_factor(cand.ai, mean) > RFactor_Limit) continue;
        cand.volume = vol;
        candidates.push_back(cand);
      }
  out(runtime::Format_Text("(a,i4,a)", {" => A total of ", static_cast<int>(candidates.size()),
                                        " different cells has been found"}));

  // Reduction of each candidate.
  std::vector<Accepted> accepted;
  for (const Candidate& cand : candidates) {
    std::array<float, 6> par = cand.par;
    cell::Cell_Type niggli;
    cell::Matrix3 n;
    // par goes in as the candidate's cell and is used as the reduced cell from here on; n
    // describes the change of basis between the two.
    cell::Niggli_Reduce_Parameters(par, nullptr, &niggli, &n);
    out(runtime::Format_Text("(a,6F10.4)", {"Niggli Cell: ", par[0], par[1], par[2], par[3], par[4], par[5]}));
    M3 nm{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) nm[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = n(i, j);
    cell::Twofold_List_Type axes;
    cell::Get_Twofold_Axes(niggli, Twofold_Tolerance, axes);
    Accepted acc;
    M3 mm = nm;
    // With no twofold axis within the tolerance there is no higher symmetry to express, and the
    // reduced cell is the result.
    if (axes.Count == 0) {
      acc.type = "Triclinic cell (Niggli Cell)";
      acc.par = par;
    } else {
      cell::Cell_Type conv;
      std::array<std::array<int, 3>, 3> p{};
      bool ok = false;
      cell::Get_Conventional_Cell(axes, conv, p, acc.type, ok, Conventional_Tolerance);
      // A candidate whose axes give no conventional cell is dropped altogether; it does not fall
      // back to its reduced cell.
      if (!ok) continue;
      M3 pm{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) pm[i][j] = p[i][j];
      // The reduction acts first, so its matrix stands on the right.
      mm = product(pm, nm);
      acc.par = {conv.Lengths[0], conv.Lengths[1], conv.Lengths[2], conv.Angles[0], conv.Angles[1], conv.Angles[2]};
      while (!acc.type.empty() && acc.type.back() == ' ') acc.type.pop_back();
    }
    // Indices change with the same matrix as the direct axes, so t applies ai first, then the
    // reduction, then the conventional setting.
    acc.t = product(mm, cand.ai);
    // The agreement is computed anew because the change of axes also combines the index errors: a
    // matrix row 1 1 0 adds the errors of two indices, so a candidate that passed before can fail
    // now.
    acc.r = r_factor(acc.t, mean);
    if (acc.r <= RFactor_Limit) accepted.push_back(acc);
  }
  if (accepted.empty()) return;

  // The listing by agreement.
  const int na = static_cast<int>(accepted.size());
  std::vector<float> rf(static_cast<std::size_t>(na));
  std::vector<int> order(static_cast<std::size_t>(na));
  for (int i = 0; i < na; ++i) rf[static_cast<std::size_t>(i)] = static_cast<float>(accepted[static_cast<std::size_t>(i)].r);
  // The smallest R comes first, so order[0] is the best cell, used below for the stored result.
  math::SORT(lib::Vector_View<const float>(rf), na, lib::Vector_View<int>(order));
  out(" => Printing the list of distinct cells");
  for (int i = 0; i < na; ++i) {
    const Accepted& a = accepted[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
    out(runtime::Format_Text("(A,I4,A,3F8.3,3F8.2,A,F8.4,A)",
                             {" -> Cell #", i + 1, ": ", a.par[0], a.par[1], a.par[2], a.par[3], a.par[4], a.par[5],
                              "  RFactor: ", static_cast<float>(a.r), "  Cell-Type: " + a.type}));
  }

  // The best cell and the indices of every point.
  const Accepted& best = accepted[static_cast<std::size_t>(order[0] - 1)];
  cell::Set_Cell_Params({best.par[0], best.par[1], best.par[2]}, {best.par[3], best.par[4], best.par[5]}, Cells[0]);
  // Every row gets indices, those with a cleared flag too, and they are rounded however far the
  // values are from integers.
  for (int i = 0; i < rows; ++i) {
    const auto& p = Shown_Points[static_cast<std::size_t>(i)];
    const D3 x = times(best.t, {p[0], p[1], p[2]});
    Shown_Hkl[static_cast<std::size_t>(i)] = {static_cast<int>(nint(x[0])), static_cast<int>(nint(x[1])),
                                              static_cast<int>(nint(x[2]))};
  }

  // The planes' basis indices and zone axes.
  if (Electron_Mode) {
    for (int pl = 0; pl < std::min(Plane_Count, Max_Planes); ++pl) {
      Electron_Plane_Record& p = Electron_Planes[static_cast<std::size_t>(pl)];
      // Spot_10 and Spot_01 are 1-based row numbers; a plane with either one outside the table is
      // left as it was.
      if (p.Spot_10 < 1 || p.Spot_10 > rows || p.Spot_01 < 1 || p.Spot_01 > rows) continue;
      if (!Shown_Flags[static_cast<std::size_t>(p.Spot_01 - 1)]) continue;
      p.Basis_1 = Shown_Hkl[static_cast<std::size_t>(p.Spot_10 - 1)];
      p.Basis_2 = Shown_Hkl[static_cast<std::size_t>(p.Spot_01 - 1)];
      // The cross product of the two basis indices is the zone axis up to a common factor: (2 0 0)
      // and (0 2 0) give (0 0 4), reduced to [0 0 1].
      const auto cross = math3d::Cross_Product_Int(p.Basis_1, p.Basis_2);
      std::array<int, 3> zone{};
      math::Reduce_Common_Factor(lib::Vector_View<const int>(cross), lib::Vector_View<int>(zone));
      Plane_Zone_Axes[static_cast<std::size_t>(pl)] = zone;
      out(runtime::Format_Text("(A,I3,3(A,3I5),A)",
                               {"  Reciprocal plane #", pl + 1, "  basis indices: (", p.Basis_1[0], p.Basis_1[1],
                                p.Basis_1[2], ")  (", p.Basis_2[0], p.Basis_2[1], p.Basis_2[2], ")    uvw =[", zone[0],
                                zone[1], zone[2], "]"}));
    }
  }
  found = true;
}

}  // namespace qv::reciprocal_geometry
