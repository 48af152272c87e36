#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"

#include <algorithm>
#include <complex>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "library/math/lane_math.h"
#include "library/spacegroups/rotation_tables.h"
#include "platform/runtime/cpu_features.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/magnetic_sf/prepared_state.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_sf {

namespace {

constexpr double Deg = 0.017453292;
constexpr int Max_Ops = tables::Max_Phase_Operators;

// Clearing a flag starts a new generation of the phase: every work area
// (the full kernels' and, apart, the cost variants') prepares it again at
// its next call.
std::array<unsigned, tables::Max_Phases + 1> generation_full{}, generation_cost{};

template <class Real>
using V3 = std::array<Real, 3>;
template <class Real>
using M3 = std::array<std::array<Real, 3>, 3>;  // m[i][j], row i, column j

template <class Real>
V3<Real> mul(const M3<Real>& m, const V3<Real>& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The prepared moments of one phase: per atom the axial Fourier components
// R and I and their derivatives (dR, dI) by the parameters in slots 6 to 11
// (components; Rm, Rphi, Rtheta, Im, Iphi, Itheta per degree; Mr, Mi, Chi,
// Phi, Theta of a helix).
template <class Real>
struct Prepared_Atom {
  V3<Real> R{}, I{};
  std::array<std::array<V3<Real>, 2>, 6> d{};
};

enum class Moments { Components, Spherical, Helical };

template <class Real>
struct Work {
  // Prepared components per phase.
  std::array<std::vector<Prepared_Atom<Real>>, tables::Max_Phases + 1> atoms;
  std::array<bool, tables::Max_Phases + 1> prepared{};
  std::array<unsigned, tables::Max_Phases + 1> generation{};
  std::array<int, tables::Max_Phases + 1> cycle{};
  // Prepared for this generation and cycle of the phase; marks it so.
  bool current(std::size_t p, unsigned gen) {
    const int c = tables::Job_Controls.Current_Cycle;
    if (prepared[p] && generation[p] == gen && cycle[p] == c) return true;
    prepared[p] = true;
    generation[p] = gen;
    cycle[p] = c;
    return false;
  }
  // Per operator: h'R (three arrays), h'.t, the magnetic matrices of every set.
  std::vector<Real> u1, u2, u3, ht;
  std::vector<M3<Real>> mag;  // (set m, operator j) at (m - 1) * nops + j - 1
  std::vector<Real> ps;       // phase shifts, same layout
  // Per operator of the current atom: T cos phi and T sin phi.
  std::vector<Real> tc, ts;
  void size(int nops, int sets) {
    const auto n = static_cast<std::size_t>(nops);
    u1.resize(n);
    u2.resize(n);
    u3.resize(n);
    ht.resize(n);
    tc.resize(n);
    ts.resize(n);
    mag.resize(n * static_cast<std::size_t>(std::max(sets, 1)));
    ps.resize(n * static_cast<std::size_t>(std::max(sets, 1)));
  }
};

// The axial components (along the unit cell vectors) of the Cartesian
// vector v: the phase's Cartesian-to-crystal matrix, then times a, b, c.
template <class Real>
V3<Real> axial(const M3<Real>& orth_cr, const V3<Real>& abc, const V3<Real>& v) {
  V3<Real> x = mul(orth_cr, v);
  return {x[0] * abc[0], x[1] * abc[1], x[2] * abc[2]};
}

template <class Real>
void prepare_phase(int p, int nat, int off, Moments kind, const V3<Real>& abc, std::vector<Prepared_Atom<Real>>& out) {
  M3<Real> oc{};
  const auto& src = tables::Phase_Matrix_Tables[static_cast<std::size_t>(p)].Orth_Cr_Copy;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) oc[i][j] = Real(src[i][j]);
  auto ax = [&](const V3<Real>& v, Real scale) {
    V3<Real> u = axial(oc, abc, v);
    return V3<Real>{scale * u[0], scale * u[1], scale * u[2]};
  };
  const Real deg = Real(Deg);
  out.assign(static_cast<std::size_t>(nat), {});
  for (int k = 1; k <= nat; ++k) {
    auto& a = tables::Atom_Tables(off + k);
    if (a.Number[12] != 0) a.Value[12] = a.Value[12] - std::trunc(a.Value[12]);
    auto& pa = out[static_cast<std::size_t>(k - 1)];
    auto P = [&](int slot) { return Real(a.Value[static_cast<std::size_t>(slot)]); };
    if (kind == Moments::Components) {
      pa.R = {P(6), P(7), P(8)};
      pa.I = {P(9), P(10), P(11)};
      for (int l = 0; l < 3; ++l) {
        pa.d[static_cast<std::size_t>(l)][0][static_cast<std::size_t>(l)] = 1;
        pa.d[static_cast<std::size_t>(3 + l)][1][static_cast<std::size_t>(l)] = 1;
      }
    } else if (kind == Moments::Spherical) {
      auto sph = [&](int slot, V3<Real>& v, int part) {
        const Real m = P(slot), ph = P(slot + 1) * deg, th = P(slot + 2) * deg;
        const V3<Real> unit{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
        const V3<Real> dphi{-std::sin(th) * std::sin(ph), std::sin(th) * std::cos(ph), 0};
        const V3<Real> dth{std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
        v = ax(unit, m);
        const auto at = static_cast<std::size_t>(slot - 6);
        // By the modulus: the unit vector, so a modulus of 0 keeps its derivative.
        pa.d[at][static_cast<std::size_t>(part)] = ax(unit, 1);
        pa.d[at + 1][static_cast<std::size_t>(part)] = ax(dphi, m * deg);
        pa.d[at + 2][static_cast<std::size_t>(part)] = ax(dth, m * deg);
      };
      sph(6, pa.R, 0);
      sph(9, pa.I, 1);
    } else {
      const Real mr = P(6), mi = P(7), chi = P(8) * deg, phi = P(9) * deg, th = P(10) * deg;
      const Real cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(th), st = std::sin(th);
      const Real cc = std::cos(chi), sc = std::sin(chi);
      const V3<Real> u{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
      const V3<Real> v{-cp * ct * sc - sp * cc, -sp * ct * sc + cp * cc, st * sc};
      pa.R = ax(u, mr);
      pa.I = ax(v, mi);
      pa.d[0][0] = ax(u, 1);  // Mr
      pa.d[1][1] = ax(v, 1);  // Mi
      pa.d[2][0] = ax(v, mr * deg);  // Chi
      pa.d[2][1] = ax(u, -mi * deg);
      pa.d[3][0] = ax({-sp * ct * cc - cp * sc, cp * ct * cc - sp * sc, 0}, mr * deg);  // Phi
      pa.d[3][1] = ax({sp * ct * sc - cp * cc, -cp * ct * sc - sp * cc, 0}, mi * deg);
      pa.d[4][0] = ax({-cp * st * cc, -sp * st * cc, -ct * cc}, mr * deg);  // Theta
      pa.d[4][1] = ax({cp * st * sc, sp * st * sc, ct * sc}, mi * deg);
    }
  }
}

// Form factor of an atom: the seven coefficients, or the pattern's
// tabulated factor; 0 for a species the table does not hold.
template <class Real>
Real form_factor(int n, int atom, Real s2, int nsc) {
  const int j = tables::Scattering_Tables.Atom_Mag_Species(atom, n);
  if (j < 1 || j > tables::Max_Scattering_Entries) return 0;
  const auto& e = tables::Scattering_Tables(j, n);
  if (nsc < 0 && j <= -nsc && e.N_Points > 0) {
    float f = 0.0f;
    structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000.0 * std::sqrt(double(s2))), j, f);
    return Real(f);
  }
  const auto& c = e.Coeff;
  return Real(c[1]) * std::exp(-Real(c[2]) * s2) + Real(c[3]) * std::exp(-Real(c[4]) * s2) +
         Real(c[5]) * std::exp(-Real(c[6]) * s2) + Real(c[7]);
}

// The magnetic matrix of a signed rotation code: sign(c) Rot(|c|); zero
// for a code outside the table.
template <class Real>
M3<Real> decode(int c) {
  M3<Real> m{};
  const int e = std::abs(c);
  if (e < 1 || e > symmetry::Num_Rotation_Entries) return m;
  const auto& r = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(e - 1)];
  const Real s = c < 0 ? Real(-1) : Real(1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = s * Real(r(i + 1, j + 1));
  return m;
}

enum class Variant { Full, Cost };

// Eight atoms of one set of magnetic matrices, for the cost variant: their
// positions, MagPh, betas, weights without the Debye-Waller factor
// (occupancy included; 0 in unused lanes), the exponents -B s^2 of that
// factor and the axial components.
struct Lane_Atoms {
  alignas(32) float x[8], y[8], z[8], ph[8], wa[8], eb[8];
  alignas(32) float b[6][8];
  alignas(32) float R[3][8], I[3][8];
  bool aniso = false;
};

// The operator sums of eight atoms at once and their contributions to F_R
// and F_I (the scalar loop's formulas lane by lane: the angle reduced in
// turns, its sine and cosine from the half-angle series), added to FR, FI.
// mag, ps, u1..u3, ht: the operators of the atoms' set.
[[gnu::always_inline]] inline void lane_block_body(const Lane_Atoms& A, int nops, const M3<float>* mag,
                                                   const float* ps, const float* u1, const float* u2,
                                                   const float* u3, const float* ht, float s, float cen,
                                                   float f, float sigma, bool acentric, float FR[3], float FI[3]) {
  using math::lanes::v8f;
  // Copied in, not returned: no vector crosses a call of the base build.
  v8f x, y, z, ph, wa, eb, b[6], R[3], I[3];
  __builtin_memcpy(&x, A.x, sizeof x);
  __builtin_memcpy(&y, A.y, sizeof y);
  __builtin_memcpy(&z, A.z, sizeof z);
  __builtin_memcpy(&ph, A.ph, sizeof ph);
  __builtin_memcpy(&wa, A.wa, sizeof wa);
  __builtin_memcpy(&eb, A.eb, sizeof eb);
  math::lanes::exp8(eb);
  wa = wa * eb;
  __builtin_memcpy(b, A.b, sizeof b);
  __builtin_memcpy(R, A.R, sizeof R);
  __builtin_memcpy(I, A.I, sizeof I);
  v8f C[9] = {}, D[9] = {};
  constexpr float magic = 12582912.0f;  // 1.5 * 2^23: rounds to the nearest integer
  for (int j = 0; j < nops; ++j) {
    const float a1 = u1[j], a2 = u2[j], a3 = u3[j];
    const v8f turns = (((x * a1 + y * a2) + z * a3) + ht[j]) + (ph + ps[j]) * s;
    const v8f t = turns - ((turns + magic) - magic);
    v8f sh, ch;
    math::lanes::sincos_of_half(t * 3.14159265f, sh, ch);
    if (A.aniso) {
      v8f T = (b[0] * (a1 * a1) + b[1] * (a2 * a2) + b[2] * (a3 * a3) + b[3] * (2 * a1 * a2) +
               b[4] * (2 * a1 * a3) + b[5] * (2 * a2 * a3));
      T = -T;
      math::lanes::exp8(T);
      ch = T * ch;
      sh = T * sh;
    }
    const auto& M = mag[j];
    for (int i = 0; i < 3; ++i)
      for (int l = 0; l < 3; ++l) {
        C[3 * i + l] += ch * M[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
        D[3 * i + l] += sh * M[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
      }
  }
  for (int i = 0; i < 3; ++i) {
    const v8f c0 = C[3 * i] * cen, c1 = C[3 * i + 1] * cen, c2 = C[3 * i + 2] * cen;
    const v8f CR = c0 * R[0] + c1 * R[1] + c2 * R[2];
    v8f fr = CR * f, fi = {};
    if (acentric) {
      const v8f DI = D[3 * i] * I[0] + D[3 * i + 1] * I[1] + D[3 * i + 2] * I[2];
      const v8f DR = D[3 * i] * R[0] + D[3 * i + 1] * R[1] + D[3 * i + 2] * R[2];
      const v8f CI = c0 * I[0] + c1 * I[1] + c2 * I[2];
      fr = fr + DI * sigma;
      fi = (DR * f - CI * sigma) * wa;
    }
    fr = fr * wa;
    float sr = 0, si = 0;
    for (int q = 0; q < 8; ++q) sr += fr[q], si += fi[q];
    FR[i] += sr;
    FI[i] += si;
  }
}

[[gnu::target("avx2")]] void lane_block_avx2(const Lane_Atoms& A, int nops, const M3<float>* mag, const float* ps,
                                            const float* u1, const float* u2, const float* u3, const float* ht,
                                            float s, float cen, float f, float sigma, bool acentric, float FR[3],
                                            float FI[3]) {
  lane_block_body(A, nops, mag, ps, u1, u2, u3, ht, s, cen, f, sigma, acentric, FR, FI);
}

void lane_block_base(const Lane_Atoms& A, int nops, const M3<float>* mag, const float* ps, const float* u1,
                     const float* u2, const float* u3, const float* ht, float s, float cen, float f, float sigma,
                     bool acentric, float FR[3], float FI[3]) {
  lane_block_body(A, nops, mag, ps, u1, u2, u3, ht, s, cen, f, sigma, acentric, FR, FI);
}

// dF of an atom from the changes dC, dD of its operator sums and dR, dI of
// its components, weight w.
template <class Real>
void contribution(Real w, Real f, Real sigma, bool acentric, const M3<Real>& C, const M3<Real>& D, const V3<Real>& R,
                  const V3<Real>& I, V3<Real>& FR, V3<Real>& FI) {
  const V3<Real> CR = mul(C, R), DI = mul(D, I);
  for (int i = 0; i < 3; ++i) FR[i] = w * (f * CR[i] + sigma * DI[i]);
  if (!acentric) {
    FI = {0, 0, 0};
    return;
  }
  const V3<Real> DR = mul(D, R), CI = mul(C, I);
  for (int i = 0; i < 3; ++i) FI[i] = w * (f * DR[i] - sigma * CI[i]);
}

template <class Real>
using Mhv = std::array<std::array<Real, 2>, 3>;

template <class Real>
constexpr Real two_pi_of = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);

// One call of the component and helical kernels: the reflection, the anchor
// row k0 of the annealing table (cost variant), whether the moments form a
// helix and whether derivatives are wanted, the caller's options.
template <class Real>
struct Kernel_Call {
  Reflection_Inputs<Real> in;
  int k0 = 0;
  bool helical = false;
  bool derivatives = false;
  Call_Options opt;
};

// What a call fixes before the atom sums: the k index, the scattering
// vector (moved by a domain in mode 'T'), the operator count, the moment
// factor f, the effective centring, the sign s of the phase shifts and
// sigma of the imaginary parts, the Debye-Waller scale, the cell terms of
// the phase in the pattern and the multiplicities.
template <class Real>
struct Reflection_Terms {
  int nat = 0;  // clamped to the atom table
  int kidx = 0;
  bool t_mode = false;
  Real h[3] = {0, 0, 0};
  int nops = 0, sets = 0, cen_eff = 1, nsc = 0;
  bool acentric = false;
  Real f = 1, s = 1, sigma = 1, b_scale = 0;
  V3<Real> abc{};
  M3<Real> g{};
  Real M1 = 0, M2 = 0;
};

// The sums of one atom over the operators, kept for its derivatives:
// the global atom k, its weight at unit occupancy, the cosine sums C (times
// the centring), the sine sums D (acentric only) and the sine sums Draw.
template <class Real>
struct Atom_Sums {
  int k;
  Real w1;
  M3<Real> C, D, Draw;
};

// The work area of one entry point: its prepared phases, its operator
// terms and the atoms kept for the derivatives.
template <class Real>
struct Kernel_Work : Work<Real> {
  std::vector<Atom_Sums<Real>> kept;
};

// Entry (i, j) of the domain matrix of a call.
template <class Real>
[[gnu::always_inline]] inline Real domain_entry(const Call_Options& opt, int i, int j) {
  return Real((*opt.domain)[static_cast<std::size_t>((j - 1) * 3 + i - 1)]);
}

// The position of an atom in the sums: P x + t for a call with a domain and
// a translation, x otherwise.
template <class Real, class Atom>
[[gnu::always_inline]] inline V3<Real> call_position(const Atom& a, const Call_Options& opt) {
  V3<Real> x{Real(a.Value[1]), Real(a.Value[2]), Real(a.Value[3])};
  if (opt.domain != nullptr && opt.translation != nullptr) {
    const auto& t = *opt.translation;
    V3<Real> y{};
    for (int i = 1; i <= 3; ++i)
      y[i - 1] = domain_entry<Real>(opt, i, 1) * x[0] + domain_entry<Real>(opt, i, 2) * x[1] +
                 domain_entry<Real>(opt, i, 3) * x[2] + Real(t[i - 1]);
    x = y;
  }
  return x;
}

// Whether an atom enters the reflection of k index kidx: it carries a moment
// and its propagation vector (or the opposite one) is the reflection's.
template <class Atom, class Phase>
[[gnu::always_inline]] inline bool atom_in_reflection(const Atom& a, const Phase& ph, int kidx) {
  if ((a.N_t & ~2) == 0) return false;
  if (a.Vek != 0) {
    const int v = std::abs(a.Vek);
    const int partner = ph.Nvk_Opposites.view() == "Y" ? v + ph.Nvk / 2 : v + 1;
    if (!(kidx == v || (a.Vek < 0 && kidx == partner))) return false;
  }
  return true;
}

// The k index, the scattering vector, the operator count and the factors of
// the call (the phase p valid, s2 > 0).
template <class Real, Variant variant>
Reflection_Terms<Real> reflection_terms(const Kernel_Call<Real>& call) {
  const auto& in = call.in;
  const auto& opt = call.opt;
  const auto& ph = tables::Phase_Tables(in.p);
  const auto& sym = tables::Phase_Symmetry_Tables(in.p);
  const auto& ra = dimensions::Refinement_Arrays;
  const int jbt = std::abs(ph.Jbt);
  Reflection_Terms<Real> t;
  t.nat = std::clamp(in.nat, 0, tables::Max_Atoms - std::max(in.off, 0));
  t.sets = std::clamp(sym.MagMat, 0, tables::Max_Operator_Matrices);

  // k index, scattering vector, chirality.
  int kidx = opt.k_index;
  if (variant == Variant::Cost || kidx <= 0) kidx = ra.IHKL.allocated() ? ra.IHKL(in.r, in.n) : 0;
  t.kidx = kidx;
  t.t_mode = opt.domain != nullptr && opt.mode == 'T';
  for (int i = 0; i < 3; ++i) t.h[i] = in.h[i];
  if (t.t_mode)
    for (int i = 1; i <= 3; ++i)
      t.h[i - 1] = domain_entry<Real>(opt, 1, i) * in.h[0] + domain_entry<Real>(opt, 2, i) * in.h[1] +
                   domain_entry<Real>(opt, 3, i) * in.h[2];
  const Real eps = opt.chirality ? Real(-1) : Real(1);

  // Operators, moment factor, effective centring.
  int nops = std::clamp(in.nsym, 0, Max_Ops);
  Real f = 1;
  int cen_eff = in.cen;
  if ((jbt == 10 || jbt == 15) && in.cen == 2 && in.nsym + 1 <= tables::Max_Time_Reversal &&
      sym.Time_Reversal[static_cast<std::size_t>(in.nsym + 1)] == -1) {
    cen_eff = 1;
    if (!call.helical) {
      nops = std::min(2 * nops, Max_Ops);
      f = Real(0.5);
    }
  }
  const bool k_valid = kidx >= 1 && kidx <= tables::Max_Vectors_Per_Phase;
  const bool k_equiv =
      k_valid && tables::Vector_Equivalence[static_cast<std::size_t>(in.p)][static_cast<std::size_t>(kidx)] != 0;
  if (call.helical || (ph.Nvk != 0 && (ph.Hel == 1 || !k_equiv))) f = Real(0.5);
  const int half = ph.Nvk / 2;
  t.s = kidx <= half ? Real(-1) : (!k_equiv ? Real(1) : Real(-1));
  t.sigma = eps * f * t.s;
  t.f = f;
  t.nops = nops;
  t.cen_eff = cen_eff;
  t.acentric = cen_eff == 1;
  t.b_scale = (jbt == 10 || jbt == 15) && cen_eff == 2 ? Real(0.134771f) : Real(0.269542f);

  // Cell terms of the phase in the pattern: the cell the cycle keeps (the
  // phase parameters 6 to 11 hold the reciprocal metric, not the cell).
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(in.p, in.n);
  t.abc = {Real(cell[0]), Real(cell[1]), Real(cell[2])};
  const Real ca = Real(std::cos(double(cell[3]) * Deg));
  const Real cb = Real(std::cos(double(cell[4]) * Deg));
  const Real cg = Real(std::cos(double(cell[5]) * Deg));
  t.g = M3<Real>{{{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}}};
  t.nsc = tables::Pattern_Tables(in.n).Nsc;
  t.M2 = Real(sym.Multiplicity_Int);
  t.M1 = Real(sym.Multiplicity_Real);
  return t;
}

// Per operator j: h'R_j, h'.t_j, and per set of magnetic matrices the
// matrix (times the domain unless in mode 'T') and its phase shift.
// Operators beyond the reduced set are the centrosymmetric partners.
template <class Real>
[[gnu::always_inline]] inline void fill_operators(const Kernel_Call<Real>& call, const Reflection_Terms<Real>& t,
                                                  Work<Real>& w) {
  const int nsym = call.in.nsym, nops = t.nops, sets = t.sets;
  const auto& opt = call.opt;
  const auto& ph = tables::Phase_Tables(call.in.p);
  const auto& sym = tables::Phase_Symmetry_Tables(call.in.p);
  const Real* h = t.h;
  w.size(nops, sets);
  const auto& ops = ph.Space_Group.Ops;
  for (int j = 1; j <= nops; ++j) {
    const auto jj = static_cast<std::size_t>(j - 1);
    Real u[3] = {h[0], h[1], h[2]};
    Real tr = 0;
    if (j > 1) {
      const int base = j <= nsym ? j : j - nsym;
      const bool partner = j > nsym;
      const bool listed = static_cast<std::size_t>(j) <= ops.size();
      if (base >= 1 && static_cast<std::size_t>(base) <= ops.size()) {
        const auto& op = ops[static_cast<std::size_t>(listed ? j - 1 : base - 1)];
        const Real sg = partner && !listed ? Real(-1) : Real(1);
        for (int c = 1; c <= 3; ++c)
          u[c - 1] = sg * (h[0] * Real(op.Rotation(1, c)) + h[1] * Real(op.Rotation(2, c)) + h[2] * Real(op.Rotation(3, c)));
        tr = sg * (h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]));
      }
    }
    w.u1[jj] = u[0];
    w.u2[jj] = u[1];
    w.u3[jj] = u[2];
    w.ht[jj] = tr;
    for (int m = 1; m <= sets; ++m) {
      const auto at = static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(nops) + jj;
      int code = sym.Mag_Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)];
      Real shift = Real(sym.Mag_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)]);
      if (j > nsym && code == 0) {
        code = -sym.Mag_Index[static_cast<std::size_t>(j - nsym)][static_cast<std::size_t>(m)];
        shift = 0;
      }
      M3<Real> M = decode<Real>(code);
      if (opt.domain != nullptr && !t.t_mode) {
        M3<Real> MP{};
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b)
            MP[a][b] = M[a][0] * domain_entry<Real>(opt, 1, b + 1) + M[a][1] * domain_entry<Real>(opt, 2, b + 1) +
                       M[a][2] * domain_entry<Real>(opt, 3, b + 1);
        M = MP;
      }
      w.mag[at] = M;
      w.ps[at] = shift;
    }
  }
}

// The cost variant without derivatives: the searches rate many
// configurations, so the atoms of each set of magnetic matrices go eight
// lanes wide through the operator sums. Sets F_R and F_I.
void laned_cost_sums(const Kernel_Call<float>& call, const Reflection_Terms<float>& t, const Work<float>& w,
                     const std::vector<Prepared_Atom<float>>& prep, V3<float>& FR, V3<float>& FI) {
  using Real = float;
  const auto& in = call.in;
  const auto& ph = tables::Phase_Tables(in.p);
  const int nops = t.nops, nat = t.nat;
  const bool avx2 = runtime::Cpu_Has_AVX2();
  float fr[3] = {0, 0, 0}, fi[3] = {0, 0, 0};
  Lane_Atoms A;
  for (int m = 1; m <= t.sets; ++m) {
    const auto base = static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(nops);
    int q = 0;
    auto flush = [&]() {
      for (int e = q; e < 8; ++e) {
        A.x[e] = A.y[e] = A.z[e] = A.ph[e] = A.wa[e] = A.eb[e] = 0;
        for (auto& bb : A.b) bb[e] = 0;
        for (int i = 0; i < 3; ++i) A.R[i][e] = A.I[i][e] = 0;
      }
      (avx2 ? lane_block_avx2 : lane_block_base)(A, nops, &w.mag[base], &w.ps[base], w.u1.data(), w.u2.data(),
                                                 w.u3.data(), w.ht.data(), t.s, Real(t.cen_eff), t.f, t.sigma,
                                                 t.acentric, fr, fi);
      q = 0;
      A.aniso = false;
    };
    for (int k = 1; k <= nat; ++k) {
      const auto& a = tables::Atom_Tables(in.off + k);
      if (!atom_in_reflection(a, ph, t.kidx)) continue;
      if (a.Mag != m) continue;
      const V3<Real> x = call_position<Real>(a, call.opt);
      A.x[q] = x[0], A.y[q] = x[1], A.z[q] = x[2];
      A.ph[q] = a.Value[12];
      for (int l = 0; l < 6; ++l) {
        A.b[l][q] = a.Value[static_cast<std::size_t>(13 + l)];
        A.aniso = A.aniso || A.b[l][q] != 0;
      }
      const Real ff = Real(Annealing_Scattering_Table.value((call.k0 - in.r) * nat + k, 2));
      A.eb[q] = -Real(a.Value[4]) * in.s2;
      A.wa[q] = Real(static_cast<float>(double(t.b_scale) * double(ff))) * Real(a.Value[5]);
      const auto& pa = prep[static_cast<std::size_t>(k - 1)];
      for (int i = 0; i < 3; ++i) A.R[i][q] = pa.R[static_cast<std::size_t>(i)], A.I[i][q] = pa.I[static_cast<std::size_t>(i)];
      if (++q == 8) flush();
    }
    if (q > 0) flush();
  }
  for (int i = 0; i < 3; ++i) FR[static_cast<std::size_t>(i)] = fr[i], FI[static_cast<std::size_t>(i)] = fi[i];
}

// The operator sums of every atom in the reflection and their
// contributions, added to F_R and F_I; with derivatives wanted, each atom's
// sums are kept in the work area.
template <class Real, Variant variant>
[[gnu::always_inline]] inline void atom_sums(const Kernel_Call<Real>& call, const Reflection_Terms<Real>& t,
                                             Kernel_Work<Real>& w, V3<Real>& FR, V3<Real>& FI) {
  constexpr Real two_pi = two_pi_of<Real>;
  const auto& in = call.in;
  const auto& ph = tables::Phase_Tables(in.p);
  const auto& prep = w.atoms[static_cast<std::size_t>(in.p)];
  const int nops = t.nops, nat = t.nat;
  const Real s = t.s, s2 = in.s2;
  for (int k = 1; k <= nat; ++k) {
    const auto& a = tables::Atom_Tables(in.off + k);
    if (!atom_in_reflection(a, ph, t.kidx)) continue;
    const int m = a.Mag;
    if (m < 1 || m > t.sets) continue;  // refused at set-up; never indexed past the table
    const V3<Real> x = call_position<Real>(a, call.opt);
    const Real magph = Real(a.Value[12]);
    const Real b11 = Real(a.Value[13]), b22 = Real(a.Value[14]), b33 = Real(a.Value[15]);
    const Real b12 = Real(a.Value[16]), b13 = Real(a.Value[17]), b23 = Real(a.Value[18]);
    Atom_Sums<Real> as{in.off + k, 0, {}, {}, {}};
    const auto base = static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(nops);
    // Without betas T is exp(-0) = 1 exactly: the exponential is skipped.
    const bool aniso = b11 != 0 || b22 != 0 || b33 != 0 || b12 != 0 || b13 != 0 || b23 != 0;
    for (int j = 0; j < nops; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      const Real u1 = w.u1[jj], u2 = w.u2[jj], u3 = w.u3[jj];
      const Real turns = u1 * x[0] + u2 * x[1] + u3 * x[2] + w.ht[jj] + s * (w.ps[base + jj] + magph);
      const Real T = aniso ? std::exp(-(b11 * u1 * u1 + b22 * u2 * u2 + b33 * u3 * u3 + 2 * b12 * u1 * u2 +
                                        2 * b13 * u1 * u3 + 2 * b23 * u2 * u3))
                           : Real(1);
      Real c, sn;
      if constexpr (variant == Variant::Cost && sizeof(Real) == 4) {
        // The searches rate many configurations: the angle is reduced in
        // turns to [-1/2, 1/2] and its sine and cosine taken from the
        // half-angle series of the nuclear loops (absolute error below 1e-7)
        // instead of the library's sincos.
        const float tt = turns - std::nearbyint(turns);
        float sh, ch;
        math::lanes::sincos_of_half(3.14159265f * tt, sh, ch);
        c = T * ch, sn = T * sh;
      } else {
        const Real phi = two_pi * turns;
        c = T * std::cos(phi), sn = T * std::sin(phi);
      }
      w.tc[jj] = c;
      w.ts[jj] = sn;
      const auto& M = w.mag[base + jj];
      for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 3; ++l) {
          as.C[i][l] += c * M[i][l];
          as.Draw[i][l] += sn * M[i][l];
        }
    }
    for (auto& row : as.C)
      for (auto& e : row) e *= Real(t.cen_eff);
    if (t.acentric) as.D = as.Draw;
    Real ff;
    if constexpr (variant == Variant::Cost)
      ff = Real(Annealing_Scattering_Table.value((call.k0 - in.r) * nat + k, 2));
    else
      ff = form_factor<Real>(in.n, in.off + k, s2, t.nsc);
    const Real e_a = std::exp(-Real(a.Value[4]) * s2);
    as.w1 = Real(static_cast<float>(double(e_a) * double(t.b_scale) * double(ff)));
    if constexpr (sizeof(Real) == 8) as.w1 = e_a * t.b_scale * ff;
    const Real wa = as.w1 * Real(a.Value[5]);
    const auto& pa = prep[static_cast<std::size_t>(k - 1)];
    V3<Real> fr, fi;
    contribution(wa, t.f, t.sigma, t.acentric, as.C, as.D, pa.R, pa.I, fr, fi);
    for (int i = 0; i < 3; ++i) {
      FR[i] += fr[i];
      FI[i] += fi[i];
    }
    if (call.derivatives) w.kept.push_back(as);
  }
}

// The squared modulus of the interaction vector with the cell metric, and
// the gradient of it by F_R and F_I (2 (G F - q4 (h.F) h/abc)).
template <class Real>
struct Interaction {
  Real Q = 0;
  V3<Real> GR{}, GI{};
};

template <class Real>
[[gnu::always_inline]] inline Interaction<Real> interaction(const Reflection_Terms<Real>& t, Real s2,
                                                            const V3<Real>& FR, const V3<Real>& FI, bool gradient) {
  const Real* h = t.h;
  const auto& abc = t.abc;
  const auto& g = t.g;
  const Real q4 = Real(0.25) / s2;
  auto dot_h = [&](const V3<Real>& v) { return h[0] * v[0] / abc[0] + h[1] * v[1] / abc[1] + h[2] * v[2] / abc[2]; };
  auto metric = [&](const V3<Real>& u, const V3<Real>& v) {
    Real sum = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) sum += g[i][k] * u[i] * v[k];
    return sum;
  };
  Interaction<Real> out;
  const Real hr = dot_h(FR), hi = dot_h(FI);
  out.Q = metric(FR, FR) + metric(FI, FI) - q4 * (hr * hr + hi * hi);
  if (!gradient) return out;
  for (int i = 0; i < 3; ++i) {
    Real sr = 0, si = 0;
    for (int k = 0; k < 3; ++k) {
      sr += g[i][k] * FR[k];
      si += g[i][k] * FI[k];
    }
    out.GR[i] = 2 * (sr - q4 * hr * h[i] / abc[i]);
    out.GI[i] = 2 * (si - q4 * hi * h[i] / abc[i]);
  }
  return out;
}

// The changes dC, dD of an atom's operator sums by x, y, z, MagPh and
// beta11..beta23 (in that order).
template <class Real, class Atom>
[[gnu::always_inline]] inline void operator_sum_derivatives(const Kernel_Call<Real>& call,
                                                            const Reflection_Terms<Real>& t, const Work<Real>& w,
                                                            const Atom& a, std::array<M3<Real>, 10>& dC,
                                                            std::array<M3<Real>, 10>& dD) {
  constexpr Real two_pi = two_pi_of<Real>;
  const Real s = t.s;
  const V3<Real> x = call_position<Real>(a, call.opt);
  const Real magph = Real(a.Value[12]);
  const Real b11 = Real(a.Value[13]), b22 = Real(a.Value[14]), b33 = Real(a.Value[15]);
  const Real b12 = Real(a.Value[16]), b13 = Real(a.Value[17]), b23 = Real(a.Value[18]);
  const auto base = static_cast<std::size_t>(a.Mag - 1) * static_cast<std::size_t>(t.nops);
  for (int j = 0; j < t.nops; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const Real u1 = w.u1[jj], u2 = w.u2[jj], u3 = w.u3[jj];
    const Real phi = two_pi * (u1 * x[0] + u2 * x[1] + u3 * x[2] + w.ht[jj] + s * (w.ps[base + jj] + magph));
    const Real T = std::exp(-(b11 * u1 * u1 + b22 * u2 * u2 + b33 * u3 * u3 + 2 * b12 * u1 * u2 + 2 * b13 * u1 * u3 +
                              2 * b23 * u2 * u3));
    const Real c = T * std::cos(phi), sn = T * std::sin(phi);
    // d(c)/d(param) and d(sn)/d(param).
    const Real dphi[4] = {two_pi * u1, two_pi * u2, two_pi * u3, two_pi * s};
    const Real pb[6] = {u1 * u1, u2 * u2, u3 * u3, 2 * u1 * u2, 2 * u1 * u3, 2 * u2 * u3};
    const auto& M = w.mag[base + jj];
    for (int d = 0; d < 10; ++d) {
      Real dc, ds;
      if (d < 4) {
        dc = -sn * dphi[d];
        ds = c * dphi[d];
      } else {
        dc = -pb[d - 4] * c;
        ds = -pb[d - 4] * sn;
      }
      for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 3; ++l) {
          dC[static_cast<std::size_t>(d)][i][l] += Real(t.cen_eff) * dc * M[i][l];
          if (t.acentric) dD[static_cast<std::size_t>(d)][i][l] += ds * M[i][l];
        }
    }
  }
}

// m dI/dslot of one kept atom for every slot it refines, through add.
template <class Real, class Sink>
[[gnu::always_inline]] inline void atom_derivatives(const Kernel_Call<Real>& call, const Reflection_Terms<Real>& t,
                                                    const Work<Real>& w, const Atom_Sums<Real>& as,
                                                    const Interaction<Real>& q, Sink& add) {
  const auto& opt = call.opt;
  const Real s2 = call.in.s2, f = t.f, sigma = t.sigma, M2 = t.M2;
  const bool acentric = t.acentric;
  const auto& GR = q.GR;
  const auto& GI = q.GI;
  auto grad = [&](const V3<Real>& dr, const V3<Real>& di) {
    return M2 * (GR[0] * dr[0] + GR[1] * dr[1] + GR[2] * dr[2] + GI[0] * di[0] + GI[1] * di[1] + GI[2] * di[2]);
  };
  const auto& a = tables::Atom_Tables(as.k);
  const auto& pa = w.atoms[static_cast<std::size_t>(call.in.p)][static_cast<std::size_t>(as.k - call.in.off - 1)];
  const Real occ = Real(a.Value[5]);
  const Real wa = as.w1 * occ;
  auto deliver = [&](int slot, const V3<Real>& dr, const V3<Real>& di) {
    add(a.Number[static_cast<std::size_t>(slot)], a.Code[static_cast<std::size_t>(slot)], grad(dr, di));
  };
  bool any = false;
  for (int l = 1; l <= 18; ++l) any = any || a.Number[static_cast<std::size_t>(l)] != 0;
  if (!any) return;
  V3<Real> fr, fi;
  contribution(wa, f, sigma, acentric, as.C, as.D, pa.R, pa.I, fr, fi);
  // Biso and Occ (at unit occupancy).
  if (a.Number[4] != 0) deliver(4, {-s2 * fr[0], -s2 * fr[1], -s2 * fr[2]}, {-s2 * fi[0], -s2 * fi[1], -s2 * fi[2]});
  if (a.Number[5] != 0) {
    V3<Real> ur, ui;
    contribution(as.w1, f, sigma, acentric, as.C, as.D, pa.R, pa.I, ur, ui);
    deliver(5, ur, ui);
  }
  // Moment parameters (slots 6-11) through the components they move.
  for (int l = 0; l < 6; ++l) {
    if (a.Number[static_cast<std::size_t>(6 + l)] == 0) continue;
    if (call.helical && l == 5) continue;  // the sixth value of a helix is not used
    const auto& dv = pa.d[static_cast<std::size_t>(l)];
    V3<Real> ur, ui;
    contribution(wa, f, sigma, acentric, as.C, as.D, dv[0], dv[1], ur, ui);
    deliver(6 + l, ur, ui);
  }
  // Positions, MagPh and the betas change the operator terms: their sums
  // are formed once more, for the atoms that refine one of them.
  const int want_pos = a.Number[1] | a.Number[2] | a.Number[3];
  int want_beta = 0;
  for (int l = 13; l <= 18; ++l) want_beta |= a.Number[static_cast<std::size_t>(l)];
  if (want_pos == 0 && want_beta == 0 && a.Number[12] == 0) return;
  std::array<M3<Real>, 10> dC{}, dD{};
  operator_sum_derivatives(call, t, w, a, dC, dD);
  std::array<V3<Real>, 3> pr{}, pi{};
  for (int d = 0; d < 3; ++d) contribution(wa, f, sigma, acentric, dC[static_cast<std::size_t>(d)],
                                           dD[static_cast<std::size_t>(d)], pa.R, pa.I, pr[static_cast<std::size_t>(d)],
                                           pi[static_cast<std::size_t>(d)]);
  if (want_pos != 0) {
    // Positions moved by the domain: dF/dx = P^T dF/dx'.
    std::array<V3<Real>, 3> qr = pr, qi = pi;
    if (opt.domain != nullptr && opt.translation != nullptr)
      for (int mm = 1; mm <= 3; ++mm)
        for (int i = 0; i < 3; ++i) {
          qr[mm - 1][i] = domain_entry<Real>(opt, 1, mm) * pr[0][i] + domain_entry<Real>(opt, 2, mm) * pr[1][i] +
                          domain_entry<Real>(opt, 3, mm) * pr[2][i];
          qi[mm - 1][i] = domain_entry<Real>(opt, 1, mm) * pi[0][i] + domain_entry<Real>(opt, 2, mm) * pi[1][i] +
                          domain_entry<Real>(opt, 3, mm) * pi[2][i];
        }
    for (int l = 1; l <= 3; ++l)
      if (a.Number[static_cast<std::size_t>(l)] != 0) deliver(l, qr[l - 1], qi[l - 1]);
  }
  for (int d = 3; d < 10; ++d) {
    const int slot = d == 3 ? 12 : 9 + d;
    if (a.Number[static_cast<std::size_t>(slot)] == 0) continue;
    V3<Real> ur, ui;
    contribution(wa, f, sigma, acentric, dC[static_cast<std::size_t>(d)], dD[static_cast<std::size_t>(d)], pa.R, pa.I,
                 ur, ui);
    deliver(slot, ur, ui);
  }
}

// The component and helical kernels: the phase prepared once per cycle
// (MagPh reduced, spherical or helical moments to axial components), the
// operator terms, the atom sums, the interaction vector and, when wanted,
// the derivatives of every kept atom.
template <class Real, Variant variant, class Sink>
void kernel(const Kernel_Call<Real>& call, Kernel_Work<Real>& w, Real& intensity, Mhv<Real>& mhv, Sink&& add) {
  const auto& in = call.in;
  intensity = 0;
  mhv = {};
  if (!(in.s2 > 0) || in.p < 1 || in.p > tables::Max_Phases) return;
  const Reflection_Terms<Real> t = reflection_terms<Real, variant>(call);

  const auto pu = static_cast<std::size_t>(in.p);
  const unsigned gen = variant == Variant::Full ? generation_full[pu] : generation_cost[pu];
  auto& prep = w.atoms[pu];
  if (!w.current(pu, gen) || static_cast<int>(prep.size()) != t.nat) {
    const int jbt_signed = tables::Phase_Tables(in.p).Jbt;
    const Moments kind = call.helical ? Moments::Helical : jbt_signed < 0 ? Moments::Spherical : Moments::Components;
    prepare_phase<Real>(in.p, t.nat, in.off, kind, t.abc, prep);
  }
  fill_operators(call, t, w);

  w.kept.clear();
  V3<Real> FR{}, FI{};
  bool laned = false;
  if constexpr (variant == Variant::Cost && std::is_same_v<Real, float>) {
    if (!call.derivatives) {
      laned = true;
      laned_cost_sums(call, t, w, prep, FR, FI);
    }
  }
  if (!laned) atom_sums<Real, variant>(call, t, w, FR, FI);

  const Interaction<Real> q = interaction(t, in.s2, FR, FI, call.derivatives);
  intensity = t.M2 * q.Q;
  for (int i = 0; i < 3; ++i) mhv[static_cast<std::size_t>(i)] = {t.M1 * FR[i], t.M1 * FI[i]};
  if (!call.derivatives) return;
  for (const Atom_Sums<Real>& as : w.kept) atom_derivatives(call, t, w, as, q, add);
}


// ---- Moments from basis functions of irreducible representations ----------

// The terms of one atom kept for the derivatives: the global atom k, its
// representation set, its weight with and without Occ, its moment sum A,
// the sums D by each basis coefficient and X by each coordinate (the sum
// over the operators of (H.R)_l E S').
template <class Real>
struct Isy_Atom_Terms {
  using CV = std::array<std::complex<Real>, 3>;
  int k, set;
  Real Ta, T1;
  CV A{};
  std::array<CV, 9> D{};
  std::array<CV, 3> X{};
};

// The work area of a basis-function entry point: its prepared phases and
// operator terms, the kept atoms and the moment matrices times the basis
// vectors of every representation set.
template <class Real>
struct Isy_Work : Work<Real> {
  std::vector<Isy_Atom_Terms<Real>> kept;
  std::vector<std::array<std::complex<Real>, 3>> mebs;
};

template <class Real, Variant variant, class Sink>
void isy_kernel(const Kernel_Call<Real>& call, Isy_Work<Real>& w, Real& intensity, Mhv<Real>& mhv, Sink&& add) {
  using Cx = std::complex<Real>;
  using CV = std::array<Cx, 3>;
  const int n = call.in.n, k0 = call.k0, r = call.in.r, p = call.in.p, nsym = call.in.nsym, off = call.in.off;
  const int cen = call.in.cen;
  int nat = call.in.nat;
  const Real* h_in = call.in.h;
  const Real s2 = call.in.s2;
  const Call_Options& opt = call.opt;
  const bool derivatives = call.derivatives;
  intensity = 0;
  mhv = {};
  if (!(s2 > 0) || p < 1 || p > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const auto& ra = dimensions::Refinement_Arrays;
  const int jbt = std::abs(ph.Jbt);
  nat = std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0));
  const int nops = std::clamp(nsym, 0, Max_Ops);
  const int nbas = std::clamp(sym.N_Bas, 0, 9);  // the atoms hold C1 to C9 only
  int set_base = 0;
  for (int q = 1; q < p; ++q) set_base += std::abs(tables::Phase_Symmetry_Tables(q).MagMat);
  const int sets = std::abs(sym.MagMat);

  int kidx = opt.k_index;
  if (variant == Variant::Cost || kidx <= 0) kidx = ra.IHKL.allocated() ? ra.IHKL(r, n) : 0;
  auto P = [&](int i, int j) { return Real((*opt.domain)[static_cast<std::size_t>((j - 1) * 3 + i - 1)]); };
  Real h[3] = {h_in[0], h_in[1], h_in[2]};
  M3<Real> mm{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  if (opt.domain != nullptr && opt.mode == 'T') {
    for (int i = 1; i <= 3; ++i) h[i - 1] = P(1, i) * h_in[0] + P(2, i) * h_in[1] + P(3, i) * h_in[2];
  } else if (opt.domain != nullptr) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mm[i][j] = P(i + 1, j + 1);
  }
  int cen_eff = cen;
  if ((jbt == 10 || jbt == 15) && cen == 2 && nsym + 1 <= tables::Max_Time_Reversal &&
      sym.Time_Reversal[static_cast<std::size_t>(nsym + 1)] == -1)
    cen_eff = 1;
  const bool k_valid = kidx >= 1 && kidx <= tables::Max_Vectors_Per_Phase;
  const bool k_equiv = k_valid && tables::Vector_Equivalence[static_cast<std::size_t>(p)][static_cast<std::size_t>(kidx)] != 0;
  const Real wc = ph.Nvk == 0 ? Real(1) : ph.Hel == 1 ? Real(0.5) : k_equiv ? Real(1) : Real(0.5);
  const Real s = kidx <= ph.Nvk / 2 ? Real(-1) : (!k_equiv ? Real(1) : Real(-1));
  const Real s2c = opt.chirality ? -s : s;

  // The cell the cycle keeps for the phase in the pattern.
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(p, n);
  const V3<Real> abc{Real(cell[0]), Real(cell[1]), Real(cell[2])};
  const Real ca = Real(std::cos(double(cell[3]) * Deg));
  const Real cb = Real(std::cos(double(cell[4]) * Deg));
  const Real cg = Real(std::cos(double(cell[5]) * Deg));
  const M3<Real> g{{{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}}};
  const int nsc = tables::Pattern_Tables(n).Nsc;

  const auto pu = static_cast<std::size_t>(p);
  const unsigned gen = variant == Variant::Full ? generation_full[pu] : generation_cost[pu];
  if (!w.current(pu, gen)) {
    for (int k = 1; k <= nat; ++k) {
      auto& a = tables::Atom_Tables(off + k);
      if (a.Number[12] != 0) a.Value[12] = a.Value[12] - std::trunc(a.Value[12]);
    }
  }

  w.size(nops, 1);
  const auto& ops = ph.Space_Group.Ops;
  for (int j = 1; j <= nops; ++j) {
    const auto jj = static_cast<std::size_t>(j - 1);
    Real u[3] = {h[0], h[1], h[2]};
    Real t = 0;
    if (j > 1 && static_cast<std::size_t>(j) <= ops.size()) {
      const auto& op = ops[jj];
      for (int c = 1; c <= 3; ++c)
        u[c - 1] = h[0] * Real(op.Rotation(1, c)) + h[1] * Real(op.Rotation(2, c)) + h[2] * Real(op.Rotation(3, c));
      t = h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
    }
    w.u1[jj] = u[0];
    w.u2[jj] = u[1];
    w.u3[jj] = u[2];
    w.ht[jj] = t;
  }
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);
  const Real p_len = (jbt == 10 || jbt == 15) && cen_eff == 2 ? Real(0.134771f) : Real(0.269542f);
  auto apply = [&](const CV& v) {
    CV o{};
    for (int i = 0; i < 3; ++i) o[i] = mm[i][0] * v[0] + mm[i][1] * v[1] + mm[i][2] * v[2];
    return o;
  };
  const int coeff_slot[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};

  using Atom_Terms = Isy_Atom_Terms<Real>;
  auto& kept = w.kept;
  kept.clear();
  // Per representation set, operator and basis function the moment matrix
  // times e_b b_b, formed once per call for the sets the atoms use.
  const int nb = std::max(nbas, 1);
  const std::size_t per_set = static_cast<std::size_t>(nops) * static_cast<std::size_t>(nb);
  auto& mebs = w.mebs;
  std::array<bool, tables::Max_Representations + 1> ready{};
  mebs.resize(per_set * static_cast<std::size_t>(tables::Max_Representations + 1));
  auto meb_of = [&](int set) {
    CV* base = mebs.data() + per_set * static_cast<std::size_t>(set);
    if (!ready[static_cast<std::size_t>(set)]) {
      auto& basis = tables::Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(set)];
      for (int j = 0; j < nops; ++j)
        for (int b = 1; b <= nbas; ++b) {
          const int ic = sym.Bas_Indicator[static_cast<std::size_t>(b)];
          const Cx e(Real(1 - ic), -s * Real(ic));
          const auto& br = basis.real(j + 1, b);
          const auto& bi = basis.imag(j + 1, b);
          CV eb{};
          for (int i = 0; i < 3; ++i) eb[i] = e * Cx(Real(br[i]), -s2c * Real(bi[i]));
          base[static_cast<std::size_t>(j) * static_cast<std::size_t>(nb) + static_cast<std::size_t>(b - 1)] = apply(eb);
        }
      ready[static_cast<std::size_t>(set)] = true;
    }
    return static_cast<const CV*>(base);
  };
  CV M{};
  for (int k = 1; k <= nat; ++k) {
    const auto& a = tables::Atom_Tables(off + k);
    if ((a.N_t & ~2) == 0) continue;
    if (a.Vek != 0) {
      const int v = std::abs(a.Vek);
      const int partner = ph.Nvk_Opposites.view() == "Y" ? v + ph.Nvk / 2 : v + 1;
      if (!(kidx == v || (a.Vek < 0 && kidx == partner))) continue;
    }
    if (a.Mag < 1 || a.Mag > sets || set_base + a.Mag > tables::Max_Representations) continue;
    const int set = set_base + a.Mag;
    const CV* mb = meb_of(set);
    Real ff;
    if constexpr (variant == Variant::Cost)
      ff = Real(Annealing_Scattering_Table.value((k0 - r) * nat + k, 2));
    else
      ff = form_factor<Real>(n, off + k, s2, nsc);
    Atom_Terms at{off + k, set, 0, 0, {}, {}, {}};
    at.T1 = p_len * std::exp(-Real(a.Value[4]) * s2) * ff;
    at.Ta = at.T1 * Real(a.Value[5]);
    const V3<Real> x{Real(a.Value[1]), Real(a.Value[2]), Real(a.Value[3])};
    const Real magph = Real(a.Value[12]);
    std::array<Real, 9> c{};
    for (int b = 1; b <= nbas; ++b) c[static_cast<std::size_t>(b - 1)] = wc * Real(a.Value[static_cast<std::size_t>(coeff_slot[b - 1])]);
    // Real and imaginary parts kept apart: the loop multiplies plainly.
    Real Ar[3] = {0, 0, 0}, Ai[3] = {0, 0, 0};
    for (int j = 0; j < nops; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      const Real phi = two_pi * (w.u1[jj] * x[0] + w.u2[jj] * x[1] + w.u3[jj] * x[2] + w.ht[jj] + s * magph);
      const Real ec = std::cos(phi), es = std::sin(phi);
      const CV* row = mb + jj * static_cast<std::size_t>(nb);
      Real Sr[3] = {0, 0, 0}, Si[3] = {0, 0, 0};
      for (int b = 0; b < nbas; ++b) {
        const Real cb = c[static_cast<std::size_t>(b)];
        for (int i = 0; i < 3; ++i) {
          Sr[i] += cb * row[b][static_cast<std::size_t>(i)].real();
          Si[i] += cb * row[b][static_cast<std::size_t>(i)].imag();
        }
      }
      Real Er[3], Ei[3];
      for (int i = 0; i < 3; ++i) {
        Er[i] = ec * Sr[i] - es * Si[i];
        Ei[i] = ec * Si[i] + es * Sr[i];
        Ar[i] += Er[i];
        Ai[i] += Ei[i];
      }
      if (derivatives) {
        const Cx E(ec, es);
        for (int b = 0; b < nbas; ++b)
          for (int i = 0; i < 3; ++i) at.D[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)] += E * row[b][static_cast<std::size_t>(i)];
        const Real uu[3] = {w.u1[jj], w.u2[jj], w.u3[jj]};
        for (int l = 0; l < 3; ++l)
          for (int i = 0; i < 3; ++i) at.X[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)] += Cx(uu[l] * Er[i], uu[l] * Ei[i]);
      }
    }
    for (int i = 0; i < 3; ++i) {
      at.A[static_cast<std::size_t>(i)] = Cx(Ar[i], Ai[i]);
      M[static_cast<std::size_t>(i)] += Cx(at.Ta * Ar[i], at.Ta * Ai[i]);
    }
    if (derivatives) kept.push_back(at);
  }
  const bool acentric = cen_eff == 1;
  V3<Real> FR{}, FI{};
  for (int i = 0; i < 3; ++i) {
    FR[i] = M[i].real();
    FI[i] = acentric ? M[i].imag() : Real(0);
  }
  const Real q4 = Real(0.25) / s2;
  auto dot_h = [&](const V3<Real>& v) { return h[0] * v[0] / abc[0] + h[1] * v[1] / abc[1] + h[2] * v[2] / abc[2]; };
  auto metric = [&](const V3<Real>& u, const V3<Real>& v) {
    Real sum = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) sum += g[i][k] * u[i] * v[k];
    return sum;
  };
  const Real hr = dot_h(FR), hi = dot_h(FI);
  const Real Q = metric(FR, FR) + metric(FI, FI) - q4 * (hr * hr + hi * hi);
  const Real M2 = Real(sym.Multiplicity_Int), M1 = Real(sym.Multiplicity_Real);
  intensity = M2 * Q;
  for (int i = 0; i < 3; ++i) mhv[static_cast<std::size_t>(i)] = {M1 * M[i].real(), M1 * M[i].imag()};
  if (!derivatives) return;
  V3<Real> GR{}, GI{};
  for (int i = 0; i < 3; ++i) {
    Real sr = 0, si = 0;
    for (int k = 0; k < 3; ++k) {
      sr += g[i][k] * FR[k];
      si += g[i][k] * FI[k];
    }
    GR[i] = 2 * (sr - q4 * hr * h[i] / abc[i]);
    GI[i] = acentric ? 2 * (si - q4 * hi * h[i] / abc[i]) : Real(0);
  }
  for (const auto& at : kept) {
    const auto& a = tables::Atom_Tables(at.k);
    auto deliver = [&](int slot, const CV& dM) {
      if (a.Number[static_cast<std::size_t>(slot)] == 0) return;
      Real d = 0;
      for (int i = 0; i < 3; ++i) d += dM[i].real() * GR[i] + dM[i].imag() * GI[i];
      add(a.Number[static_cast<std::size_t>(slot)], a.Code[static_cast<std::size_t>(slot)], M2 * d);
    };
    auto scaled = [](const CV& v, Cx f) { return CV{f * v[0], f * v[1], f * v[2]}; };
    const Cx i2pi(0, two_pi);
    for (int l = 0; l < 3; ++l) deliver(l + 1, scaled(at.X[static_cast<std::size_t>(l)], i2pi * at.Ta));
    deliver(4, scaled(at.A, Cx(-s2 * at.Ta)));
    deliver(5, scaled(at.A, Cx(at.T1)));
    for (int b = 1; b <= nbas; ++b) deliver(coeff_slot[b - 1], scaled(at.D[static_cast<std::size_t>(b - 1)], Cx(wc * at.Ta)));
    deliver(12, scaled(at.A, i2pi * s * at.Ta));
  }
}

// ---- Conical structures ----------------------------------------------------

// The terms of one atom of a cone: amplitude at unit occupancy, times Occ
// and the moment, cosine and sine of its phase.
template <class Real>
struct Cone_Term {
  Real p1, pm, c, sn;
};

// The work area of a conical entry point: its prepared phases with the cone
// axis of each (e, de/dPhi, de/dTheta) and the atom terms of the call.
template <class Real>
struct Cone_Work : Work<Real> {
  std::array<std::array<V3<Real>, 3>, tables::Max_Phases + 1> axis{};
  std::vector<Cone_Term<Real>> terms;
};

template <class Real, class Sink>
void cone_kernel(const Cone_Inputs<Real>& x, bool derivatives, Cone_Work<Real>& w, Real& result, Sink&& add) {
  const int n = x.n, r = x.r, p = x.p, off = x.off, l_arg = x.l;
  int nat = x.nat;
  const int* hkl = x.hkl;
  const Real* h = x.h;
  const Real s2 = x.s2;
  auto& axis = w.axis;
  result = 0;
  if (!(s2 > 0) || p < 1 || p > tables::Max_Phases || nat < 1) return;
  nat = std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0));
  const auto& ph = tables::Phase_Tables(p);
  const auto& ra = dimensions::Refinement_Arrays;
  const int l = l_arg >= 0 ? l_arg : (ra.IHKL.allocated() ? ra.IHKL(r, n) : 0);
  const bool satellite = l != 0;
  const bool l_valid = l >= 1 && l <= tables::Max_Vectors_Per_Phase;
  const bool equiv = l_valid && tables::Vector_Equivalence[static_cast<std::size_t>(p)][static_cast<std::size_t>(l)] != 0;
  const Real sigma = l > ph.Nvk / 2 && !equiv ? Real(1) : Real(-1);
  const auto pu = static_cast<std::size_t>(p);
  const Real deg = Real(Deg);
  if (!w.current(pu, generation_full[pu])) {
    M3<Real> oc{};
    const auto& src = tables::Phase_Matrix_Tables[pu].Orth_Cr_Copy;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) oc[i][j] = Real(src[i][j]);
    const auto& a1 = tables::Atom_Tables(off + 1);
    const Real phi = Real(a1.Value[9]) * deg, th = Real(a1.Value[10]) * deg;
    axis[pu][0] = mul(oc, V3<Real>{std::sin(th) * std::cos(phi), std::sin(th) * std::sin(phi), std::cos(th)});
    axis[pu][1] = mul(oc, V3<Real>{-std::sin(th) * std::sin(phi) * deg, std::sin(th) * std::cos(phi) * deg, 0});
    axis[pu][2] = mul(oc, V3<Real>{std::cos(th) * std::cos(phi) * deg, std::cos(th) * std::sin(phi) * deg,
                                   -std::sin(th) * deg});
    for (int k = 1; k <= nat; ++k) {
      auto& a = tables::Atom_Tables(off + k);
      if (a.Number[8] != 0) a.Value[8] = a.Value[8] - std::trunc(a.Value[8]);
    }
  }
  const Real q = 2 * std::sqrt(s2);
  auto dot = [&](const V3<Real>& e) { return (e[0] * h[0] + e[1] * h[1] + e[2] * h[2]) / q; };
  const Real t = dot(axis[pu][0]);
  const Real R = satellite ? (1 + t * t) / 4 : std::fabs(1 - t * t);
  const int nsc = tables::Pattern_Tables(n).Nsc;
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);
  auto& terms = w.terms;
  terms.assign(static_cast<std::size_t>(nat), {});
  Real A = 0, B = 0;
  for (int k = 1; k <= nat; ++k) {
    const auto& a = tables::Atom_Tables(off + k);
    auto& tm = terms[static_cast<std::size_t>(k - 1)];
    tm.p1 = Real(0.269542f) * form_factor<Real>(n, off + k, s2, nsc) * std::exp(-Real(a.Value[4]) * s2);
    const Real phic = Real(a.Value[7]) * deg;
    const Real m = Real(a.Value[6]) * (satellite ? std::sin(phic) : std::cos(phic));
    tm.pm = tm.p1 * Real(a.Value[5]) * m;
    Real arg = hkl[0] * Real(a.Value[1]) + hkl[1] * Real(a.Value[2]) + hkl[2] * Real(a.Value[3]);
    if (satellite) arg += sigma * Real(a.Value[8]);
    tm.c = std::cos(two_pi * arg);
    tm.sn = std::sin(two_pi * arg);
    A += tm.pm * tm.c;
    B += tm.pm * tm.sn;
  }
  result = R * (A * A + B * B);
  if (!derivatives) return;
  for (int k = 1; k <= nat; ++k) {
    const auto& a = tables::Atom_Tables(off + k);
    const auto& tm = terms[static_cast<std::size_t>(k - 1)];
    auto put = [&](int slot, Real d) {
      add(a.Number[static_cast<std::size_t>(slot)], a.Code[static_cast<std::size_t>(slot)], d);
    };
    const Real across = B * tm.c - A * tm.sn;   // d(A^2+B^2)/d(phase)/2 per unit p m
    const Real along = A * tm.c + B * tm.sn;
    for (int c = 1; c <= 3; ++c) put(c, 2 * R * two_pi * Real(hkl[c - 1]) * tm.pm * across);
    put(4, -s2 * 2 * R * tm.pm * along);
    // Occ and Mom at unit value: no division by the parameter.
    const Real phic = Real(a.Value[7]) * deg;
    const Real mu = satellite ? std::sin(phic) : std::cos(phic);
    put(5, 2 * R * tm.p1 * Real(a.Value[6]) * mu * along);
    put(6, 2 * R * tm.p1 * Real(a.Value[5]) * mu * along);
    put(7, 2 * R * tm.p1 * Real(a.Value[5]) * Real(a.Value[6]) * along * deg *
               (satellite ? std::cos(phic) : -std::sin(phic)));
    if (satellite) put(8, 2 * R * two_pi * sigma * tm.pm * across);
    if (k == 1) {
      const Real dRdt = satellite ? t / 2 : (1 - t * t >= 0 ? Real(-2) * t : Real(2) * t);
      put(9, (A * A + B * B) * dRdt * dot(axis[pu][1]));
      put(10, (A * A + B * B) * dRdt * dot(axis[pu][2]));
    }
  }
}

// The work areas of the entry points, one each (a phase prepared by one is
// not taken as prepared by another). The kernels run on the caller's
// thread; no caller runs them from several threads.
Kernel_Work<float> jbt1_work, hel_work, cost_work;
Kernel_Work<double> double_work;
Isy_Work<float> isy_work, isy_cost_work;
Isy_Work<double> isy_double_work;
Cone_Work<float> cone_work;
Cone_Work<double> cone_double_work;

bool derivatives_wanted(int p) {
  const auto& jc = tables::Job_Controls;
  return jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !tables::Phase_Tables(p).Fixed_Structure;
}

void store_mhv(int r, const std::array<std::array<float, 2>, 3>& mhv) {
  auto& ra = dimensions::Refinement_Arrays;
  if (!ra.Mhv.allocated()) return;
  for (int i = 1; i <= 3; ++i)
    ra.Mhv(i, r) = {mhv[static_cast<std::size_t>(i - 1)][0], mhv[static_cast<std::size_t>(i - 1)][1]};
}

}  // namespace

void Clear_Magnetic_Prepared(int p) {
  if (p >= 1 && p <= tables::Max_Phases) ++generation_full[static_cast<std::size_t>(p)];
}
void Clear_Magnetic_Cost_Prepared(int p) {
  if (p >= 1 && p <= tables::Max_Phases) ++generation_cost[static_cast<std::size_t>(p)];
}

unsigned detail::Full_Generation(int p) {
  return p >= 1 && p <= tables::Max_Phases ? generation_full[static_cast<std::size_t>(p)] : 0u;
}
unsigned detail::Cost_Generation(int p) {
  return p >= 1 && p <= tables::Max_Phases ? generation_cost[static_cast<std::size_t>(p)] : 0u;
}

void Calc_SF_Jbt1(const Magnetic_Reflection& x, float& intensity, const Call_Options& options) {
  const int p = x.p;
  std::array<std::array<float, 2>, 3> mhv{};
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  kernel<float, Variant::Full>({x, 0, false, want, options}, jbt1_work, intensity,
                               mhv, [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
  store_mhv(x.r, mhv);
}

void Calc_SF_Jbt1_Cost(const Magnetic_Reflection& x, int k0, float& intensity, const Call_Options& options) {
  std::array<std::array<float, 2>, 3> mhv{};
  Call_Options o = options;
  o.k_index = 0;
  kernel<float, Variant::Cost>({x, k0, false, false, o}, cost_work, intensity, mhv,
                               [](int, float, float) {});
  store_mhv(x.r, mhv);
}

void Calc_SF_Jbt1_Hel(const Magnetic_Reflection& x, float& intensity, const Call_Options& options) {
  const int p = x.p;
  std::array<std::array<float, 2>, 3> mhv{};
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  kernel<float, Variant::Full>({x, 0, true, want, options}, hel_work, intensity,
                               mhv, [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
  store_mhv(x.r, mhv);
}

void Calc_SF_Jbt1_Isy(const Magnetic_Reflection& x, float& intensity, const Call_Options& options) {
  const int p = x.p;
  std::array<std::array<float, 2>, 3> mhv{};
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  isy_kernel<float, Variant::Full>({x, 0, false, want, options}, isy_work, intensity, mhv,
                                   [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
  store_mhv(x.r, mhv);
}

void Calc_SF_Jbt1_Isy_Cost(const Magnetic_Reflection& x, int k0, float& intensity, const Call_Options& options) {
  std::array<std::array<float, 2>, 3> mhv{};
  Call_Options o = options;
  o.k_index = 0;
  isy_kernel<float, Variant::Cost>({x, k0, false, false, o}, isy_cost_work, intensity, mhv,
                                   [](int, float, float) {});
  store_mhv(x.r, mhv);
}

void Calc_SF_Jbt5(const Cone_Reflection& x, float& result) {
  const int p = x.p;
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  cone_kernel<float>(x, want, cone_work, result,
                     [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Calc_SF_Jbt5_Double(const Cone_Reflection_Double& x, double& result, std::vector<double>& deriv) {
  const int p = x.p;
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  cone_kernel<double>(x, want, cone_double_work, result, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

void Calc_SF_Jbt1_Double(const Magnetic_Reflection_Double& x, double& intensity,
                         std::array<std::array<double, 2>, 3>& mhv, std::vector<double>& deriv,
                         const Call_Options& options) {
  const int p = x.p;
  const bool want = p >= 1 && p <= tables::Max_Phases && derivatives_wanted(p);
  const bool helical = p >= 1 && p <= tables::Max_Phases && tables::Phase_Tables(p).Hel == 2;
  auto sink = [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  };
  if (p >= 1 && p <= tables::Max_Phases && tables::Phase_Tables(p).Isy == -2 && !helical)
    isy_kernel<double, Variant::Full>({x, 0, false, want, options}, isy_double_work, intensity, mhv, sink);
  else
    kernel<double, Variant::Full>({x, 0, helical, want, options}, double_work,
                                  intensity, mhv, sink);
}

}  // namespace qv::magnetic_sf
