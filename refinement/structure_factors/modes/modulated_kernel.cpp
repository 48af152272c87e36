#include "refinement/structure_factors/modes/modulated_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/math/math_core.h"
#include "library/math/number_theory.h"
#include "library/spacegroups/rotation_tables.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::modes {
namespace {

constexpr double Two_Pi = 6.283185307179586;

// sin and cos of one angle in one call.
inline void sin_cos(double x, double& s, double& c) { ::sincos(x, &s, &c); }

struct Prepared {
  std::array<bool, tables::Max_Phases + 1> done{};
  std::array<int, tables::Max_Phases + 1> cycle{};
};
thread_local Prepared prepared;

// Once per phase and cycle: a refined item 12 to its fractional part.
void prepare(int ph, int nat, int off) {
  const auto p = static_cast<std::size_t>(ph);
  if (prepared.done[p] && prepared.cycle[p] == tables::Job_Controls.Current_Cycle) return;
  for (int k = off + 1; k <= off + nat; ++k) {
    auto& a = tables::Atom_Tables(k);
    if (a.Number[12] != 0) a.Value[12] -= std::trunc(a.Value[12]);
  }
  prepared.done[p] = true;
  prepared.cycle[p] = tables::Job_Controls.Current_Cycle;
}

// The propagation vectors of the phase that the waves use.
int used_vectors(int ph) {
  const auto& phase = tables::Phase_Tables(ph);
  int nv = std::clamp(phase.Nvk, 0, tables::Max_Vectors_Per_Phase);
  if (tables::Phase_Line_Tables(ph).Vectors_Doubled) nv /= 2;
  return std::max(nv, 1);
}

std::array<double, 3> vector_of(int ph, int v) {
  if (v < 1 || v > tables::Max_Vectors_Per_Phase) return {0, 0, 0};
  const auto& k = tables::Phase_Line_Tables(ph).Vk[static_cast<std::size_t>(v)];
  return {k[0], k[1], k[2]};
}

// D(d, s) as rows: the signed rotation of its code, zero outside the table.
std::array<std::array<double, 3>, 3> displacement_matrix(int code) {
  std::array<std::array<double, 3>, 3> m{};
  const int e = std::abs(code);
  if (e < 1 || e > symmetry::Num_Rotation_Entries) return m;
  const auto& r = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(e - 1)];
  const double s = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s * r(i + 1, j + 1);
  return m;
}

struct Species_Factor {
  double f = 1, g = 0;
};

Species_Factor species_factor(int n, int j, double s2) {
  Species_Factor out;
  const int count = std::min(tables::Scattering_Tables.Species_Count[static_cast<std::size_t>(n)],
                             structure_factors::Max_Species);
  if (j < 1 || j > count) return out;
  const auto& e = tables::Scattering_Tables(j, n);
  const auto& pat = tables::Pattern_Tables(n);
  if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
    float fi = 1.0f;
    structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(s2)), j, fi);
    out.f = double(fi) + e.Real1;
  } else {
    const auto& q = e.Coeff;
    const double fx = q[1] * std::exp(-double(q[2]) * s2) + q[3] * std::exp(-double(q[4]) * s2) +
                      q[5] * std::exp(-double(q[6]) * s2) + q[7] * std::exp(-double(q[8]) * s2) + q[9] + e.Real1;
    out.f = fx;  // turned into the electron factor by the caller when |Jtyp| is 4
  }
  out.g = e.Real2;
  return out;
}

bool electrons(int n, int ph) { return std::abs(tables::Phase_Pattern_Tables(ph, n).Jtyp) == 4; }

// One reflection as the kernel takes it: pattern n, reflection r, phase ph,
// its first nsym operators, its nat atoms off+1..off+nat, cen 2 for the
// centric pairs, h the indices, s2 = (sin theta / lambda)^2; `store` writes
// ASFA, BSFA and FHASEN.
template <class Real>
struct Modulated_Input {
  int n = 0, r = 0, ph = 0, nsym = 0, nat = 0, off = 0, cen = 0;
  const Real* h = nullptr;
  Real s2 = 0;
  bool store = false;
};

// Per operator: h' = h R, h.t, the beta products and HD(d, s).
struct Op {
  double hp[3], ht, p6[6];
  std::array<std::array<double, 3>, tables::Max_Operator_Matrices + 1> hd;
  std::array<double, tables::Max_Operator_Matrices + 1> phase;
};

// Per cell L of the supercell: 2 pi h.L and, per vector v (0 the null
// vector), cos and sin of 2 pi k_v.L.
struct Cell_Term {
  double hL;
  std::vector<double> ca, sa;
};

// An object atom (negative species) takes the complex factor fo = fr + i fi
// of its object at each operator's h': its copies sum T fr e^(i Phi) into
// (Aj, Bj) and T fi e^(i Phi) into (Aij, Bij), the latter entering as f''
// does (f 1, f'' 0 for the object itself).
struct Atom_Sums {
  double Aj = 0, Bj = 0, Aij = 0, Bij = 0, f = 1, g = 0, dw = 1, occ = 0;
};
struct Atom_Derivs {
  std::array<double, tables::N_Atom_Slots + 1> dA, dB, dAi, dBi;
};

// One displacement wave of an atom: its matrix d, first slot, vector v and
// k, real and imaginary amplitudes, phase and the sum of k's components.
struct Wave {
  int d = 0, slot = 0, v = 0;
  std::array<double, 3> k{}, R{}, I{};
  double ph = 0, ksum = 0;
};

// Per wave and part (the copy, then its partner) at one operator: what does
// not depend on the cell: cos and sin of theta, U1, U2 and the HD / a terms.
struct Wave_Op {
  double ct, st, U1, U2, g[3];
};

// The work tables of this thread.
struct Modulated_Work {
  std::vector<Op> ops;
  std::vector<Cell_Term> cells;
  std::vector<Atom_Sums> atoms;
  std::vector<Atom_Derivs> derivs;
};

Modulated_Work& modulated_work() {
  static thread_local Modulated_Work w;
  return w;
}

// What the kernel reads of one call besides the atoms: the ranges held to
// the tables, the supercell, the operator matrices and the cell lengths.
struct Modulated_Setup {
  int n, r, ph, nsym, nat, off;
  double s2, h[3];
  bool want, pairs, store;
  std::array<int, 3> N;
  int ncell, depmat, nvec;
  double norm, abc[3];
};

template <class Real>
Modulated_Setup set_up_modulated(const Modulated_Input<Real>& in) {
  const auto& phase = tables::Phase_Tables(in.ph);
  const auto& sym = tables::Phase_Symmetry_Tables(in.ph);
  const auto& jc = tables::Job_Controls;
  Modulated_Setup m{};
  m.n = in.n, m.r = in.r, m.ph = in.ph, m.off = in.off, m.store = in.store;
  m.nsym =
      std::clamp(in.nsym, 0, std::min(static_cast<int>(phase.Space_Group.Ops.size()), tables::Max_Phase_Operators));
  m.nat = std::clamp(in.nat, 0, tables::Max_Atoms - std::max(in.off, 0));
  m.s2 = double(in.s2);
  for (int i = 0; i < 3; ++i) m.h[i] = double(in.h[i]);
  m.want = jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && m.nat > 0 && m.s2 > 0;
  prepare(in.ph, m.nat, in.off);
  m.N = Get_Supercell_Factors(in.ph, used_vectors(in.ph));
  m.ncell = m.N[0] * m.N[1] * m.N[2];
  m.pairs = in.cen == 2;
  m.norm = 1.0 / (double(m.ncell) * (m.pairs ? 2.0 : 1.0));
  m.depmat = std::clamp(sym.DepMat, 0, tables::Max_Operator_Matrices);
  // a, b, c of the phase in the pattern, from the cell the cycle keeps (the
  // phase parameters 6 to 11 hold the reciprocal metric, not the cell).
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(in.ph, in.n);
  for (int i = 0; i < 3; ++i) m.abc[i] = cell[static_cast<std::size_t>(i)];
  m.nvec = std::min(std::max(phase.Nvk, 1), tables::Max_Vectors_Per_Phase);
  return m;
}

void operator_terms(std::vector<Op>& ops, const Modulated_Setup& m) {
  const auto& phase = tables::Phase_Tables(m.ph);
  const auto& sym = tables::Phase_Symmetry_Tables(m.ph);
  const double* h = m.h;
  ops.resize(static_cast<std::size_t>(m.nsym));
  for (int o = 0; o < m.nsym; ++o) {
    const auto& op = phase.Space_Group.Ops[static_cast<std::size_t>(o)];
    Op& w = ops[static_cast<std::size_t>(o)];
    for (int i = 1; i <= 3; ++i) w.hp[i - 1] = h[0] * op.Rotation(1, i) + h[1] * op.Rotation(2, i) + h[2] * op.Rotation(3, i);
    w.ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
    w.p6[0] = w.hp[0] * w.hp[0], w.p6[1] = w.hp[1] * w.hp[1], w.p6[2] = w.hp[2] * w.hp[2];
    w.p6[3] = 2 * w.hp[0] * w.hp[1], w.p6[4] = 2 * w.hp[0] * w.hp[2], w.p6[5] = 2 * w.hp[1] * w.hp[2];
    for (int d = 1; d <= m.depmat; ++d) {
      const auto D = displacement_matrix(sym.Dep_Index[static_cast<std::size_t>(o + 1)][static_cast<std::size_t>(d)]);
      for (int c = 0; c < 3; ++c)
        w.hd[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] =
            D[0][static_cast<std::size_t>(c)] * h[0] + D[1][static_cast<std::size_t>(c)] * h[1] + D[2][static_cast<std::size_t>(c)] * h[2];
      w.phase[static_cast<std::size_t>(d)] = sym.Dep_Phase[static_cast<std::size_t>(o + 1)][static_cast<std::size_t>(d)];
    }
  }
}

void cell_terms(std::vector<Cell_Term>& cells, const Modulated_Setup& m) {
  const double* h = m.h;
  const auto& N = m.N;
  cells.resize(static_cast<std::size_t>(m.ncell));
  for (int l1 = 0, at = 0; l1 < N[0]; ++l1)
    for (int l2 = 0; l2 < N[1]; ++l2)
      for (int l3 = 0; l3 < N[2]; ++l3, ++at) {
        Cell_Term& L = cells[static_cast<std::size_t>(at)];
        L.hL = Two_Pi * (h[0] * l1 + h[1] * l2 + h[2] * l3);
        L.ca.assign(static_cast<std::size_t>(m.nvec) + 1, 1.0);
        L.sa.assign(static_cast<std::size_t>(m.nvec) + 1, 0.0);
        for (int v = 1; v <= m.nvec; ++v) {
          const auto k = vector_of(m.ph, v);
          const double alpha = Two_Pi * (k[0] * l1 + k[1] * l2 + k[2] * l3);
          sin_cos(alpha, L.sa[static_cast<std::size_t>(v)], L.ca[static_cast<std::size_t>(v)]);
        }
      }
}

// The waves of an atom that have a displacement matrix (Dep 0: none);
// returns their count.
int atom_waves(const tables::Atom_Entry& atom, const Modulated_Setup& m,
               std::array<Wave, tables::Max_Fourier_Terms>& waves) {
  const auto& P = atom.Value;
  const int nki = std::clamp(atom.Nki, 0, tables::Max_Fourier_Terms);
  int nw = 0;
  for (int w = 1; w <= nki; ++w) {
    const int d = atom.Dep[static_cast<std::size_t>(w)];
    if (d < 1 || d > m.depmat) continue;
    Wave& W = waves[static_cast<std::size_t>(nw++)];
    W.d = d;
    W.slot = 19 + 7 * (w - 1);
    W.v = std::clamp(atom.Dvek[static_cast<std::size_t>(w)], 0, m.nvec);
    W.k = vector_of(m.ph, W.v);
    for (int c = 0; c < 3; ++c) {
      W.R[static_cast<std::size_t>(c)] = P[static_cast<std::size_t>(W.slot + c)];
      W.I[static_cast<std::size_t>(c)] = P[static_cast<std::size_t>(W.slot + 3 + c)];
    }
    W.ph = P[static_cast<std::size_t>(W.slot + 6)];
    W.ksum = W.k[0] + W.k[1] + W.k[2];
  }
  return nw;
}

// What the cells of one atom at one operator read: its waves, its factor
// T norm, fr + i fi, its phase at the operator and whether it has betas.
struct Atom_At_Operator {
  const std::array<Wave, tables::Max_Fourier_Terms>& waves;
  int nw;
  const Op& w;
  double c0, fr, fi, phi0;
  bool aniso;
};

// The copies of one atom at one operator over the cells of the supercell
// (and the partners of the centric pairs) into S and, when Dp is given,
// their derivatives by position, betas and the waves' amplitudes and phase.
void atom_cells(const Modulated_Setup& m, const std::vector<Cell_Term>& cells, const Atom_At_Operator& t,
                Atom_Sums& S, Atom_Derivs* Dp) {
  const auto& waves = t.waves;
  const int nw = t.nw;
  const Op& w = t.w;
  const double c0 = t.c0, fr = t.fr, fi = t.fi, phi0 = t.phi0;
  const bool pairs = m.pairs;
  std::array<std::array<Wave_Op, tables::Max_Fourier_Terms>, 2> wo;
  for (int part = 0; part < (pairs ? 2 : 1); ++part) {
    const double sg = part == 0 ? 1.0 : -1.0;
    for (int q = 0; q < nw; ++q) {
      const Wave& W = waves[static_cast<std::size_t>(q)];
      const auto dd = static_cast<std::size_t>(W.d);
      Wave_Op& z = wo[static_cast<std::size_t>(part)][static_cast<std::size_t>(q)];
      const double theta = Two_Pi * (W.ph + w.phase[dd] - (part == 0 ? 0.0 : W.ksum));
      sin_cos(theta, z.st, z.ct);
      z.U1 = z.U2 = 0;
      for (int c = 0; c < 3; ++c) {
        const auto cc = static_cast<std::size_t>(c);
        z.g[c] = sg * w.hd[dd][cc] / m.abc[c];
        z.U1 += z.g[c] * (W.R[cc] * z.ct + W.I[cc] * z.st);
        z.U2 += z.g[c] * (W.I[cc] * z.ct - W.R[cc] * z.st);
      }
    }
  }
  for (int cell = 0; cell < m.ncell; ++cell) {
    const Cell_Term& L = cells[static_cast<std::size_t>(cell)];
    for (int part = 0; part < (pairs ? 2 : 1); ++part) {
      const double sg = part == 0 ? 1.0 : -1.0;
      const auto& zs = wo[static_cast<std::size_t>(part)];
      double delta = 0;
      for (int q = 0; q < nw; ++q) {
        const auto v = static_cast<std::size_t>(waves[static_cast<std::size_t>(q)].v);
        const Wave_Op& z = zs[static_cast<std::size_t>(q)];
        delta += z.U1 * L.ca[v] + z.U2 * L.sa[v];
      }
      const double Phi = L.hL + sg * phi0 + Two_Pi * delta;
      double sphi, cphi;
      sin_cos(Phi, sphi, cphi);
      S.Aj += fr * c0 * cphi;
      S.Bj += fr * c0 * sphi;
      S.Aij += fi * c0 * cphi;
      S.Bij += fi * c0 * sphi;
      if (Dp == nullptr) continue;
      Atom_Derivs& Sd = *Dp;
      // d(A_j, B_j) = fr c0 (-sin, cos) dPhi, d(Aij, Bij) the same with
      // fi; betas through T.
      const double da = -c0 * sphi, db = c0 * cphi;
      auto add_both = [&](std::size_t q, double dphi) {
        Sd.dA[q] += fr * da * dphi;
        Sd.dB[q] += fr * db * dphi;
        Sd.dAi[q] += fi * da * dphi;
        Sd.dBi[q] += fi * db * dphi;
      };
      for (int c = 0; c < 3; ++c) add_both(static_cast<std::size_t>(1 + c), sg * Two_Pi * w.hp[c]);
      if (t.aniso)
        for (int q = 0; q < 6; ++q) {
          const auto qq = static_cast<std::size_t>(13 + q);
          Sd.dA[qq] -= fr * w.p6[q] * c0 * cphi;
          Sd.dB[qq] -= fr * w.p6[q] * c0 * sphi;
          Sd.dAi[qq] -= fi * w.p6[q] * c0 * cphi;
          Sd.dBi[qq] -= fi * w.p6[q] * c0 * sphi;
        }
      for (int q = 0; q < nw; ++q) {
        const Wave& W = waves[static_cast<std::size_t>(q)];
        const Wave_Op& z = zs[static_cast<std::size_t>(q)];
        const auto v = static_cast<std::size_t>(W.v);
        const double cat = L.ca[v] * z.ct - L.sa[v] * z.st, sat = L.sa[v] * z.ct + L.ca[v] * z.st;
        for (int c = 0; c < 3; ++c) {
          const double g = Two_Pi * z.g[c];
          add_both(static_cast<std::size_t>(W.slot + c), g * cat);
          add_both(static_cast<std::size_t>(W.slot + 3 + c), g * sat);
        }
        add_both(static_cast<std::size_t>(W.slot + 6), Two_Pi * Two_Pi * (z.U2 * L.ca[v] - z.U1 * L.sa[v]));
      }
    }
  }
}

// Atom a of the phase: its factors, then its copies over the operators and
// cells into S (and Dp).
void modulated_atom(const Modulated_Work& mw, const Modulated_Setup& m, int a, Atom_Sums& S, Atom_Derivs* Dp) {
  const int n = m.n, ph = m.ph;
  const double s2 = m.s2;
  const int k = m.off + a + 1;
  const auto& atom = tables::Atom_Tables(k);
  const auto& P = atom.Value;
  const int j = tables::Scattering_Tables.Atom_Species(k, n);
  const bool object = j < 0 && structure_factors::Object_Form_Factor != nullptr;
  const bool sash = object && atom.Typ.trimmed() == "SASH";
  if (j >= 1) {
    const Species_Factor sf = species_factor(n, j, s2);
    S.f = sf.f, S.g = sf.g;
    if (electrons(n, ph) && s2 > 0) S.f = 0.023934 * (tables::Scattering_Tables(j, n).Coeff[11] - S.f) / s2;
  }
  S.dw = std::exp(-double(P[4]) * s2);
  S.occ = P[5];
  const bool aniso = atom.N_t == 2 || atom.N_t == 3;
  const double b[6] = {P[13], P[14], P[15], P[16], P[17], P[18]};
  std::array<Wave, tables::Max_Fourier_Terms> waves{};
  const int nw = atom_waves(atom, m, waves);
  const double x[3] = {P[1], P[2], P[3]};
  for (int o = 0; o < m.nsym; ++o) {
    const Op& w = mw.ops[static_cast<std::size_t>(o)];
    const double phi0 = Two_Pi * (w.hp[0] * x[0] + w.hp[1] * x[1] + w.hp[2] * x[2] + w.ht);
    double T = 1;
    if (aniso)
      T = std::exp(
          -(b[0] * w.p6[0] + b[1] * w.p6[1] + b[2] * w.p6[2] + b[3] * w.p6[3] + b[4] * w.p6[4] + b[5] * w.p6[5]));
    double fr = 1, fi = 0;
    if (object) {
      const float hpf[3] = {float(w.hp[0]), float(w.hp[1]), float(w.hp[2])};
      float r = 1, i = 0;
      structure_factors::Object_Form_Factor(sash, n, ph, j, k, float(s2), hpf, r, i, nullptr, nullptr);
      fr = r, fi = i;
    }
    atom_cells(m, mw.cells, {waves, nw, w, T * m.norm, fr, fi, phi0, aniso}, S, Dp);
  }
}

// The sums of the reflection closed: the nuclear parts A, B and the
// anomalous ones A2, B2, with the fixed part (Irf 3 and -4) or stored.
struct Modulated_Totals {
  double A = 0, B = 0, A2 = 0, B2 = 0;
  bool bijvoet = false;
};

template <class Real>
void close_modulated(const Modulated_Setup& m, Modulated_Totals& t, Real& F2, Real& A_out, Real& B_out) {
  const int n = m.n, r = m.r;
  const auto& pp = tables::Phase_Pattern_Tables(m.ph, n);
  const auto& pat = tables::Pattern_Tables(n);
  auto& ra = dimensions::Refinement_Arrays;
  double &A = t.A, &B = t.B;
  const double A2 = t.A2, B2 = t.B2;
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  if (fixed_part && ra.ASFA.allocated()) {
    A += ra.ASFA(r, n);
    B += ra.BSFA(r, n);
  } else if (m.store && ra.ASFA.allocated()) {
    ra.ASFA(r, n) = float(A - B2);
    ra.BSFA(r, n) = float(A2 + B);
  }
  const double f2 = A * A + B * B + A2 * A2 + B2 * B2;
  const double f2x = (A - B2) * (A - B2) + (A2 + B) * (A2 + B);
  if (m.store && pat.Fou != 0 && ra.FHASEN.allocated()) {
    double ratio = std::fabs(f2x) < 1e-5 ? 0.0 : (A2 + B) / std::sqrt(f2x);
    ratio = std::clamp(ratio, -1.0, 1.0);
    double psi = std::asin(ratio);
    if (A - B2 < 0) psi = 3.141592653589793 - psi;
    if (psi < 0) psi += Two_Pi;
    ra.FHASEN(r, n) = float(psi);
  }
  t.bijvoet = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  F2 = Real(t.bijvoet ? f2x : f2);
  A_out = Real(A - B2);
  B_out = Real(A2 + B);
}

// The derivatives of every atom's refined slots through `add`.
template <class Sink>
void modulated_derivatives(const Modulated_Work& mw, const Modulated_Setup& m, const Modulated_Totals& t, Sink& add) {
  const double A = t.A, B = t.B, A2 = t.A2, B2 = t.B2, s2 = m.s2;
  for (int a = 0; a < m.nat; ++a) {
    const auto& atom = tables::Atom_Tables(m.off + a + 1);
    const Atom_Sums& S = mw.atoms[static_cast<std::size_t>(a)];
    const Atom_Derivs& Sd = mw.derivs[static_cast<std::size_t>(a)];
    // dF2 = cA dA_j + cB dB_j + cAi dAij + cBi dBij per unit weight of the
    // atom (A += f A_j, B += f B_j, A'' += g A_j + Aij, B'' += g B_j + Bij).
    double cA, cB, cAi, cBi;
    if (t.bijvoet) {
      cA = 2 * ((A - B2) * S.f + (A2 + B) * S.g);
      cB = 2 * (-(A - B2) * S.g + (A2 + B) * S.f);
      cAi = 2 * (A2 + B);
      cBi = -2 * (A - B2);
    } else {
      cA = 2 * (A * S.f + A2 * S.g);
      cB = 2 * (B * S.f + B2 * S.g);
      cAi = 2 * A2;
      cBi = 2 * B2;
    }
    const double wj = S.occ * S.dw;
    auto slot = [&](int q, double d) {
      add(atom.Number[static_cast<std::size_t>(q)], atom.Code[static_cast<std::size_t>(q)], d);
    };
    const int last = 18 + 7 * std::clamp(atom.Nki, 0, tables::Max_Fourier_Terms);
    for (int q = 1; q <= last; ++q) {
      if (q >= 4 && q <= 12) continue;
      if (atom.Number[static_cast<std::size_t>(q)] == 0) continue;
      const auto qq = static_cast<std::size_t>(q);
      slot(q, wj * (cA * Sd.dA[qq] + cB * Sd.dB[qq] + cAi * Sd.dAi[qq] + cBi * Sd.dBi[qq]));
    }
    const double E = cA * S.Aj + cB * S.Bj + cAi * S.Aij + cBi * S.Bij;
    if (atom.Number[4] != 0) slot(4, -s2 * wj * E);
    // Occ: at unit occupancy, so that a refined 0 keeps its derivative.
    if (atom.Number[5] != 0) slot(5, S.dw * E);
  }
}

// F2, A + iB and (through `add`) the derivatives of one reflection of a
// modulated phase, summed over the supercell of its propagation vectors.
template <class Real, class Sink>
void kernel(const Modulated_Input<Real>& in, Real& F2, Real& A_out, Real& B_out, Sink&& add) {
  F2 = 0, A_out = 0, B_out = 0;
  if (in.ph < 1 || in.ph > tables::Max_Phases) return;
  Modulated_Work& mw = modulated_work();
  const Modulated_Setup m = set_up_modulated(in);
  operator_terms(mw.ops, m);
  cell_terms(mw.cells, m);
  mw.atoms.assign(static_cast<std::size_t>(m.nat), {});
  if (m.want) mw.derivs.assign(static_cast<std::size_t>(m.nat), Atom_Derivs{});
  Modulated_Totals t;
  for (int a = 0; a < m.nat; ++a) {
    Atom_Sums& S = mw.atoms[static_cast<std::size_t>(a)];
    modulated_atom(mw, m, a, S, m.want ? &mw.derivs[static_cast<std::size_t>(a)] : nullptr);
    const double wj = S.occ * S.dw;
    t.A += S.f * wj * S.Aj;
    t.B += S.f * wj * S.Bj;
    t.A2 += wj * (S.g * S.Aj + S.Aij);
    t.B2 += wj * (S.g * S.Bj + S.Bij);
  }
  close_modulated(m, t, F2, A_out, B_out);
  if (!m.want) return;
  modulated_derivatives(mw, m, t, add);
}

}  // namespace

int Component_Denominator(float k) {
  const double f = std::fabs(double(k) - std::trunc(double(k)));
  if (math::Is_Integer_Value(k) || f < double(math::Math_Tolerance)) return 1;
  for (int num = 1; num <= 500; ++num)
    for (int den = 2; den <= 1000; ++den)
      if (std::fabs(double(num) / den - f) < 0.001) return den;
  return 1;
}

std::array<int, 3> Get_Supercell_Factors(int ph, int nvk) {
  std::array<int, 3> N{1, 1, 1};
  if (ph < 1 || ph > tables::Max_Phases) return N;
  const auto& phase = tables::Phase_Tables(ph);
  nvk = std::clamp(nvk, 1, tables::Max_Vectors_Per_Phase);
  for (int v = 1; v <= nvk; ++v) {
    const bool magnetic = phase.Vector_In_Use[static_cast<std::size_t>(v)] != 0;
    const auto k = vector_of(ph, v);
    for (int c = 0; c < 3; ++c) {
      const int d = magnetic ? 1 : Component_Denominator(float(k[static_cast<std::size_t>(c)]));
      N[static_cast<std::size_t>(c)] = math::Least_Common_Multiple(N[static_cast<std::size_t>(c)], d);
    }
  }
  return N;
}

std::array<double, 3> Calc_Modulation_Displacement(int n, int ph, int k, int s, const std::array<int, 3>& L) {
  std::array<double, 3> u{};
  if (ph < 1 || ph > tables::Max_Phases || k < 1 || k > tables::Max_Atoms) return u;
  const auto& sym = tables::Phase_Symmetry_Tables(ph);
  if (s < 1 || s > std::min(sym.Nsym, tables::Max_Phase_Operators)) return u;
  const auto& atom = tables::Atom_Tables(k);
  // a, b, c of the phase in the pattern, from the cell the cycle keeps (the
  // phase parameters 6 to 11 hold the reciprocal metric, not the cell).
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(ph, n);
  const double abc[3] = {cell[0], cell[1], cell[2]};
  for (int w = 1; w <= std::clamp(atom.Nki, 0, tables::Max_Fourier_Terms); ++w) {
    const int d = atom.Dep[static_cast<std::size_t>(w)];
    if (d < 1 || d > std::min(sym.DepMat, tables::Max_Operator_Matrices)) continue;
    const int slot = 19 + 7 * (w - 1);
    const auto kv = vector_of(ph, atom.Dvek[static_cast<std::size_t>(w)]);
    const double arg = Two_Pi * (kv[0] * L[0] + kv[1] * L[1] + kv[2] * L[2]) +
                       Two_Pi * (atom.Value[static_cast<std::size_t>(slot + 6)] +
                                 sym.Dep_Phase[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)]);
    const auto D = displacement_matrix(sym.Dep_Index[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        u[static_cast<std::size_t>(r)] += D[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] *
                                          (atom.Value[static_cast<std::size_t>(slot + c)] * std::cos(arg) +
                                           atom.Value[static_cast<std::size_t>(slot + 3 + c)] * std::sin(arg)) /
                                          abc[c];
  }
  return u;
}

void Calc_SF_Jbt15(const structure_factors::Nuclear_Reflection& x, float& F2) {
  float A = 0, B = 0;
  kernel<float>({x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, true}, F2, A, B,
                [](int L, float m, double d) { dimensions::add_slot_derivative(L, m, float(d)); });
}

void Calc_SF_Jbt15_Double(const structure_factors::Nuclear_Reflection_Double& x, double& F2, double& A, double& B,
                          std::vector<double>& deriv) {
  const Modulated_Input<double> in{x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, false};
  kernel<double>(in, F2, A, B, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

void Modulated_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  if (p < 1 || p > tables::Max_Phases) return;
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const int nat = tables::Phase_Tables(p).Nat;
  Calc_SF_Jbt15({n, i, p, sym.Nsym, nat, off, sym.Cen, h, s2}, F2);
  auto& ra = dimensions::Refinement_Arrays;
  const int kv = ra.IHKL.allocated() ? std::abs(ra.IHKL(i, n)) : 0;
  const auto& phase = tables::Phase_Tables(p);
  if (sym.MagMat > 0 && kv >= 1 && kv <= tables::Max_Propagation_Vectors &&
      phase.Vector_In_Use[static_cast<std::size_t>(kv)] != 0) {
    float M2 = 0.0f;
    magnetic_sf::Calc_SF_Jbt1({n, i, p, sym.Nsym, nat, off, sym.Cen, h, s2}, M2);
    F2 += M2;
    magnetic = M2;
  }
}

void Clear_Modulated_Prepared(int p) {
  if (p >= 1 && p <= tables::Max_Phases) prepared.done[static_cast<std::size_t>(p)] = false;
}

}  // namespace qv::modes
