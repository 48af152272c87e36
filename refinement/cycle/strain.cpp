/*
 * Computes the strain term of one reflection's width and its derivatives from up to fifteen strain
 * parameters. Str picks the family: 0 for the special models, 1 for quartic forms in h, k, l, and
 * 4 for the square of a harmonic sum. Anything that passes these tests, including Str 1 with a
 * model outside the quartic codes, ends in the last family, which propagates the spreads of the
 * cell constants into SQ. The outputs are cleared before the choice, so an early return from a
 * family means no strain broadening. In the families, derivative entry i belongs to parameter i +
 * 1 of the local copy.
 */
#include "refinement/cycle/strain.h"

#include <algorithm>
#include <cmath>

#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

// Strain parameter i sits in slot 18 + i - 1, so the fifteen parameters take slots 18 to 32.
constexpr int Strain_First_Slot = 18;  // Str1
// Degrees to radians, for the cell angles and for the correlations that are stored as angles.
constexpr float Deg = 0.017453292f;

using H = Harmonic;

struct Harmonic_List {
  int count = 0;
  std::array<H, 9> y{};
};

// The order in a list ties each harmonic to its parameter, as entry i is multiplied by P[i + 1].
// Codes 2 and -2 share a list and differ only in the turn of axes made in STRAIN. An unknown code
// gives an empty list, which STRAIN takes as no broadening.
Harmonic_List strain_harmonics(int code) {
  switch (code) {
    case 1: return {6, {H::Y00, H::Y20, H::Y21p, H::Y21m, H::Y22p, H::Y22m}};
    case 2:
    case -2: return {9, {H::Y00, H::Y20, H::Y22p, H::Y22m, H::Y40, H::Y42p, H::Y42m, H::Y44p, H::Y44m}};
    case 3: return {6, {H::Y00, H::Y20, H::Y22p, H::Y40, H::Y42p, H::Y44p}};
    case 4: return {8, {H::Y00, H::Y20, H::Y40, H::Y44p, H::Y44m, H::Y60, H::Y64p, H::Y64m}};
    case 5: return {6, {H::Y00, H::Y20, H::Y40, H::Y44p, H::Y60, H::Y64p}};
    case 6:
    case 8: return {5, {H::Y00, H::Y20, H::Y40, H::Y43p, H::Y43m}};
    case 7:
    case 9:
    case 10: return {7, {H::Y00, H::Y20, H::Y40, H::Y43m, H::Y60, H::Y63m, H::Y66p}};
    case 11: return {6, {H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p, H::Y66m}};
    case 12: return {5, {H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p}};
    case 13: return {5, {H::K00, H::K41, H::K61, H::K62, H::K81}};
    case 14: return {4, {H::K00, H::K41, H::K61, H::K81}};
    default: return {};
  }
}

// The monomials of family B for Laue code `code`; the count is 0 for a code
// the family does not take.
int quartic_monomials(int code, float h, float k, float l, std::array<float, 15>& M) {
  // The order of the monomials fixes the meaning of the parameters: for code 1, M[6] = h2 * k * l
  // is scaled by P[7]. Assigning a shorter list sets the remaining places to zero.
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  switch (code) {
    case 1:
      M = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l, h * k * l2,
           h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
      return 15;
    // Code 2 keeps the terms that are even in k, code -2 those that are even in l.
    case 2:
      M = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
      return 9;
    case -2:
      M = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
      return 9;
    case 3:
      M = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
      return 6;
    case 4:
    case 5:
      // h and k enter symmetrically, so their fourth powers share one parameter, as do their
      // products with l2.
      M = {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
      return 4;
    case 6:
    case 7: {
      // Codes 6 and 7 carry a fourth, trigonal term; codes 8 to 12 stop after the three terms in
      // m2 and l2.
      const float m2 = Hex_M2(h, k);
      M = {m2 * m2, l2 * l2, m2 * l2, Trigonal_211(h, k, l)};
      return 4;
    }
    case 8: case 9: case 10: case 11: case 12: {
      const float m2 = Hex_M2(h, k);
      M = {m2 * m2, l2 * l2, m2 * l2};
      return 3;
    }
    case 13:
    case 14:
      // Two sums unchanged by any exchange of h, k and l: 2 0 0 gives 16 and 0, 1 1 1 gives 3 and
      // 3.
      M = {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
      return 2;
    default:
      return 0;
  }
}

// Must accept the same codes as quartic_monomials, since a model refused here goes on to the
// cell-variance family.
bool family_b(int model) { return model == -2 || (model >= 1 && model <= 14); }

}  // namespace

float Strain_Kappa(int n) {
  const auto& pat = tables::Pattern_Tables(n);
  // The factor for Uni 1 goes with the square of Dtt1eff, the one for Uni 2 with its first power,
  // and the one for Uni 0 is constant. An unknown Uni gives 0.
  switch (pat.Uni) {
    case 0: return 1.8203744e-4f;
    case 1: return 2.5e-9f * pat.Dtt1eff * pat.Dtt1eff;
    case 2: return 1.0e-8f * pat.Dtt1eff;
    default: return 0.0f;
  }
}

void STRAIN(int n, int reflection, float h, float k, float l, int p, float& value, float SQ,
            const Reciprocal_Form& metric, Microstructure_Derivatives* d) {
  const float kappa = Strain_Kappa(n);
  // This check comes ahead of the table reads and goes to the stop box instead of computing a
  // term.
  if (reflection > tables::Run_Dimensions.MaxREFLX) {
    run_services::Stop_Warning_Box("  Too many reflections passed to STRAIN!", 1);
    return;
  }
  Microstructure_Derivatives scratch;
  Microstructure_Derivatives& D = d ? *d : scratch;
  D.fill(0.0f);
  value = 0.0f;
  const int str = tables::Phase_Tables(p).Str;
  const auto& line = tables::Phase_Line_Tables(p);
  const int model = line.Strain_Model;
  // Counted from 1 like the parameters themselves, so P[0] stays unused. The fifteen values are
  // read whatever the model, and each family uses the leading ones it needs.
  float P[16];
  for (int i = 1; i <= 15; ++i) P[i] = tables::Phase_Parameters.Value(p, Strain_First_Slot + i - 1, n);
  // This is the cell for phase p in pattern n; the harmonic family below takes its directions from
  // Phase_Cell instead.
  const auto& cell = tables::Phase_Line_Tables(p, n).Pattern_Cell;
  const float SQ2 = SQ * SQ;

  if (str == 0) {  // family A
    const float a = cell[0], b = cell[1], c = cell[2], gamma = cell[5];
    const float h2 = h * h, k2 = k * k, l2 = l * l;
    // The term is quadratic in P[1], so the derivative vanishes when P[1] is 0 and a refinement
    // started from zero gets no shift from it.
    auto single = [&](float X) {  // kappa (e X)^2
      value = kappa * P[1] * P[1] * X * X;
      D[0] = 2.0f * kappa * P[1] * X * X;
    };
    switch (model) {
      // For a cell with SQ = (h2 + k2 + l2) / a^2, 2 1 0 gives X = 2 * 3 / 5 = 1.2, 2 0 0 gives 2,
      // and 1 1 0 gives 0.
      case 1: single(2.0f * std::fabs(h2 - k2) / (a * a * SQ)); break;
      case 2: single(2.0f * h2 / (a * a * SQ)); break;
      case 3: {
        // Depends on h + k alone, so reflections with k = -h stay sharp. For gamma = 90 and a = b,
        // 1 1 0 has X1^2 = 8 / a^2 and SQ = 2 / a^2, which gives X = 2.
        const float X1 = std::fabs(h + k) / (a * std::cos(0.5f * gamma * Deg));
        single(X1 * X1 / (2.0f * SQ));
        break;
      }
      case 4: {
        const float X1 = std::fabs(h + k) / (a * std::cos(0.5f * gamma * Deg));
        // X1 grows with h + k and X2 with h - k. The two strains add without a cross term, so with
        // h = k only P[1] acts, and with k = -h only P[2].
        const float X2 = std::fabs(h - k) / (b * std::sin(0.5f * gamma * Deg));
        const float X14 = X1 * X1 * X1 * X1, X24 = X2 * X2 * X2 * X2, f = kappa / (16.0f * SQ2);
        value = f * (P[1] * P[1] * X14 + P[2] * P[2] * X24);
        D[0] = 2.0f * f * P[1] * X14;
        D[1] = 2.0f * f * P[2] * X24;
        break;
      }
      case 5: {
        const float u2 = h2 / (a * a), v2 = k2 / (b * b), f = 4.0f * kappa / SQ2;
        // co is the correlation of the two strains. At co = 1 the bracket becomes the square (sx *
        // u2 + sy * v2)^2, and at co = 0 the strains add independently.
        const float sx = P[1], sy = P[2], co = P[3];
        value = f * (sx * sx * u2 * u2 + sy * sy * v2 * v2 + 2.0f * co * sx * sy * u2 * v2);
        D[0] = f * (2.0f * sx * u2 * u2 + 2.0f * co * sy * u2 * v2);
        D[1] = f * (2.0f * sy * v2 * v2 + 2.0f * co * sx * u2 * v2);
        D[2] = f * 2.0f * sx * sy * u2 * v2;
        break;
      }
      case 6: {
        const float u2 = h2 / (a * a), v2 = k2 / (b * b), w2 = l2 / (c * c), f = 4.0f * kappa / SQ2;
        const float sx = P[1], sy = P[2], sz = P[3];
        value = f * (sx * sx * u2 * u2 + sy * sy * v2 * v2 + sz * sz * w2 * w2 - 2.0f * sx * sy * u2 * v2 +
                     2.0f * sx * sz * u2 * w2);
        D[0] = f * (2.0f * sx * u2 * u2 - 2.0f * sy * u2 * v2 + 2.0f * sz * u2 * w2);
        D[1] = f * (2.0f * sy * v2 * v2 - 2.0f * sx * u2 * v2);
        D[2] = f * (2.0f * sz * w2 * w2 + 2.0f * sx * u2 * w2);
        break;
      }
      case 7: {
        const float den = SQ * line.Axial_Strain_Length2;
        const float B = reflections::Form_Product(metric, h, k, l, line.Axial_Strain_Vector);
        // The squared cosine of the angle between the reflection and the strain axis. Since single
        // squares it again, the term falls off with the fourth power of the cosine. A zero length
        // gives 0 instead of a division by zero.
        const float c2 = den > 0.0f ? B * B / den : 0.0f;
        single(c2);
        break;
      }
      case 8: {
        const float m2 = Hex_M2(h, k), m4 = m2 * m2, l4 = l2 * l2, f = kappa / SQ2;
        // Sa and Sc are the strains in the plane and along l, and Ca is their correlation. For h k
        // 0 reflections only Sa matters, for 0 0 l only Sc.
        const float Sa = P[1], Sc = P[2], Ca = P[3];
        value = f * (Sa * Sa * m4 + Sc * Sc * l4 + 2.0f * Sa * Sc * Ca * m2 * l2);
        D[0] = f * (2.0f * Sa * m4 + 2.0f * Sc * Ca * m2 * l2);
        D[1] = f * (2.0f * Sc * l4 + 2.0f * Sa * Ca * m2 * l2);
        D[2] = f * 2.0f * Sa * Sc * m2 * l2;
        break;
      }
      case 9: {
        const float N = h2 + k2 + l2, N2 = N * N;
        value = P[1];
        // The form is linear in its parameters, so the derivatives are set first and the value is
        // built from them. For h = k = l = 0 the ratios are skipped and only P[1] remains.
        D[0] = 1.0f;
        if (N2 > 0.0f) {
          D[1] = l2 * l2 / N2;
          D[2] = (h2 * k2 + k2 * l2) / N2;
          D[3] = h2 * k2 / N2;
          value += P[2] * D[1] + P[3] * D[2] + P[4] * D[3];
        }
        break;
      }
      case 10:
      case 11: {
        const float h4 = h2 * h2, k4 = k2 * k2, l4 = l2 * l2, f = kappa / SQ2;
        const float Sa = P[1], Sb = P[2], Sc = P[3];
        const bool mono = model == 11;
        // Model 11 inserts a fourth strain Sd at P[4], which moves the correlations Cab, Cac and
        // Cbc from P[4] to P[6] up to P[5] to P[7], with Ccd at P[8]. With Sd and Ccd at 0, one
        // expression serves both models.
        const float Sd = mono ? P[4] : 0.0f;
        const float Cab = mono ? P[5] : P[4], Cac = mono ? P[6] : P[5], Cbc = mono ? P[7] : P[6];
        const float Ccd = mono ? P[8] : 0.0f;
        const float hkl2 = h * k * l2;
        value = f * (Sa * Sa * h4 + Sb * Sb * k4 + Sc * Sc * l4 + Sd * Sd * h2 * k2 + 2.0f * Sa * Sb * Cab * h2 * k2 +
                     2.0f * Sa * Sc * Cac * h2 * l2 + 2.0f * Sb * Sc * Cbc * k2 * l2 + 2.0f * Sc * Sd * Ccd * hkl2);
        const float dSa = 2.0f * Sa * h4 + 2.0f * Sb * Cab * h2 * k2 + 2.0f * Sc * Cac * h2 * l2;
        const float dSb = 2.0f * Sb * k4 + 2.0f * Sa * Cab * h2 * k2 + 2.0f * Sc * Cbc * k2 * l2;
        const float dSc = 2.0f * Sc * l4 + 2.0f * Sa * Cac * h2 * l2 + 2.0f * Sb * Cbc * k2 * l2 + 2.0f * Sd * Ccd * hkl2;
        D[0] = f * dSa;
        D[1] = f * dSb;
        D[2] = f * dSc;
        // The derivative slots must follow the same shift as the parameters: entry 3 belongs to Sd
        // in model 11 and to Cab in model 10.
        if (mono) {
          D[3] = f * (2.0f * Sd * h2 * k2 + 2.0f * Sc * Ccd * hkl2);
          D[4] = f * 2.0f * Sa * Sb * h2 * k2;
          D[5] = f * 2.0f * Sa * Sc * h2 * l2;
          D[6] = f * 2.0f * Sb * Sc * k2 * l2;
          D[7] = f * 2.0f * Sc * Sd * hkl2;
        } else {
          D[3] = f * 2.0f * Sa * Sb * h2 * k2;
          D[4] = f * 2.0f * Sa * Sc * h2 * l2;
          D[5] = f * 2.0f * Sb * Sc * k2 * l2;
        }
        break;
      }
      default:
        break;
    }
    return;
  }

  if (str == 1 && family_b(model)) {
    std::array<float, 15> M{};
    const int count = quartic_monomials(model, h, k, l, M);
    // A zero SQ makes the factor 0, so value and derivatives vanish without a division by zero.
    const float f = SQ2 > 0.0f ? kappa / SQ2 : 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
      // The sum is linear in the parameters, so each derivative is simply the scaled monomial and
      // does not depend on P.
      sum += P[i + 1] * M[static_cast<std::size_t>(i)];
      D[static_cast<std::size_t>(i)] = f * M[static_cast<std::size_t>(i)];
    }
    value = f * sum;
    return;
  }

  if (str == 4) {  // family C
    const Harmonic_List list = strain_harmonics(model);
    if (list.count == 0) return;
    auto dir = Reflection_Direction(tables::Phase_Cell[static_cast<std::size_t>(p)], h, k, l, SQ);
    float x = dir[0], y = dir[1], z = dir[2];
    // A cyclic exchange brings the old y onto the polar axis z. Code -2 uses the same harmonics
    // without it.
    if (model == 2) {  // b polar
      const float t = x;
      x = z;
      z = y;
      y = t;
    }
    // The trigonal harmonics assume one position of the mirror normal, so when the helper asks for
    // it the direction is turned by 90 degrees about z before any harmonic is evaluated.
    if ((model == 7 || model == 9 || model == 10) &&
        Trigonal_Mirror_Turn(tables::Phase_Cell[static_cast<std::size_t>(p)], model == 10))
      Turn_90_About_Z(x, y);
    std::array<float, 9> Y{};
    float T = 0.0f;
    for (int i = 0; i < list.count; ++i) {
      Y[static_cast<std::size_t>(i)] = Harmonic_Value(list.y[static_cast<std::size_t>(i)], x, y, z);
      T += P[i + 1] * Y[static_cast<std::size_t>(i)];
    }
    // The term is the square of the whole sum T, so the derivatives need the finished T and take a
    // second loop. If T is 0, they all vanish.
    value = kappa * T * T;
    for (int i = 0; i < list.count; ++i) D[static_cast<std::size_t>(i)] = 2.0f * kappa * T * Y[static_cast<std::size_t>(i)];
    return;
  }

  // Family D: the variance of SQ from the cell's standard deviations.
  if (!(SQ > 0.0f)) return;
  const float f = kappa / SQ2;
  const int laue = tables::Phase_Symmetry_Tables(p).Laue_Class_Number;
  if (laue >= 6 && laue <= 12) {
    const float a = cell[0], c = cell[2];
    const float m2 = Hex_M2(h, k);
    // Derivatives of SQ = 4 m2 / (3 a^2) + l^2 / c^2 with respect to a and c.
    const float ga = -8.0f * m2 / (3.0f * a * a * a), gc = -2.0f * l * l / (c * c * c);
    // The correlation is the sine of P[3] in degrees, so it stays within -1 and 1 whatever value
    // the refinement reaches. 0 means independent spreads, 30 a correlation of 0.5, and 90 full
    // correlation. Its derivative therefore carries cs * Deg.
    const float sa = P[1], sc = P[2], sn = std::sin(P[3] * Deg), cs = std::cos(P[3] * Deg);
    value = f * ((sa * ga) * (sa * ga) + (sc * gc) * (sc * gc) + 2.0f * sn * sa * sc * ga * gc);
    D[0] = f * (2.0f * sa * ga * ga + 2.0f * sn * sc * ga * gc);
    D[1] = f * (2.0f * sc * gc * gc + 2.0f * sn * sa * ga * gc);
    D[2] = f * 2.0f * cs * Deg * sa * sc * ga * gc;
    return;
  }
  const float a = cell[0], b = cell[1], c = cell[2], beta = cell[4] * Deg;
  const float sb = std::sin(beta), cb = std::cos(beta), sb2 = sb * sb;
  float g[4];
  // g holds the derivatives of SQ with respect to a, b, c and beta. At beta = 90 the first reduces
  // to -2 h^2 / a^3.
  g[0] = (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * c)) / sb2;
  g[1] = -2.0f * k * k / (b * b * b);
  g[2] = (-2.0f * l * l / (c * c * c) + 2.0f * h * l * cb / (a * c * c)) / sb2;
  // SQ - k^2 / b^2 is the part of SQ that depends on beta, and sb / cb is its tangent. The leading
  // Deg makes this a derivative per degree, so P[4] is a spread in degrees.
  g[3] = Deg * 2.0f * (h * l / (a * c * sb) - (SQ - k * k / (b * b)) / (sb / cb));
  // The six pairs of a, b, c and beta in the order of their correlation angles: pair q uses P[5 +
  // q] and derivative entry 4 + q. For q = 2 that is a with beta, P[7] and D[6].
  static constexpr int pair_i[6] = {0, 0, 0, 1, 1, 2}, pair_j[6] = {1, 2, 3, 2, 3, 3};
  float var = 0.0f;
  float dsig[4] = {};
  // The uncorrelated part comes first: each spread adds its own squared contribution, and dsig
  // starts with the derivative of that square.
  for (int i = 0; i < 4; ++i) {
    const float t = P[i + 1] * g[i];
    var += t * t;
    dsig[i] = 2.0f * P[i + 1] * g[i] * g[i];
  }
  for (int q = 0; q < 6; ++q) {
    const int i = pair_i[q], j = pair_j[q];
    const float ti = P[i + 1] * g[i], tj = P[j + 1] * g[j];
    const float sn = std::sin(P[5 + q] * Deg), cs = std::cos(P[5 + q] * Deg);
    // Each pair adds twice its correlated product, so both of its spreads gain a cross term in
    // dsig. If either spread is 0, the derivative for the correlation angle is 0 as well.
    var += 2.0f * sn * ti * tj;
    dsig[i] += 2.0f * sn * g[i] * tj;
    dsig[j] += 2.0f * sn * ti * g[j];
    D[static_cast<std::size_t>(4 + q)] = f * 2.0f * cs * Deg * ti * tj;
  }
  // var and dsig were gathered without the factor f, which is applied here once; the correlation
  // entries received it inside the loop.
  value = f * var;
  for (int i = 0; i < 4; ++i) D[static_cast<std::size_t>(i)] = f * dsig[i];
}

}  // namespace qv::cycle
