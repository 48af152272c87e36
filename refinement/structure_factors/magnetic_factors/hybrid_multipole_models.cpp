/*
 * Computes the magnetic form factors of two density models, a normalised sp-hybrid orbital and a
 * multipole expansion. Each result is split into a part even in u, returned in F1, and a part odd
 * in u, returned in F2. Both functions read their parameters from the atom's value slots from 19
 * up and their radial integers from the record named by the atom's Spc, then combine radial
 * integrals at Q = 4 pi sqrt(s2) with harmonics of u. Derivatives go to the slot number of their
 * parameter.
 */
#include "refinement/structure_factors/magnetic_factors/hybrid_multipole_models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/harmonics/spherical_bessel.h"
#include "library/harmonics/spherical_harmonics.h"
#include "refinement/structure_factors/magnetic_factors/model_errors.h"
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {
namespace {

constexpr float Deg = 0.017453292f;
constexpr float Four_Pi = 12.566371f;

double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// In double precision: the zeta derivatives are differences of two terms
// each much larger than the result.
double I(int N, int k, double a, double b) { return harmonics::Calc_Slater_Bessel_Integral_Dp(N, k, a, b); }

// An Spc outside the table yields a shared default record, so the callers can hold the reference
// without a test.
const tables::Orbital_Model_Record& record_of(int atom) {
  static const tables::Orbital_Model_Record empty{};
  const int spc = tables::Atom_Tables(atom).Spc;
  return spc >= 1 && spc <= tables::Max_Atoms ? tables::Orbital_Model_Records(spc) : empty;
}

// Truncation keeps the sign: 725 becomes 5 and -725 becomes -5, so the result lies strictly
// between -360 and 360.
float reduce_signed(float phase) { return phase - 360.0f * std::trunc(phase / 360.0f); }

}  // namespace

void Calc_Disp_Form_Factor(int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  auto& v = tables::Atom_Tables(atom).Value;
  const float Q = Four_Pi * std::sqrt(s2);
  // v refers to the atom table itself, so the reduced phases are stored back there; the cosines
  // and sines do not change by whole turns.
  for (int s : {22, 24, 26}) v[static_cast<std::size_t>(s)] = reduce_signed(v[static_cast<std::size_t>(s)]);
  const float p1 = v[22] * Deg, p2 = v[24] * Deg, p0 = v[26] * Deg;
  // Only the ratios of the amplitudes matter: (3, 0, 0, 4) has N = 5 and becomes (0.6, 0, 0, 0.8).
  // The overall size is carried by slot 19.
  const float N = std::sqrt(v[20] * v[20] + v[21] * v[21] + v[23] * v[23] + v[25] * v[25]);
  if (N <= 1.0e-5f) {
    Show_Model_Error("Zero norm of an orbital, nothing is calculated", true);
    F1 = F2 = 0.0f;
    if (D1) std::fill(D1, D1 + 65, 0.0f);
    if (D2) std::fill(D2, D2 + 65, 0.0f);
    return;
  }
  // Normalised amplitudes in the order a1, a2, a3, a0 and their Jacobian.
  const float an[4] = {v[20] / N, v[21] / N, v[23] / N, v[25] / N};
  const float a1 = an[0], a2 = an[1], a3 = an[2], a0 = an[3];
  // J[i][j] is the derivative of normalised amplitude i by stored amplitude j. For (3, 0, 0, 4),
  // J[0][0] = (1 - 0.36) / 5 = 0.128 and J[0][3] = -0.48 / 5 = -0.096.
  float J[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) J[i][j] = ((i == j ? 1.0f : 0.0f) - an[i] * an[j]) / N;

  const float occ = v[19], zp = v[27], zs = v[28];
  const auto& rec = record_of(atom);
  const int np = std::abs(rec.Radial_Ints[0]), ns = std::abs(rec.Radial_Ints[1]);
  float Jpp[2] = {}, dJpp[2] = {}, Jss[2] = {}, dJss[2] = {};
  float Jsp = 0.0f, dJsp_p = 0.0f, dJsp_s = 0.0f;
  // The sign of the third integer chooses Slater functions (negative) or hydrogen-like ones; the s
  // and p integers are used by magnitude.
  if (rec.Radial_Ints[2] < 0) {
    Calc_Slater_Radial_2(np, 2, zp, Q, Jpp, dJpp);
    Calc_Slater_Radial_2(ns, 0, zs, Q, Jss, dJss);
    // Product of the norms of r^n exp(-zeta r) for s and p, (2 zeta)^(n + 3/2) / sqrt((2n + 2)!)
    // each.
    const double Nsp = std::pow(2.0 * zs, ns + 1.5) * std::pow(2.0 * zp, np + 1.5) /
                       std::sqrt(factorial(2 * ns + 2) * factorial(2 * np + 2));
    const float z = zp + zs;
    Jsp = static_cast<float>(Nsp * I(ns + np, 1, z, Q));
    // Differentiating exp(-z r) brings down -r, which raises the power by one; the norm adds the
    // (n + 3/2) / zeta term. An exponent near 0 leaves its derivative at 0 to avoid the division.
    const double i1 = Nsp * I(ns + np + 1, 1, z, Q);
    if (zp > 1.0e-4f) dJsp_p = static_cast<float>((np + 1.5) * Jsp / zp - i1);
    if (zs > 1.0e-4f) dJsp_s = static_cast<float>((ns + 1.5) * Jsp / zs - i1);
  } else {
    Calc_Hydrogen_Radial(np, 1, 2, zp, Q, Jpp, dJpp);
    Calc_Hydrogen_Radial(ns, 0, 0, zs, Q, Jss, dJss);
    float A[1], D[2];
    Calc_Hydrogen_SP_Radial(ns, zp, zs, Q, A, D);
    Jsp = A[0];
    dJsp_p = D[0];
    dJsp_s = D[1];
  }

  auto y = [&u](int l, int m, int p) { return harmonics::Calc_Real_Harmonic(l, m, p, u); };
  const float y22m = y(2, 2, -1), y21m = y(2, 1, -1), y20 = y(2, 0, 1), y21p = y(2, 1, 1), y22p = y(2, 2, 1);
  const float y11m = y(1, 1, -1), y10 = y(1, 0, 1), y11p = y(1, 1, 1);
  const float yy = 0.28209478f * 0.2820948f;
  constexpr float g1 = 0.2185097f, g2 = 0.4370194f, g3 = 0.12615664f, g4 = 0.2523133f, g5 = 0.56418955f;
  const float c1 = std::cos(p1), c2 = std::cos(p2), c12 = std::cos(p1 - p2);
  const float c0 = std::cos(p0), c10 = std::cos(p1 - p0), c20 = std::cos(p2 - p0);
  const float s1 = std::sin(p1), s2_ = std::sin(p2), s12 = std::sin(p1 - p2);
  const float s0 = std::sin(p0), s10 = std::sin(p1 - p0), s20 = std::sin(p2 - p0);

  // The phase of a1 is the zero, so p1, p2 and p0 belong to a2, a3 and a0, and each cross term
  // takes the cosine of a phase difference. With p1 = 90 degrees the a1 a2 term vanishes.
  const float c22p = g1 * (a1 * a1 - a2 * a2), c22m = g2 * a1 * a2 * c1, c21p = g2 * a1 * a3 * c2,
              c21m = g2 * a2 * a3 * c12, c20p = -g3 * (a1 * a1 + a2 * a2) + g4 * a3 * a3;
  const float c11p = g5 * a0 * a1 * c0, c11m = g5 * a0 * a2 * c10, c10p = g5 * a0 * a3 * c20;
  const float S2 = c22m * y22m + c21m * y21m + c20p * y20 + c21p * y21p + c22p * y22p;
  const float P1 = c11m * y11m + c10p * y10 + c11p * y11p;
  const float pp = a1 * a1 + a2 * a2 + a3 * a3;
  // The order-2 term is subtracted because i^2 = -1, and the order-1 sp term is imaginary and goes
  // to F2. pp + a0^2 = 1 and yy = 1 / (4 pi), so unit radial integrals without the S2 term give F1
  // = slot 19.
  const float even = Jpp[0] * pp * yy + Jss[0] * a0 * a0 * yy - Jpp[1] * S2;
  const float odd = Jsp * P1;
  const float scale = Four_Pi * occ;
  F1 = scale * even;
  F2 = scale * odd;
  // A single array is ignored and left as it was; derivatives need both.
  if (!D1 || !D2) return;

  // By the normalised amplitudes a1, a2, a3, a0.
  const float dS2[3] = {2.0f * g1 * a1 * y22p + g2 * a2 * c1 * y22m + g2 * a3 * c2 * y21p - 2.0f * g3 * a1 * y20,
                        -2.0f * g1 * a2 * y22p + g2 * a1 * c1 * y22m + g2 * a3 * c12 * y21m - 2.0f * g3 * a2 * y20,
                        g2 * a1 * c2 * y21p + g2 * a2 * c12 * y21m + 2.0f * g4 * a3 * y20};
  const float dP1[4] = {g5 * a0 * c0 * y11p, g5 * a0 * c10 * y11m, g5 * a0 * c20 * y10,
                        g5 * (a1 * c0 * y11p + a2 * c10 * y11m + a3 * c20 * y10)};
  float de[4], dd[4];
  // Covers the three p amplitudes; a0 has no part in S2 and follows separately with the s
  // integral.
  for (int i = 0; i < 3; ++i) {
    de[i] = 2.0f * an[i] * Jpp[0] * yy - Jpp[1] * dS2[i];
    dd[i] = Jsp * dP1[i];
  }
  de[3] = 2.0f * a0 * Jss[0] * yy;
  dd[3] = Jsp * dP1[3];
  // Amplitudes alternate with phases in the slots: 22, 24 and 26 hold p1, p2 and p0.
  const int amp_slot[4] = {20, 21, 23, 25};
  for (int k = 0; k < 4; ++k) {
    float e = 0.0f, o = 0.0f;
    for (int i = 0; i < 4; ++i) {
      e += de[i] * J[i][k];
      o += dd[i] * J[i][k];
    }
    D1[amp_slot[k]] = scale * e;
    D2[amp_slot[k]] = scale * o;
  }
  // Phases, per degree.
  const float dS2_p1 = -g2 * a1 * a2 * s1 * y22m - g2 * a2 * a3 * s12 * y21m;
  // p2 enters cos(p1 - p2) with a minus sign, so its s12 term is opposite to the one in dS2_p1.
  const float dS2_p2 = -g2 * a1 * a3 * s2_ * y21p + g2 * a2 * a3 * s12 * y21m;
  const float dP1_p0 = g5 * a0 * (-a1 * s0 * y11p + a2 * s10 * y11m + a3 * s20 * y10);
  const float dP1_p1 = -g5 * a0 * a2 * s10 * y11m;
  const float dP1_p2 = -g5 * a0 * a3 * s20 * y10;
  D1[22] = scale * (-Jpp[1] * dS2_p1) * Deg;
  D2[22] = scale * Jsp * dP1_p1 * Deg;
  D1[24] = scale * (-Jpp[1] * dS2_p2) * Deg;
  D2[24] = scale * Jsp * dP1_p2 * Deg;
  // p0 occurs only in the sp cross terms, which are all odd.
  D1[26] = 0.0f;
  D2[26] = scale * Jsp * dP1_p0 * Deg;
  // Radial parameters.
  D1[27] = scale * (dJpp[0] * pp * yy - dJpp[1] * S2);
  D2[27] = scale * dJsp_p * P1;
  D1[28] = scale * dJss[0] * a0 * a0 * yy;
  D2[28] = scale * dJsp_s * P1;
  // Formed from the unscaled sum and not as F1 / occ, so it also holds at an occupancy of 0.
  D1[19] = Four_Pi * even;
  D2[19] = Four_Pi * odd;
}

void Calc_Mult_Form_Factor(int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  const auto& v = tables::Atom_Tables(atom).Value;
  const float Q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
  // The terms below add to their slots, and skipped terms add nothing, so the range must start
  // from 0.
  if (D1)
    for (int k = 19; k <= 50; ++k) D1[k] = 0.0f;
  if (D2)
    for (int k = 19; k <= 50; ++k) D2[k] = 0.0f;
  const auto& pw = record_of(atom).Radial_Ints;
  // The radial factor of power n, order l, exponent zeta (1/A) and its
  // derivative by zeta.
  auto radial = [Q](int n, int l, float zeta, float& R, float& dR) {
    // Normalises r^n exp(-zeta r) to unit volume integral, so an order-0 factor is 1 at Q = 0; for
    // n = 0, c = zeta^3 / 2.
    const double c = std::pow(static_cast<double>(zeta), n + 3) / factorial(n + 2);
    const double r = c * I(n, l, zeta, Q);
    R = static_cast<float>(r);
    dR = static_cast<float>(r * (n + 3) / zeta - c * I(n + 1, l, zeta, Q));
  };
  float P = 0.0f, K = 0.0f;
  // Orders 4, 3, 2, 1: populations from slot `first`, exponent at first + 2l + 1;
  // the sign of i^l and whether the term goes to F1 (even) or F2 (odd).
  struct Order {
    int l, first, power;
    float sign;
  };
  // For l = 2 the populations are in slots 27 to 31, with m = 0 in 29, and the exponent is in 32;
  // l = 4 ends at slot 50.
  const Order orders[4] = {{4, 41, pw[5], 1.0f}, {3, 33, pw[4], -1.0f}, {2, 27, pw[3], -1.0f}, {1, 23, pw[2], 1.0f}};
  for (const auto& o : orders) {
    const int zslot = o.first + 2 * o.l + 1;
    const float zed = v[static_cast<std::size_t>(zslot)];
    // An exponent of 0 or less, or NaN, switches the whole order off whatever its populations, and
    // keeps radial from dividing by 0.
    if (!(zed > 0.0f)) continue;
    float R = 0.0f, dR = 0.0f;
    radial(o.power, o.l, zed / Bohr_Radius, R, dR);
    float S = 0.0f;
    float* D = (o.l % 2 == 0) ? D1 : D2;
    for (int m = -o.l; m <= o.l; ++m) {
      const int slot = o.first + m + o.l;
      const float d = harmonics::Calc_Density_Harmonic(o.l, std::abs(m), m < 0 ? -1 : 1, u);
      S += v[static_cast<std::size_t>(slot)] * d;
      if (D) D[slot] += o.sign * R * d;
    }
    // The exponent is divided by Bohr_Radius before radial, so the chain rule divides its
    // derivative once more.
    if (D) D[zslot] += o.sign * S * dR / Bohr_Radius;
    (o.l % 2 == 0 ? P : K) += o.sign * R * S;
  }
  const float d00 = harmonics::Calc_Density_Harmonic(0, 0, 1, u);
  // The second spherical term, then the first.
  const struct {
    int wslot, zslot, power;
  } spherical[2] = {{21, 22, pw[1]}, {19, 20, pw[0]}};
  for (const auto& t : spherical) {
    const float zed = v[static_cast<std::size_t>(t.zslot)];
    if (!(zed > 0.0f)) continue;
    float R = 0.0f, dR = 0.0f;
    radial(t.power, 0, zed / Bohr_Radius, R, dR);
    const float w = v[static_cast<std::size_t>(t.wslot)];
    P += R * w * d00;
    if (D1) {
      D1[t.wslot] += R * d00;
      D1[t.zslot] += w * d00 * dR / Bohr_Radius;
    }
  }
  F1 = Four_Pi * P;
  F2 = Four_Pi * K;
  // Each array is handled separately, so one may be given without the other, unlike in
  // Calc_Disp_Form_Factor.
  for (float* D : {D1, D2})
    if (D)
      for (int k = 19; k <= 50; ++k) D[k] *= Four_Pi;
}

}  // namespace qv::magnetic_factors
