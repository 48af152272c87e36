/*
 * Converts six metric coefficients A to F and their covariance into cell lengths and angles with
 * standard deviations. Two entry points lead to the same conversion: Calc_Cell_Sigmas takes values
 * and covariance from its arguments, while Calc_Cell_Covariance builds them from the parameter
 * tables and RJAC. Both work on double copies and write the caller's arrays last, because those
 * arrays are replaced by the results. Calc_Sigma_Gradient stands apart and propagates a covariance
 * through a gradient the caller supplies.
 */
#include "refinement/cycle/cell_sigmas.h"

#include <cmath>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
constexpr int Cell_A_Slot = 6;  // A..F in slots 6 to 11
constexpr double Rad_To_Deg = 180.0 / 3.1415927;

using G6 = std::array<double, 6>;

// A zero denominator gives 0, so a singular metric yields zero lengths rather than infinities.
double ratio(double num, double den) { return den != 0.0 ? num / den : 0.0; }

// g'Sg in double from the upper triangle and the diagonal of the matrix as
// it was given (the diagonal may be overwritten only after all are formed).
double quadratic(const std::array<std::array<double, 6>, 6>& s, const G6& g) {
  double q = 0.0;
  for (int k = 0; k < 6; ++k) {
    q += g[k] * g[k] * s[k][k];
    for (int l = k + 1; l < 6; ++l) q += 2.0 * g[k] * g[l] * s[k][l];
  }
  return q;
}

struct Cell_Result {
  Cell_Vector cell{};
  std::array<float, 6> sigma{};
  bool positive_definite = true;
};

// The cell and its sigmas from the metric coefficients v (A..F) and their
// covariance s.
Cell_Result cell_from_metric(const std::array<double, 6>& v, const std::array<std::array<double, 6>, 6>& s,
                             double f) {
  const double A = v[0], B = v[1], C = v[2], D = v[3], E = v[4], F = v[5];
  // Four times the determinant of the metric, whose off-diagonal elements are D/2, E/2 and F/2.
  // With A = B = C = 0.01 and the rest 0, delta is 4e-6, Na is 4e-4, and a is the root of 100,
  // which is 10.
  const double delta = 4 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  // The gradient is reused below: its first three entries are the numerators of the squared
  // lengths, its last three those of the cosines.
  const G6 dDelta{4 * B * C - D * D, 4 * A * C - E * E, 4 * A * B - F * F,
                  E * F - 2 * A * D, D * F - 2 * B * E, D * E - 2 * C * F};
  // Numerators of a^2, b^2, c^2 and their gradients.
  const double Na = dDelta[0], Nb = dDelta[1], Nc = dDelta[2];
  const G6 dNa{0, 4 * C, 4 * B, -2 * D, 0, 0};
  const G6 dNb{4 * C, 0, 4 * A, 0, -2 * E, 0};
  const G6 dNc{4 * B, 4 * A, 0, 0, 0, -2 * F};
  // Signed numerators of the cosines and their gradients.
  const double Pa = dDelta[3], Pb = dDelta[4], Pc = dDelta[5];
  const G6 dPa{-2 * D, 0, 0, -2 * A, F, E};
  const G6 dPb{0, -2 * E, 0, F, -2 * B, D};
  const G6 dPc{0, 0, -2 * F, E, D, -2 * C};

  Cell_Result r;
  r.positive_definite = A > 0.0 && 4 * A * B - F * F > 0.0 && delta > 0.0;  // leading minors
  const auto length = [&](double N, const G6& dN, int k) {
    const double l2 = ratio(N, delta);
    const double a = std::sqrt(std::fabs(l2));
    G6 g{};
    // Quotient rule for the squared length N / delta; the sigma of the length then follows by
    // dividing by 2a.
    for (int i = 0; i < 6; ++i) g[i] = ratio(dN[i] * delta - N * dDelta[i], delta * delta);
    // Rounding can leave a tiny negative variance, which would make the square root NaN.
    const double var = std::max(0.0, quadratic(s, g) * f);
    r.cell[k] = static_cast<float>(a);
    r.sigma[k] = a > 0.0 ? static_cast<float>(std::sqrt(var) / (2.0 * a)) : 0.0f;
  };
  length(Na, dNa, 0);
  length(Nb, dNb, 1);
  length(Nc, dNc, 2);

  const auto angle = [&](double P, const G6& dP, double N1, const G6& dN1, double N2, const G6& dN2, int k,
                         int diag) {
    const double den = N1 * N2;
    // q is the squared cosine, so the sign of P is needed later. With A = B = C = F = 1 and D = E
    // = 0, Pc is -2 and q is 4/16; the arctangent gives 60 degrees and the negative sign turns it
    // into 120.
    const double q = ratio(P * P, den);
    // Also taken when den is 0; it avoids dividing by a vanishing q and treats the angle as
    // exactly 90.
    if (std::fabs(q) <= 1.0e-10) {
      r.cell[k] = 90.0f;
      r.sigma[k] = 0.0f;
      return;
    }
    double ang = std::atan(std::sqrt(std::fabs(1.0 - q) / q)) * Rad_To_Deg;
    if (P < 0.0) ang = 180.0 - ang;
    G6 g{};
    for (int i = 0; i < 6; ++i)
      g[i] = ratio(2.0 * P * dP[i], den) - q * (ratio(dN1[i], N1) + ratio(dN2[i], N2));
    const double var = std::max(0.0, quadratic(s, g) * f);
    // Since dq = -2 cos sin d(angle), the sigma of q is divided by twice this product. An angle
    // whose own coefficient D, E or F has no variance gets sigma 0.
    const double w = std::sqrt(std::fabs(q * (1.0 - q)));
    r.cell[k] = static_cast<float>(ang);
    r.sigma[k] = (w > 0.0 && std::fabs(s[diag][diag]) > 1.0e-30)
                     ? static_cast<float>(std::sqrt(var) / (2.0 * w) * Rad_To_Deg)
                     : 0.0f;
  };
  angle(Pa, dPa, Nb, dNb, Nc, dNc, 3, 3);
  angle(Pb, dPb, Na, dNa, Nc, dNc, 4, 4);
  angle(Pc, dPc, Nb, dNb, Na, dNa, 5, 5);
  if (std::fabs(static_cast<double>(r.cell[0]) - r.cell[1]) < 1.0e-9) r.sigma[0] = r.sigma[1];
  return r;
}

// On return the diagonal of s holds sigmas of the cell constants, not variances, while the
// off-diagonal elements are still covariances of A to F.
void store(const Cell_Result& r, const std::array<std::array<double, 6>, 6>& sd, Cell_Matrix& s,
           Cell_Vector& cell) {
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l) s[k][l] = k == l ? r.sigma[k] : static_cast<float>(sd[k][l]);
  cell = r.cell;
}

}  // namespace

// Root of f g'Sg, read from the diagonal and upper triangle only. The diagonal must hold
// variances, so a matrix already passed through store no longer fits.
float Calc_Sigma_Gradient(const Cell_Matrix& s, const std::array<float, 6>& g, float f) {
  double q = 0.0;
  for (int k = 0; k < 6; ++k) {
    q += static_cast<double>(g[k]) * g[k] * s[k][k];
    for (int l = k + 1; l < 6; ++l) q += 2.0 * g[k] * g[l] * s[k][l];
  }
  return static_cast<float>(std::sqrt(std::max(0.0, std::max(0.0, q) * f)));
}

// values enters as A to F and leaves as three lengths and three angles in degrees, so a second
// call on the same arrays would misread them. Only the diagonal and upper triangle of s are read.
void Calc_Cell_Sigmas(Cell_Matrix& s, Cell_Vector& values, float f) {
  std::array<std::array<double, 6>, 6> sd{};
  for (int k = 0; k < 6; ++k) {
    sd[k][k] = s[k][k];
    for (int l = k + 1; l < 6; ++l) sd[k][l] = sd[l][k] = s[k][l];
  }
  std::array<double, 6> v{};
  for (int k = 0; k < 6; ++k) v[k] = values[k];
  const Cell_Result r = cell_from_metric(v, sd, f);
  store(r, sd, s, values);
}

void Calc_Cell_Covariance(int n, Cell_Matrix& s, Cell_Vector& cell, int ip) {
  auto& pp = tables::Phase_Parameters;
  const auto& rjac = dimensions::Refinement_Arrays.RJAC;
  std::array<double, 6> v{}, m{};
  std::array<int, 6> num{};
  for (int k = 0; k < 6; ++k) {
    v[k] = pp.Value(ip, Cell_A_Slot + k, n);
    m[k] = pp.Code(ip, Cell_A_Slot + k, n);
    num[k] = pp.Number(ip, Cell_A_Slot + k, n);
  }
  // Once the codes are split the codeword tables hold the multipliers;
  // before, a codeword is 10 x number + multiplier with its sign.
  if (!tables::Job_Controls.Codes_Split)
    for (int k = 0; k < 6; ++k) m[k] -= 10.0 * std::trunc(m[k] / 10.0);
  std::array<std::array<double, 6>, 6> sd{};
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l)
      if (num[k] != 0 && num[l] != 0) sd[k][l] = m[k] * m[l] * static_cast<double>(rjac(num[k], num[l]));
  const Cell_Result r = cell_from_metric(v, sd, 1.0);
  // The results are stored in either case; the warning is the only sign of an unusual metric.
  if (!r.positive_definite && runtime::Unit_Is_Open(Listing))
    runtime::Write_Formatted(Listing, "(a,i3,a,i3,a)",
                             {" => WARNING: the metric of phase", ip, " in pattern", n,
                              " is not positive definite: cell constants from absolute values"});
  store(r, sd, s, cell);
}

}  // namespace qv::cycle
