#include "refinement/structure_factors/magnetic_factors/orbital_models.h"

#include <algorithm>
#include <cmath>

#include "refinement/structure_factors/magnetic_factors/model_errors.h"
#include "refinement/structure_factors/magnetic_factors/gaunt_tables.h"
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {
namespace {

constexpr float Deg = 0.017453292f;
constexpr float Y00 = 0.28209479f;
constexpr int N_Slots = 64;

int amplitude_slot(int j) { return j == 0 ? 20 : 21 + 2 * (j - 1); }
int phase_slot(int j) { return 22 + 2 * (j - 1); }

void zero_norm(float& F1, float& F2, float* D1, float* D2) {
  Show_Model_Error("Zero norm of an orbital, nothing is calculated", true);
  F1 = F2 = 0.0f;
  if (D1) std::fill(D1, D1 + N_Slots + 1, 0.0f);
  if (D2) std::fill(D2, D2 + N_Slots + 1, 0.0f);
}

// The radial integrals <j_0> .. <j_2l> and their Zeff derivatives by the
// atom's selector.
void radial(int l, int pattern, int atom, float s2, float zeff, float* A, float* D) {
  const auto& a = tables::Atom_Tables(atom);
  const int spc = a.Spc;
  const int sel = spc >= 1 && spc <= tables::Max_Atoms ? tables::Orbital_Model_Records(spc).Radial_Ints[1] : 0;
  const std::size_t m = static_cast<std::size_t>(l + 1);
  const float Q = Scattering_Q(s2);
  if (sel >= 0 && sel <= l) {
    const int slot = -tables::Scattering_Tables.Atom_Mag_Species(atom, pattern);
    Calc_Tabulated_Radial(pattern, slot, s2, {A, m}, {D, m});
  } else if (sel < 0) {
    Calc_Slater_Radial(-sel, 2 * l, zeff, Q, {A, m}, {D, m});
  } else {
    Calc_Hydrogen_Radial(sel, l, 2 * l, zeff, Q, {A, m}, {D, m});
  }
}

// The real harmonics of the even orders 2 .. Lmax at u in one pass, in the
// convention of Calc_Real_Harmonic (direction normalised when |u|^2 is more
// than 2e-5 away from 1, all 0 for |u|^2 <= 1e-5, phi = 0 on the polar
// axis): y[L/2][i] for harmonic i of order L (M = |i - L|, sine type for
// i < L).
void even_harmonics(int Lmax, const Vector3& v, float y[4][13]) {
  double x = v[0], yv = v[1], z = v[2];
  const double r2 = x * x + yv * yv + z * z;
  for (int L = 2; L <= Lmax; L += 2)
    for (int i = 0; i <= 2 * L; ++i) y[L / 2][i] = 0.0f;
  if (std::fabs(static_cast<float>(r2) - 1.0f) > 2.0e-5f) {
    if (!(static_cast<float>(r2) > 1.0e-5f)) return;
    const double r = std::sqrt(r2);
    x /= r, yv /= r, z /= r;
  }
  z = std::clamp(z, -1.0, 1.0);
  const bool pole = std::fabs(1.0 - z) < 1.0e-5 || std::fabs(1.0 + z) < 1.0e-5;
  // cos(phi) and sin(phi) of phi = atan2(y, x), without the angle.
  const double rho = std::sqrt(x * x + yv * yv);
  const double c1 = pole || !(rho > 0.0) ? 1.0 : x / rho, s1 = pole || !(rho > 0.0) ? 0.0 : yv / rho;
  const double s = std::sqrt((1.0 - z) * (1.0 + z));
  double cm[7], sm[7];
  cm[0] = 1.0, sm[0] = 0.0;
  for (int m = 1; m <= Lmax; ++m) {
    cm[m] = cm[m - 1] * c1 - sm[m - 1] * s1;
    sm[m] = sm[m - 1] * c1 + cm[m - 1] * s1;
  }
  // P_L^M by the upward recurrence in L from P_M^M, Condon-Shortley phase.
  double P[7][7] = {};
  double pmm = 1.0;
  for (int m = 0; m <= Lmax; ++m) {
    if (m > 0) pmm *= -(2.0 * m - 1.0) * s;
    P[m][m] = pmm;
    if (m + 1 <= Lmax) P[m + 1][m] = z * (2.0 * m + 1.0) * pmm;
    for (int L = m + 2; L <= Lmax; ++L)
      P[L][m] = (z * (2.0 * L - 1.0) * P[L - 1][m] - (L + m - 1.0) * P[L - 2][m]) / (L - m);
  }
  // The normalisations N(L, M) of the orthonormal harmonics, once.
  static const auto norms = [] {
    constexpr double Pi = 3.141592653589793;
    std::array<std::array<double, 7>, 7> n{};
    for (int L = 0; L <= 6; ++L)
      for (int M = 0; M <= L; ++M) {
        double h = 2.0 * L + 1.0;
        for (int k = L - M + 1; k <= L + M; ++k) h /= k;
        n[L][M] = M > 0 ? std::sqrt(h / 2.0) / std::sqrt(Pi) : std::sqrt(2.0 * L + 1.0) / (2.0 * std::sqrt(Pi));
      }
    return n;
  }();
  for (int L = 2; L <= Lmax; L += 2) {
    for (int M = 0; M <= L; ++M) {
      const double N = norms[static_cast<std::size_t>(L)][static_cast<std::size_t>(M)];
      y[L / 2][L + M] = static_cast<float>(N * P[L][M] * cm[M]);
      if (M > 0) y[L / 2][L - M] = static_cast<float>(N * P[L][M] * sm[M]);
    }
  }
}

// What an orbital atom's model gives for one reflection whatever the
// operator: its radial integrals (by atom, pattern, s2 and radial
// parameters) and its density coefficients (by its amplitudes and phases).
// The flipping-ratio sums call the model once per operator with the same
// values; kept for the last atom seen.
struct Radial_Memo {
  int l = -1, pattern = 0, atom = 0, sel = 0, slot = 0;
  float s2 = -1.0f, zeff = 0.0f;
  float J[4] = {}, dJ[4] = {};
};
struct Density_Memo {
  int l = -1;
  float raw[15] = {};
  Density_Coefficients C{};
};
thread_local Radial_Memo radial_memo;
thread_local Density_Memo density_memo;

void orbital_ff(int l, int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1,
                float* D2) {
  auto& v = tables::Atom_Tables(atom).Value;
  const int no = 2 * l + 1;
  const int zslot = 19 + 2 * no;
  if (D1)
    for (int k = 20; k <= zslot; ++k) D1[k] = 0.0f;
  if (D2)
    for (int k = 20; k <= zslot; ++k) D2[k] = 0.0f;
  for (int j = 1; j < no; ++j) {
    float& ph = v[static_cast<std::size_t>(phase_slot(j))];
    ph = Reduce_Phase_360(ph);
  }
  float t2 = 0.0f;
  for (int j = 0; j < no; ++j) {
    const float A = v[static_cast<std::size_t>(amplitude_slot(j))];
    t2 += A * A;
  }
  const float t = std::sqrt(t2);
  if (t <= 1.0e-5f) return zero_norm(F1, F2, D1, D2);
  float a[7], phi[7];
  for (int j = 0; j < no; ++j) {
    a[j] = v[static_cast<std::size_t>(amplitude_slot(j))] / t;
    phi[j] = j == 0 ? 0.0f : v[static_cast<std::size_t>(phase_slot(j))] * Deg;
  }
  float sum_a2 = 0.0f;
  for (int j = 0; j < no; ++j) sum_a2 += a[j] * a[j];
  const float occ = v[19], zeff = v[static_cast<std::size_t>(zslot)];

  {
    auto& m = radial_memo;
    const int spc = tables::Atom_Tables(atom).Spc;
    const int sel = spc >= 1 && spc <= tables::Max_Atoms ? tables::Orbital_Model_Records(spc).Radial_Ints[1] : 0;
    const int slot = -tables::Scattering_Tables.Atom_Mag_Species(atom, pattern);
    if (!(m.l == l && m.pattern == pattern && m.atom == atom && m.sel == sel && m.slot == slot && m.s2 == s2 &&
          m.zeff == zeff) ||
        (sel >= 0 && sel <= l)) {
      // Tabulated functions are read afresh: their coefficients may change
      // between calls without any of the keys.
      for (int i = 0; i < 4; ++i) m.J[i] = m.dJ[i] = 0.0f;
      radial(l, pattern, atom, s2, zeff, m.J, m.dJ);
      m.l = l, m.pattern = pattern, m.atom = atom, m.sel = sel, m.slot = slot, m.s2 = s2, m.zeff = zeff;
    }
  }
  const float* J = radial_memo.J;
  const float* dJ = radial_memo.dJ;

  // The harmonics of the density at u, orders 2 .. 2l.
  float y[4][13];
  even_harmonics(2 * l, u, y);

  {
    auto& m = density_memo;
    bool same = m.l == l;
    for (int k = 20; k <= zslot && same; ++k) same = m.raw[k - 20] == v[static_cast<std::size_t>(k)];
    if (!same) {
      m.C = Orbital_Density_Coefficients(l, a, phi);
      m.l = l;
      for (int k = 20; k <= zslot; ++k) m.raw[k - 20] = v[static_cast<std::size_t>(k)];
    }
  }
  const auto& C = density_memo.C;
  float S[4] = {sum_a2 * Y00 * Y00, 0.0f, 0.0f, 0.0f};
  for (int L = 2; L <= 2 * l; L += 2)
    for (int i = 0; i <= 2 * L; ++i) S[L / 2] += C[static_cast<std::size_t>(L / 2)][static_cast<std::size_t>(i)] * y[L / 2][i];
  float F = 0.0f;
  for (int L = 0; L <= 2 * l; L += 2) F += ((L / 2) % 2 == 0 ? 1.0f : -1.0f) * J[L / 2] * S[L / 2];
  const float scale = static_cast<float>(4.0 * 3.141592653589793 * static_cast<double>(occ));
  F1 = scale * F;
  F2 = 0.0f;
  if (!D1 || !D2) return;

  // dS_L/da_j (independent amplitudes) and dS_L/dphi_j (radians) from the
  // Gaunt terms: C = sum a_j a_k c_jk G (j < k doubled).
  float g[7] = {}, gp[7] = {};
  for (const auto& term : Gaunt_Terms(l)) {
    if (term.L == 0) continue;
    const float sign = ((term.L / 2) % 2 == 0) ? 1.0f : -1.0f;
    const float w = sign * J[term.L / 2] * static_cast<float>(term.G) * y[term.L / 2][term.harmonic];
    const int j = term.j, k = term.k;
    if (j == k) {
      g[j] += 2.0f * a[j] * w;
    } else {
      const float c = std::cos(phi[j] - phi[k]), s = std::sin(phi[j] - phi[k]);
      g[j] += 2.0f * a[k] * c * w;
      g[k] += 2.0f * a[j] * c * w;
      gp[j] -= 2.0f * a[j] * a[k] * s * w;
      gp[k] += 2.0f * a[j] * a[k] * s * w;
    }
  }
  float dz = 0.0f;
  for (int L = 0; L <= 2 * l; L += 2) dz += ((L / 2) % 2 == 0 ? 1.0f : -1.0f) * dJ[L / 2] * S[L / 2];
  D1[19] = static_cast<float>(4.0 * 3.141592653589793) * F;
  for (int j = 1; j < no; ++j) D1[phase_slot(j)] = scale * gp[j] * Deg;
  D1[zslot] = scale * dz;
  for (int k = 0; k < no; ++k) {
    float d = 0.0f;
    for (int j = 0; j < no; ++j) d += g[j] * ((j == k ? 1.0f : 0.0f) - a[j] * a[k]) / t;
    D1[amplitude_slot(k)] = scale * d;
  }
}

}  // namespace

float Reduce_Phase_360(float phase) {
  float r = std::fmod(phase, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r = 0.0f;
  return r;
}

Density_Coefficients Orbital_Density_Coefficients(int l, const float* a, const float* phi) {
  Density_Coefficients C{};
  for (const auto& term : Gaunt_Terms(l)) {
    const int j = term.j, k = term.k;
    const float w = j == k ? a[j] * a[j] : 2.0f * a[j] * a[k] * std::cos(phi[j] - phi[k]);
    C[static_cast<std::size_t>(term.L / 2)][static_cast<std::size_t>(term.harmonic)] += w * static_cast<float>(term.G);
  }
  return C;
}

void Calc_P_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  orbital_ff(1, pattern, atom, s2, u, F1, F2, D1, D2);
}
void Calc_D_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  orbital_ff(2, pattern, atom, s2, u, F1, F2, D1, D2);
}
void Calc_F_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1, float* D2) {
  orbital_ff(3, pattern, atom, s2, u, F1, F2, D1, D2);
}

}  // namespace qv::magnetic_factors
