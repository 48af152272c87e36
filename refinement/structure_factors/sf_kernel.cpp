#include "refinement/structure_factors/sf_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

using tables::Scattering_Tables;

// Slots of the positions (1..3) and betas (13..18) in the compact derivative
// sums of an atom.
constexpr int N_Beta = 6;
constexpr int N_Object_Slots = 46;  // 19..64

// sin and cos of 2 pi u for |u| <= 1/2 (after the integer part of the phase
// is taken off in double): Taylor series of the half angle, |x/2| <= pi/2,
// to the 13th and 14th power (truncation below 1e-9), then the double angle.
template <class Real>
inline void sincos_turn(double u, Real& s, Real& c) {
  if constexpr (sizeof(Real) == 8) {
    const double x = 6.283185307179586 * u;
    s = std::sin(x);
    c = std::cos(x);
  } else {
    const float t = static_cast<float>(3.141592653589793 * u);  // half the angle
    const float t2 = t * t;
    float sp = -1.0f / 6227020800.0f;                       // -1/13!
    sp = sp * t2 + 1.0f / 39916800.0f;
    sp = sp * t2 - 1.0f / 362880.0f;
    sp = sp * t2 + 1.0f / 5040.0f;
    sp = sp * t2 - 1.0f / 120.0f;
    sp = sp * t2 + 1.0f / 6.0f;
    const float sh = t - t * t2 * sp;  // sin t = t - t^3 (1/6 - t^2/120 + ...)
    float cp = 1.0f / 87178291200.0f;                       // 1/14!
    cp = cp * t2 - 1.0f / 479001600.0f;
    cp = cp * t2 + 1.0f / 3628800.0f;
    cp = cp * t2 - 1.0f / 40320.0f;
    cp = cp * t2 + 1.0f / 720.0f;
    cp = cp * t2 - 1.0f / 24.0f;
    cp = cp * t2 + 0.5f;
    const float ch = 1.0f - t2 * cp;
    s = 2.0f * sh * ch;
    c = (ch - sh) * (ch + sh);
  }
}

// sin and cos of 2 pi u from the half angle t = pi u, |t| <= pi/2 (the
// series of sincos_turn).
inline void sincos_half(float t, float& s, float& c) {
  const float t2 = t * t;
  float sp = -1.0f / 6227020800.0f;
  sp = sp * t2 + 1.0f / 39916800.0f;
  sp = sp * t2 - 1.0f / 362880.0f;
  sp = sp * t2 + 1.0f / 5040.0f;
  sp = sp * t2 - 1.0f / 120.0f;
  sp = sp * t2 + 1.0f / 6.0f;
  const float sh = t - t * t2 * sp;
  float cp = 1.0f / 87178291200.0f;
  cp = cp * t2 - 1.0f / 479001600.0f;
  cp = cp * t2 + 1.0f / 3628800.0f;
  cp = cp * t2 - 1.0f / 40320.0f;
  cp = cp * t2 + 1.0f / 720.0f;
  cp = cp * t2 - 1.0f / 24.0f;
  cp = cp * t2 + 0.5f;
  const float ch = 1.0f - t2 * cp;
  s = 2.0f * sh * ch;
  c = (ch - sh) * (ch + sh);
}

// A fraction of a turn as a 32-bit fixed-point number (2^32 = one turn):
// with integral h', h'.x + h.t modulo 1 is then exact integer arithmetic
// modulo 2^32, whatever the size of h'.
inline std::uint32_t fixed_turn(double v) {
  const double f = v - std::floor(v);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(f * 4294967296.0)) & 0xffffffffu);
}

// Round to the nearest integer without the rounding-mode instructions the
// base x86-64 set lacks, so the loop vectorises: |u| < 2^51.
inline double frac_turn(double u) {
  constexpr double big = 6755399441055744.0;  // 1.5 * 2^52
  const double r = (u + big) - big;
  return u - r;
}

template <class Real>
struct Atom_Work {
  Real Ac, Aci, Bs, Bsi, f, g, Tiso, Occ, fOT, gOT;
  Real Qp[4][3];       // positions: sums of T fr s h', T fi s h', T fr c h', T fi c h'
  Real Qb[4][N_Beta];  // betas: sums of T fr c p, T fi c p, T fr s p, T fi s p
  int object_at;       // row in the object sums, -1 for an ordinary atom
  bool pos, beta, obj;
};

template <class Real>
struct Work {
  std::vector<Real> hp1, hp2, hp3, ht, p6;  // per operator; p6 6 per operator
  std::vector<Real> c, s, t;                // per operator of the current atom
  std::vector<double> u;
  std::vector<Atom_Work<Real>> atoms;
  std::vector<std::array<std::array<Real, N_Object_Slots>, 4>> object;  // O1..O4 by object slot
  std::vector<Real> fs, gs;                 // per species
  // The ordinary atoms (fo = 1, all operators, no betas) summed operator by
  // operator across atoms, so that the inner loop runs over atoms.
  std::vector<int> fast_at;                 // per atom: its row, or -1
  std::vector<std::uint32_t> X, Y, Z;       // per row: the position in fixed-point turns
  std::vector<std::array<float, 3>> key;    // per row: the position they were made from
  std::vector<bool> key_set;
  std::vector<float> fAc, fBs, fQ[6];       // per row: the sums; Q: T s h'_i, T c h'_i
  std::vector<std::int32_t> ih1, ih2, ih3;  // per operator: h' as integers
  std::vector<std::uint32_t> tfix;          // per operator: h.t in fixed-point turns
  void size_fast(int nsym, int nat) {
    const auto na = static_cast<std::size_t>(std::max(nat, 1));
    if (X.size() < na) {
      for (auto* v : {&X, &Y, &Z}) v->resize(na);
      key.resize(na);
      key_set.assign(na, false);
      fAc.resize(na);
      fBs.resize(na);
      for (auto& q : fQ) q.resize(na);
      fast_at.resize(na);
    }
    const auto ns = static_cast<std::size_t>(std::max(nsym, 1));
    if (ih1.size() < ns) {
      for (auto* v : {&ih1, &ih2, &ih3}) v->resize(ns);
      tfix.resize(ns);
    }
  }
  void size(int nsym, int nat) {
    const auto ns = static_cast<std::size_t>(std::max(nsym, 1));
    if (hp1.size() < ns) {
      for (auto* v : {&hp1, &hp2, &hp3, &ht, &c, &s, &t}) v->resize(ns);
      p6.resize(6 * ns);
      u.resize(ns);
    }
    if (atoms.size() < static_cast<std::size_t>(nat)) atoms.resize(static_cast<std::size_t>(nat));
    if (fs.size() < Max_Species + 1) {
      fs.resize(Max_Species + 1);
      gs.resize(Max_Species + 1);
    }
  }
};

bool any_refined(const tables::Atom_Entry& a, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (a.Number[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

// The sums of the ordinary atoms of the phase for integral h: for each
// operator, across the atoms, in fixed-point turns and the series of
// sincos_half. The order of the sums over the operators of an atom is that
// of the general path.
template <class Real>
void sum_ordinary_atoms(Work<Real>& w, int n, int nsym, int nat, int off, bool acentric, bool want) {
  w.size_fast(nsym, nat);
  int rows = 0;
  for (int a = 0; a < nat; ++a) {
    const int k = off + a + 1;
    const auto& atom = tables::Atom_Tables(k);
    const auto& P = atom.Value;
    const int j = Scattering_Tables.Atom_Species(k, n);
    bool ok = !(j < 0 && Object_Form_Factor != nullptr) && (atom.In == 0 || atom.Fin == 0);
    for (int i = 13; i <= 18 && ok; ++i) ok = P[static_cast<std::size_t>(i)] == 0.0f;
    if (ok && want && atom.N_t >= 2) ok = !any_refined(atom, 13, 18);
    w.fast_at[static_cast<std::size_t>(a)] = ok ? rows : -1;
    if (!ok) continue;
    const auto r = static_cast<std::size_t>(rows++);
    // The positions change between cycles, not between reflections.
    auto& key = w.key[r];
    if (key[0] != P[1] || key[1] != P[2] || key[2] != P[3] || !w.key_set[r]) {
      key = {P[1], P[2], P[3]};
      w.key_set[r] = true;
      w.X[r] = fixed_turn(P[1]);
      w.Y[r] = fixed_turn(P[2]);
      w.Z[r] = fixed_turn(P[3]);
    }
  }
  if (rows == 0) return;
  const auto nr = static_cast<std::size_t>(rows);
  std::fill(w.fAc.begin(), w.fAc.begin() + static_cast<std::ptrdiff_t>(nr), 0.0f);
  std::fill(w.fBs.begin(), w.fBs.begin() + static_cast<std::ptrdiff_t>(nr), 0.0f);
  for (auto& q : w.fQ) std::fill(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(nr), 0.0f);
  for (int o = 0; o < nsym; ++o) {
    const auto oo = static_cast<std::size_t>(o);
    w.ih1[oo] = static_cast<std::int32_t>(w.hp1[oo]);
    w.ih2[oo] = static_cast<std::int32_t>(w.hp2[oo]);
    w.ih3[oo] = static_cast<std::int32_t>(w.hp3[oo]);
    w.tfix[oo] = fixed_turn(double(w.ht[oo]));
  }
  constexpr float half_turn = 3.14159265358979f / 4294967296.0f;  // pi per 2^32
  const std::uint32_t* X = w.X.data();
  const std::uint32_t* Y = w.Y.data();
  const std::uint32_t* Z = w.Z.data();
  float* Ac = w.fAc.data();
  float* Bs = w.fBs.data();
  float *Q1 = w.fQ[0].data(), *Q2 = w.fQ[1].data(), *Q3 = w.fQ[2].data();
  float *Q4 = w.fQ[3].data(), *Q5 = w.fQ[4].data(), *Q6 = w.fQ[5].data();
  for (int o = 0; o < nsym; ++o) {
    const auto oo = static_cast<std::size_t>(o);
    const std::uint32_t h1 = static_cast<std::uint32_t>(w.ih1[oo]), h2 = static_cast<std::uint32_t>(w.ih2[oo]),
                        h3 = static_cast<std::uint32_t>(w.ih3[oo]), t0 = w.tfix[oo];
    const float g1 = float(w.hp1[oo]), g2 = float(w.hp2[oo]), g3 = float(w.hp3[oo]);
    if (!want && !acentric) {
      for (std::size_t r = 0; r < nr; ++r) {
        const std::uint32_t U = h1 * X[r] + h2 * Y[r] + h3 * Z[r] + t0;
        float s, c;
        sincos_half(float(static_cast<std::int32_t>(U)) * half_turn, s, c);
        Ac[r] += c;
      }
    } else if (!want) {
      for (std::size_t r = 0; r < nr; ++r) {
        const std::uint32_t U = h1 * X[r] + h2 * Y[r] + h3 * Z[r] + t0;
        float s, c;
        sincos_half(float(static_cast<std::int32_t>(U)) * half_turn, s, c);
        Ac[r] += c;
        Bs[r] += s;
      }
    } else {
      const float ca = acentric ? 1.0f : 0.0f;
      for (std::size_t r = 0; r < nr; ++r) {
        const std::uint32_t U = h1 * X[r] + h2 * Y[r] + h3 * Z[r] + t0;
        float s, c;
        sincos_half(float(static_cast<std::int32_t>(U)) * half_turn, s, c);
        Ac[r] += c;
        Bs[r] += ca * s;
        Q1[r] += s * g1;
        Q2[r] += s * g2;
        Q3[r] += s * g3;
        Q4[r] += ca * c * g1;
        Q5[r] += ca * c * g2;
        Q6[r] += ca * c * g3;
      }
    }
  }
}

template <class Real, class Sink>
void kernel(int n, int r, int ph, int nsym, int nat, int off, int cen, const Real h[3], Real s2, Real& F2,
            Real& A_out, Real& B_out, bool store, Sink&& add) {
  static thread_local Work<Real> w;
  auto& phase = tables::Phase_Tables(ph);
  const auto& pp = tables::Phase_Pattern_Tables(ph, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  // Symmetry_Multiplier and Symmetry_Multiplier_Squared of the phase.
  const auto& sym = tables::Phase_Symmetry_Tables(ph);
  const Real M = static_cast<Real>(sym.Multiplicity_Real);
  const Real M2 = static_cast<Real>(sym.Multiplicity_Int);
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  const bool acentric = cen == 1;
  nsym = std::clamp(nsym, 0, static_cast<int>(phase.Space_Group.Ops.size()));
  nat = std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0));
  const bool want = jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure &&
                    nat > 0 && s2 > 0;
  w.size(nsym, nat);
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);

  Real S1 = 0, S2 = 0, S3 = 0, S4 = 0, T1 = 0, T2 = 0, T3 = 0, T4 = 0;
  if (s2 > 0) {
    // Per operator: h' = h R, h.t and the six beta products (cross terms doubled).
    for (int o = 0; o < nsym; ++o) {
      const auto& op = phase.Space_Group.Ops[static_cast<std::size_t>(o)];
      Real hp[3];
      for (int i = 1; i <= 3; ++i)
        hp[i - 1] = h[0] * Real(op.Rotation(1, i)) + h[1] * Real(op.Rotation(2, i)) + h[2] * Real(op.Rotation(3, i));
      const auto oo = static_cast<std::size_t>(o);
      w.hp1[oo] = hp[0];
      w.hp2[oo] = hp[1];
      w.hp3[oo] = hp[2];
      w.ht[oo] = h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
      Real* p = &w.p6[6 * oo];
      p[0] = hp[0] * hp[0];
      p[1] = hp[1] * hp[1];
      p[2] = hp[2] * hp[2];
      p[3] = 2 * hp[0] * hp[1];
      p[4] = 2 * hp[0] * hp[2];
      p[5] = 2 * hp[1] * hp[2];
    }
    // Scattering factor and anomalous part of every species, once.
    const int count = std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(n)], Max_Species);
    const bool electrons = std::abs(pp.Jtyp) == 4;
    for (int j = 1; j <= count; ++j) {
      const auto& e = Scattering_Tables(j, n);
      Real f;
      if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
        float fi = 1.0f;
        Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(s2)), j, fi);
        f = Real(fi) + Real(e.Real1);
      } else {
        const auto& q = e.Coeff;
        Real fx = Real(q[1]) * std::exp(-Real(q[2]) * s2) + Real(q[3]) * std::exp(-Real(q[4]) * s2) +
                  Real(q[5]) * std::exp(-Real(q[6]) * s2) + Real(q[7]) * std::exp(-Real(q[8]) * s2) + Real(q[9]) +
                  Real(e.Real1);
        f = electrons ? Real(0.023934) * (Real(q[11]) - fx) / s2 : fx;
      }
      w.fs[static_cast<std::size_t>(j)] = f;
      w.gs[static_cast<std::size_t>(j)] = Real(e.Real2);
    }

    bool fast = false;
    if constexpr (sizeof(Real) == 4) {
      fast = nat > 0;
      for (int i = 0; i < 3; ++i) fast = fast && h[i] == std::nearbyint(h[i]) && std::fabs(h[i]) < 1.0e6f;
    }
    if (fast) sum_ordinary_atoms(w, n, nsym, nat, off, acentric, want);

    int n_objects = 0;
    for (int a = 0; a < nat; ++a) {
      const int k = off + a + 1;
      const auto& atom = tables::Atom_Tables(k);
      auto& aw = w.atoms[static_cast<std::size_t>(a)];
      const auto& P = atom.Value;
      const int j = Scattering_Tables.Atom_Species(k, n);
      const bool object = j < 0 && Object_Form_Factor != nullptr;
      aw.f = j >= 1 && j <= count ? w.fs[static_cast<std::size_t>(j)] : Real(1);
      aw.g = j >= 1 && j <= count ? w.gs[static_cast<std::size_t>(j)] : Real(0);
      aw.Occ = Real(P[5]);
      aw.Tiso = std::exp(-Real(P[4]) * s2);
      aw.pos = want && any_refined(atom, 1, 3);
      aw.beta = want && atom.N_t >= 2 && any_refined(atom, 13, 18);
      aw.obj = want && object && atom.N_t >= 2 && any_refined(atom, 19, 64);
      aw.object_at = -1;
      int o1 = 0, o2 = nsym - 1;
      if (atom.In != 0 && atom.Fin != 0) {
        o1 = std::max(atom.In, 1) - 1;
        o2 = std::min(atom.Fin, nsym) - 1;
      }
      const Real x = Real(P[1]), y = Real(P[2]), z = Real(P[3]);
      const Real b[6] = {Real(P[13]), Real(P[14]), Real(P[15]), Real(P[16]), Real(P[17]), Real(P[18])};
      const bool aniso = b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0 || b[4] != 0 || b[5] != 0;
      if (fast && w.fast_at[static_cast<std::size_t>(a)] >= 0) o2 = o1 - 1;  // summed already
      // Phases, reduced to one turn in double, and the anisotropic factors.
      for (int o = o1; o <= o2; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        const double v = double(w.hp1[oo]) * double(x) + double(w.hp2[oo]) * double(y) +
                         double(w.hp3[oo]) * double(z) + double(w.ht[oo]);
        w.u[oo] = frac_turn(v);
      }
      for (int o = o1; o <= o2; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        sincos_turn<Real>(w.u[oo], w.s[oo], w.c[oo]);
      }
      if (aniso) {
        for (int o = o1; o <= o2; ++o) {
          const Real* p = &w.p6[6 * static_cast<std::size_t>(o)];
          w.t[static_cast<std::size_t>(o)] =
              std::exp(-(b[0] * p[0] + b[1] * p[1] + b[2] * p[2] + b[3] * p[3] + b[4] * p[4] + b[5] * p[5]));
        }
      } else {
        for (int o = o1; o <= o2; ++o) w.t[static_cast<std::size_t>(o)] = 1;
      }
      Real Ac = 0, Aci = 0, Bs = 0, Bsi = 0;
      if (aw.pos)
        for (auto& q : aw.Qp) std::fill(std::begin(q), std::end(q), Real(0));
      if (aw.beta)
        for (auto& q : aw.Qb) std::fill(std::begin(q), std::end(q), Real(0));
      const int row = fast ? w.fast_at[static_cast<std::size_t>(a)] : -1;
      if (row >= 0) {
        const auto rr = static_cast<std::size_t>(row);
        Ac = w.fAc[rr];
        Bs = w.fBs[rr];
        if (aw.pos)
          for (int i = 0; i < 3; ++i) {
            aw.Qp[0][i] = w.fQ[i][rr];
            aw.Qp[2][i] = w.fQ[3 + i][rr];
          }
      } else if (!object) {
        // fo = 1: the imaginary sums stay 0.
        for (int o = o1; o <= o2; ++o) {
          const auto oo = static_cast<std::size_t>(o);
          // The sine sums are left out of a centric phase's structure factor,
          // not out of the position derivatives of its cosine sums.
          const Real T = w.t[oo], c = w.c[oo], sr = w.s[oo], s = acentric ? sr : Real(0);
          Ac += T * c;
          Bs += T * s;
          if (aw.pos) {
            const Real Ts = T * sr, Tc = acentric ? T * c : Real(0);
            aw.Qp[0][0] += Ts * w.hp1[oo];
            aw.Qp[0][1] += Ts * w.hp2[oo];
            aw.Qp[0][2] += Ts * w.hp3[oo];
            aw.Qp[2][0] += Tc * w.hp1[oo];
            aw.Qp[2][1] += Tc * w.hp2[oo];
            aw.Qp[2][2] += Tc * w.hp3[oo];
          }
          if (aw.beta) {
            const Real* p = &w.p6[6 * oo];
            for (int q = 0; q < N_Beta; ++q) {
              aw.Qb[0][q] += T * c * p[q];
              aw.Qb[2][q] += T * s * p[q];
            }
          }
        }
      } else {
        if (aw.obj) {
          if (w.object.size() <= static_cast<std::size_t>(n_objects)) w.object.resize(static_cast<std::size_t>(n_objects) + 1);
          aw.object_at = n_objects++;
          for (auto& row : w.object[static_cast<std::size_t>(aw.object_at)]) row.fill(Real(0));
        }
        float dfr[65], dfi[65];
        const bool sash = atom.Typ.trimmed() == "SASH";
        for (int o = o1; o <= o2; ++o) {
          const auto oo = static_cast<std::size_t>(o);
          const Real T = w.t[oo], c = w.c[oo], sr = w.s[oo], s = acentric ? sr : Real(0);
          std::fill(std::begin(dfr), std::end(dfr), 0.0f);
          std::fill(std::begin(dfi), std::end(dfi), 0.0f);
          const float hpf[3] = {float(w.hp1[oo]), float(w.hp2[oo]), float(w.hp3[oo])};
          float fr = 1, fi = 0;
          Object_Form_Factor(sash, n, ph, j, k, float(s2), hpf, fr, fi, dfr, dfi);
          Ac += T * Real(fr) * c;
          Aci += T * Real(fi) * c;
          Bs += T * Real(fr) * s;
          Bsi += T * Real(fi) * s;
          const Real hh[3] = {w.hp1[oo], w.hp2[oo], w.hp3[oo]};
          if (aw.pos)
            for (int i = 0; i < 3; ++i) {
              aw.Qp[0][i] += T * Real(fr) * sr * hh[i];
              aw.Qp[1][i] += T * Real(fi) * sr * hh[i];
              if (acentric) {
                aw.Qp[2][i] += T * Real(fr) * c * hh[i];
                aw.Qp[3][i] += T * Real(fi) * c * hh[i];
              }
            }
          if (aw.beta) {
            const Real* p = &w.p6[6 * oo];
            for (int q = 0; q < N_Beta; ++q) {
              aw.Qb[0][q] += T * Real(fr) * c * p[q];
              aw.Qb[1][q] += T * Real(fi) * c * p[q];
              aw.Qb[2][q] += T * Real(fr) * s * p[q];
              aw.Qb[3][q] += T * Real(fi) * s * p[q];
            }
          }
          if (aw.obj) {
            auto& O = w.object[static_cast<std::size_t>(aw.object_at)];
            for (int q = 0; q < N_Object_Slots; ++q) {
              const auto qq = static_cast<std::size_t>(q);
              if (std::fabs(fr) > 1e-6f) {
                O[0][qq] += T * c * Real(dfr[q + 19]);
                O[2][qq] += T * s * Real(dfr[q + 19]);
              }
              if (std::fabs(fi) > 1e-6f) {
                O[1][qq] += T * c * Real(dfi[q + 19]);
                O[3][qq] += T * s * Real(dfi[q + 19]);
              }
            }
          }
        }
      }
      aw.Ac = Ac;
      aw.Aci = Aci;
      aw.Bs = Bs;
      aw.Bsi = Bsi;
      const Real OT = aw.Occ * aw.Tiso;
      aw.fOT = aw.f * OT;
      aw.gOT = aw.g * OT;
      S1 += aw.fOT * Ac;
      S2 += aw.fOT * Bsi;
      S3 += aw.gOT * Bs;
      S4 += aw.gOT * Aci;
      T1 += aw.gOT * Ac;
      T2 += aw.gOT * Bsi;
      T3 += aw.fOT * Bs;
      T4 += aw.fOT * Aci;
    }
  }
  Real A = S1 - S2 - S3 - S4;
  Real B = T1 - T2 + T3 + T4;
  if (fixed_part && ra.ASFA.allocated()) {
    const Real fa = Real(ra.ASFA(r, n)) / M, fb = Real(ra.BSFA(r, n)) / M;
    A += fa;
    S1 += fa;
    B += fb;
    T1 += fb;
  } else if (store) {
    ra.ASFA(r, n) = float(A * M);
    ra.BSFA(r, n) = float(B * M);
  }
  if (store && (pat.Fou != 0 || jc.Rpa == -5 || jc.Rpa == -4 || jc.Rpa == -1)) {
    const Real Q = A * A + B * B;
    Real sp = std::fabs(Q) < Real(1e-5) ? Real(0) : B / std::sqrt(Q);
    sp = std::clamp(sp, Real(-1), Real(1));
    Real psi = std::fabs(Q) >= Real(1e-6) ? std::asin(sp) : Real(0);
    if (A < 0) psi = Real(3.14159265358979) - psi;
    if (psi < 0) psi += two_pi;
    ra.FHASEN(r, n) = float(psi);
  }
  const bool single_crystal = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  Real F2u;
  if (s2 <= 0) {
    F2u = 0;
  } else if (single_crystal) {
    F2u = A * A + B * B;
  } else {
    F2u = S1 * S1 + S2 * S2 + S3 * S3 + S4 * S4 + T1 * T1 + T2 * T2 + T3 * T3 + T4 * T4 +
          2 * (S2 * S3 - T2 * T3 - S1 * S4 + T1 * T4);
  }
  F2 = F2u * M2;
  A_out = A * M;
  B_out = B * M;
  if (!want) return;

  // dF2u = sum over the eight sums P of c_P dP, the cross terms included.
  Real cS1, cS2, cS3, cS4, cT1, cT2, cT3, cT4;
  if (single_crystal) {
    cS1 = 2 * A, cS2 = -2 * A, cS3 = -2 * A, cS4 = -2 * A;
    cT1 = 2 * B, cT2 = -2 * B, cT3 = 2 * B, cT4 = 2 * B;
  } else {
    cS1 = 2 * (S1 - S4), cS2 = 2 * (S2 + S3), cS3 = 2 * (S3 + S2), cS4 = 2 * (S4 - S1);
    cT1 = 2 * (T1 + T4), cT2 = 2 * (T2 - T3), cT3 = 2 * (T3 - T2), cT4 = 2 * (T4 + T1);
  }
  for (int a = 0; a < nat; ++a) {
    const int k = off + a + 1;
    const auto& atom = tables::Atom_Tables(k);
    const auto& aw = w.atoms[static_cast<std::size_t>(a)];
    const Real wAc = cS1 * aw.fOT + cT1 * aw.gOT;
    const Real wBsi = cS2 * aw.fOT + cT2 * aw.gOT;
    const Real wBs = cS3 * aw.gOT + cT3 * aw.fOT;
    const Real wAci = cS4 * aw.gOT + cT4 * aw.fOT;
    auto slot = [&](int i, Real d) {
      add(atom.Number[static_cast<std::size_t>(i)], atom.Code[static_cast<std::size_t>(i)], M2 * d);
    };
    if (aw.pos)
      for (int i = 0; i < 3; ++i)
        slot(i + 1, two_pi * (-wAc * aw.Qp[0][i] - wAci * aw.Qp[1][i] + wBs * aw.Qp[2][i] + wBsi * aw.Qp[3][i]));
    // Through OT = Occ Tiso: dF2u/dOT = f Xf + g Xg.
    const Real E = aw.f * (cS1 * aw.Ac + cS2 * aw.Bsi + cT3 * aw.Bs + cT4 * aw.Aci) +
                   aw.g * (cS4 * aw.Aci + cS3 * aw.Bs + cT1 * aw.Ac + cT2 * aw.Bsi);
    if (atom.Number[4] != 0) slot(4, -s2 * aw.Occ * aw.Tiso * E);
    if (atom.Number[5] != 0) slot(5, aw.Tiso * E);
    if (aw.beta)
      for (int q = 0; q < N_Beta; ++q)
        slot(13 + q, -(wAc * aw.Qb[0][q] + wAci * aw.Qb[1][q] + wBs * aw.Qb[2][q] + wBsi * aw.Qb[3][q]));
    if (aw.obj) {
      const auto& O = w.object[static_cast<std::size_t>(aw.object_at)];
      for (int q = 0; q < N_Object_Slots; ++q) {
        const auto qq = static_cast<std::size_t>(q);
        if (atom.Number[static_cast<std::size_t>(19 + q)] != 0)
          slot(19 + q, wAc * O[0][qq] + wAci * O[1][qq] + wBs * O[2][qq] + wBsi * O[3][qq]);
      }
    }
  }
}

}  // namespace

void Calc_SF_Jbt0(int n, int r, int ph, int nsym, int nat, int off, int cen, const float h[3], float s2,
                  float& F2) {
  float A = 0, B = 0;
  kernel<float>(n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, true,
                [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Calc_SF_Jbt0_Double(int n, int r, int ph, int nsym, int nat, int off, int cen, const double h[3],
                         double s2, double& F2, double& A, double& B, std::vector<double>& deriv) {
  kernel<double>(n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, false, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

}  // namespace qv::structure_factors
