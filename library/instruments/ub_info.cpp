/*
 * Turns a UB matrix into its reciprocal and direct cells and, if a unit is given, a listing with
 * the inverse and the axis angles. Write_UB_Info copies the matrix to double, forms the reciprocal
 * metric, inverts it with inverse3 for the direct metric and passes both to cell_of. The
 * singularity test has to stay ahead of these steps, since they divide by the determinant and by
 * the axis lengths. Failures go to the module's shared error state, which is reset at the start of
 * the call.
 */
#include "library/instruments/ub_info.h"

#include <cmath>
#include <string>

#include "library/instruments/numor_records.h"
#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

constexpr double Deg = 180.0 / 3.14159265358979323846;

// Rounding can carry a cosine just past 1, where acos gives NaN; the clamp turns such a value into
// 0 or 180 degrees.
double acos_deg(double c) { return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * Deg; }

// Lengths and angles of the cell whose metric is g.
void cell_of(const double (&g)[3][3], std::array<double, 6>& cell) {
  // The diagonal of a metric holds the squared lengths. They are needed first, because the angles
  // divide by them: cos(alpha) = g[1][2] / (b c).
  for (int i = 0; i < 3; ++i) cell[static_cast<std::size_t>(i)] = std::sqrt(g[i][i]);
  cell[3] = acos_deg(g[1][2] / (cell[1] * cell[2]));
  cell[4] = acos_deg(g[0][2] / (cell[0] * cell[2]));
  cell[5] = acos_deg(g[0][1] / (cell[0] * cell[1]));
}

double det3(const double (&m)[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cofactors over the determinant d, which must not be zero. Taking the indices cyclically gives
// each cofactor its sign, and using j for the rows of m does the transposing: inv[0][1] is
// (m[2][1] m[0][2] - m[2][2] m[0][1]) / d.
void inverse3(const double (&m)[3][3], double d, double (&inv)[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      inv[i][j] = (m[j1][i1] * m[j2][i2] - m[j1][i2] * m[j2][i1]) / d;
    }
}

}  // namespace

void Write_UB_Info(const math3d::Matrix3<float>& ub, std::optional<int> unit, std::array<float, 6>* direct,
                   std::array<float, 6>* reciprocal) {
  Reset_Numor_Error();
  double m[3][3], gs[3][3];
  bool finite = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m[i][j] = ub(i + 1, j + 1);
      finite = finite && std::isfinite(m[i][j]);
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      gs[i][j] = 0;
      for (int k = 0; k < 3; ++k) gs[i][j] += m[k][i] * m[k][j];
    }
  // Positive definite within single precision: det G* = (det UB)^2 against
  // the product of the squared column lengths.
  const double dm = finite ? det3(m) : 0;
  const double bound = gs[0][0] * gs[1][1] * gs[2][2];
  // The ratio of dm * dm to the bound is 1 for perpendicular axes and sinks to 0 as they become
  // coplanar, whatever their lengths. The negated comparison also refuses a zero column, where 0 >
  // 0 is false, and a NaN.
  if (!finite || !(dm * dm > 1.0e-12 * bound)) {
    if (direct) direct->fill(0);
    if (reciprocal) reciprocal->fill(0);
    lib::Set_Error(Numor_Error_State, "Write_UB_Info: the UB matrix is singular");
    return;
  }
  double g[3][3], inv[3][3];
  inverse3(gs, det3(gs), g);
  inverse3(m, dm, inv);
  std::array<double, 6> dc{}, rc{};
  cell_of(gs, rc);
  cell_of(g, dc);
  if (direct)
    for (std::size_t k = 0; k < 6; ++k) (*direct)[k] = static_cast<float>(dc[k]);
  if (reciprocal)
    for (std::size_t k = 0; k < 6; ++k) (*reciprocal)[k] = static_cast<float>(rc[k]);
  if (!unit) return;
  runtime::Record_Writer w{*unit};
  w.line(" => Cell parameters from the UB matrix");
  w.formatted("(a,3f10.4,3f10.4)", {"    Direct cell    :", float(dc[0]), float(dc[1]), float(dc[2]), float(dc[3]),
                                    float(dc[4]), float(dc[5])});
  w.formatted("(a,3f10.6,3f10.4)", {"    Reciprocal cell:", float(rc[0]), float(rc[1]), float(rc[2]), float(rc[3]),
                                    float(rc[4]), float(rc[5])});
  w.line(" => Inverse of the UB matrix");
  // The rows of the inverse are the direct axes a, b, c in the same frame, since row i times
  // column j of UB is 1 for i = j and 0 otherwise.
  for (int i = 0; i < 3; ++i) w.formatted("(3x,3f12.6)", {float(inv[i][0]), float(inv[i][1]), float(inv[i][2])});
  w.line(" => Angles (degrees) of the reciprocal axes with the diffractometer axes");
  w.line(std::string(29, ' ') + "X         Y         Z");
  const char* names[] = {"    a*             :", "    b*             :", "    c*             :"};
  for (int j = 0; j < 3; ++j) {
    // A component of the axis divided by its length is the cosine of its angle with that
    // diffractometer axis.
    const double len = rc[static_cast<std::size_t>(j)];
    w.formatted("(a,3f10.4)", {names[j], float(acos_deg(m[0][j] / len)), float(acos_deg(m[1][j] / len)),
                               float(acos_deg(m[2][j] / len))});
  }
}

}  // namespace qv::instruments
