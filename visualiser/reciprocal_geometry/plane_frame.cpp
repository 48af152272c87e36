/*
 * Builds the matrix that takes reciprocal indices to Cartesian coordinates with x along u and y in
 * the plane of u and v, and applies it to each cell for the drawn axes. The matrix is E B^-1: B
 * holds u, v and a third vector w in indices, E the same three in Cartesian coordinates found from
 * the metric. Each call also sets the shared Axis_Arrow_Length, so after a run over several cells
 * the last one determines it.
 */
#include "visualiser/reciprocal_geometry/plane_frame.h"

#include <algorithm>
#include <cmath>

#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {
namespace {

using D3 = math3d::Vector3<double>;

// Candidates for w, simplest first. For integer u and v that are not parallel, one component of u
// x v is at least 1 in size, so one of the first three rows is taken; the others matter for short
// fractional vectors.
constexpr int Trial_Rows[16][3] = {{1, 0, 0},  {0, 1, 0},   {0, 0, 1},  {1, 1, 0},   {1, 0, 1},   {0, 1, 1},
                                   {-1, 1, 0}, {-1, 0, 1},  {0, -1, 1}, {1, 1, 1},   {-1, 1, 1},  {1, -1, 1},
                                   {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};

// a.G.b, the scalar product of two index vectors in reciprocal space.
double dot_g(const D3& a, const D3& b, const double (&g)[3][3]) {
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += a[static_cast<std::size_t>(i)] * g[i][j] * b[static_cast<std::size_t>(j)];
  return s;
}

// Determinant of the rows a, b, c; positive for a right-handed set in index space.
double triple(const D3& a, const D3& b, const D3& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

}  // namespace

void Plane_Frame_Matrix(const Vector3& u_in, const Vector3& v_in, float /*spare*/, const cell::Cell_Type& cell,
                        Matrix3& m) {
  // Cleared first, so that each early return below leaves the zero matrix.
  m = {};
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i][j] = cell.GR(i + 1, j + 1);
  const D3 u{u_in[0], u_in[1], u_in[2]}, v{v_in[0], v_in[1], v_in[2]};
  const double lu = std::sqrt(std::max(dot_g(u, u, g), 0.0));
  const double lv = std::sqrt(std::max(dot_g(v, v, g), 0.0));
  reciprocal_input::Axis_Arrow_Length = static_cast<float>(0.7 * lu);
  if (!(lu > 0) || !(lv > 0)) return;
  const double c = dot_g(u, v, g) / (lu * lv);
  // Rounding can bring c^2 just above 1 for nearly parallel vectors; the bound keeps the root
  // real.
  const double s = std::sqrt(1.0 - std::min(c * c, 1.0));
  // The out-of-plane row.
  D3 w{1, -1, -1};
  double t = triple(u, v, w);
  for (const auto& r : Trial_Rows) {
    const D3 trial{static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2])};
    const double tp = triple(u, v, trial);
    if (std::fabs(tp) > 0.1) {
      // Reversing w when the triple product is negative makes u, v, w right-handed and puts w
      // above the plane.
      w = tp > 0 ? trial : D3{-trial[0], -trial[1], -trial[2]};
      t = std::fabs(tp);
      break;
    }
  }
  const double lw = std::sqrt(std::max(dot_g(w, w, g), 0.0));
  if (!(s > 0) || !(lw > 0)) return;
  const double cuw = dot_g(u, w, g) / (lu * lw);
  const double cvw = dot_g(v, w, g) / (lv * lw);
  const double det_g = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  // Cell volume over base area is the height of w, here as a fraction of |w|. For a cubic cell of
  // 5 with u = (1,1,0), v = (0,0,1) and w = (1,0,0) it is 0.008 / (0.283 x 0.2 x 0.2) = 0.707.
  const double f = std::fabs(t) * std::sqrt(std::max(det_g, 0.0)) / (s * lu * lv * lw);
  const double e[3][3] = {{lu, c * lv, lw * cuw}, {0, s * lv, lw * (cvw - c * cuw) / s}, {0, 0, lw * f}};
  // B has the columns u, v, w; M = E B^-1.
  math3d::Matrix3<double> b;
  for (int i = 0; i < 3; ++i) {
    b(i + 1, 1) = u[static_cast<std::size_t>(i)];
    b(i + 1, 2) = v[static_cast<std::size_t>(i)];
    b(i + 1, 3) = w[static_cast<std::size_t>(i)];
  }
  const math3d::Matrix3<double> bi = math3d::Inverse_3x3_Or_Zero(b);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double x = 0;
      for (int k = 1; k <= 3; ++k) x += e[i - 1][k - 1] * bi(k, j);
      m(i, j) = static_cast<float>(x);
    }
}

void Set_Reciprocal_Axes() {
  using namespace reciprocal_input;
  const int n = std::clamp(Cell_Count, 0, Max_Cells);
  Matrix3 first;
  for (int k = 0; k < n; ++k) {
    Matrix3 m;
    Plane_Frame_Matrix({1, 0, 0}, {0, 1, 0}, 0.0f, Cells[static_cast<std::size_t>(k)], m);
    Axis_Set& a = Axis_Vectors[static_cast<std::size_t>(k)];
    a[0] = {0, 0, 0};
    // Column j of the matrix is the image of the j-th unit index vector, hence a*, b* or c*.
    for (int j = 1; j <= 3; ++j) a[static_cast<std::size_t>(j)] = {m(1, j), m(2, j), m(3, j)};
    if (k == 0) first = m;
  }
  if (n > 0) Cartesian_To_Hkl = math3d::Inverse_3x3_Or_Zero(first);
  Axis_Vectors_Saved = Axis_Vectors;
}

}  // namespace qv::reciprocal_geometry
